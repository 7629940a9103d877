#pragma once

#include <QString>
#include <vector>

namespace qxs::pascal::detail {

enum class Tok {
    End,
    Ident,
    Integer,
    Real,
    String,
    Plus,
    Minus,
    Star,
    Slash,
    Eq,
    NotEq,
    Less,
    Greater,
    LessEq,
    GreaterEq,
    Assign,
    LParen,
    RParen,
    LBracket,
    RBracket,
    Comma,
    Semicolon,
    Colon,
    Dot,
    DotDot,
    // reserved words
    KwAnd,
    KwArray,
    KwBegin,
    KwCase,
    KwConst,
    KwDiv,
    KwDo,
    KwDownto,
    KwElse,
    KwEnd,
    KwExcept,
    KwFinally,
    KwFor,
    KwFunction,
    KwIf,
    KwImplementation,
    KwIn,
    KwInterface,
    KwMod,
    KwNot,
    KwOf,
    KwOr,
    KwProcedure,
    KwRaise,
    KwRepeat,
    KwShl,
    KwShr,
    KwString,
    KwThen,
    KwTo,
    KwTry,
    KwType,
    KwUnit,
    KwUntil,
    KwUses,
    KwVar,
    KwWhile,
    KwXor,
};

struct Token {
    Tok kind = Tok::End;
    QString text;  // identifier as written, or the value of a string literal
    qint64 integer = 0;
    double real = 0;
    int line = 1;
    int column = 1;
};

// Splits a unit's text into tokens; throws CompileError for a character or literal that is not valid.
std::vector<Token> tokenize(const QString &source);

// How a token kind reads in an error message.
QString describe(Tok kind);

}  // namespace qxs::pascal::detail
