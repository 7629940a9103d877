/*
 * Splits Pascal source into a list of tokens that ends with an End token, and names token kinds
 * for messages. The lexer makes one forward pass: it skips blanks and comments, notes the
 * position, then picks a reader by the first character of the token. The readers share the index
 * i_ and leave it just past what they consumed, which is where the next round starts. Text that
 * fits no token throws a CompileError with its line and column, so no partial list is returned.
 */
#include "lexer.h"

#include <QHash>
#include <limits>

#include "pascal/errors.h"
#include "rtl/text.h"

namespace qxs::pascal::detail {

namespace {

// Keys are upper case, as readIdentifier folds a word before looking it up. describe searches the
// same table backwards, from kind to word.
const QHash<QString, Tok> &reservedWords() {
    static const QHash<QString, Tok> words{
        {"AND", Tok::KwAnd},
        {"ARRAY", Tok::KwArray},
        {"BEGIN", Tok::KwBegin},
        {"CASE", Tok::KwCase},
        {"CONST", Tok::KwConst},
        {"DIV", Tok::KwDiv},
        {"DO", Tok::KwDo},
        {"DOWNTO", Tok::KwDownto},
        {"ELSE", Tok::KwElse},
        {"END", Tok::KwEnd},
        {"EXCEPT", Tok::KwExcept},
        {"FINALLY", Tok::KwFinally},
        {"FOR", Tok::KwFor},
        {"FUNCTION", Tok::KwFunction},
        {"IF", Tok::KwIf},
        {"IMPLEMENTATION", Tok::KwImplementation},
        {"IN", Tok::KwIn},
        {"INTERFACE", Tok::KwInterface},
        {"MOD", Tok::KwMod},
        {"NOT", Tok::KwNot},
        {"OF", Tok::KwOf},
        {"OR", Tok::KwOr},
        {"PROCEDURE", Tok::KwProcedure},
        {"RAISE", Tok::KwRaise},
        {"REPEAT", Tok::KwRepeat},
        {"SHL", Tok::KwShl},
        {"SHR", Tok::KwShr},
        {"STRING", Tok::KwString},
        {"THEN", Tok::KwThen},
        {"TO", Tok::KwTo},
        {"TRY", Tok::KwTry},
        {"TYPE", Tok::KwType},
        {"UNIT", Tok::KwUnit},
        {"UNTIL", Tok::KwUntil},
        {"USES", Tok::KwUses},
        {"VAR", Tok::KwVar},
        {"WHILE", Tok::KwWhile},
        {"XOR", Tok::KwXor},
    };
    return words;
}

// Letters are Unicode letters, so accented names are identifiers too.
bool isIdentStart(QChar c) {
    return c == u'_' || c.isLetter();
}
bool isIdentPart(QChar c) {
    return c == u'_' || c.isLetterOrNumber();
}
// ASCII digits only, unlike isLetterOrNumber above, so number literals hold just the digits 0 to
// 9.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool isHexDigit(QChar c) {
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Good for a single run, since the position is not reset afterwards.
class Lexer {
public:
    explicit Lexer(const QString &source) : s_(source) {}

    std::vector<Token> run() {
        std::vector<Token> tokens;
        for (;;) {
            skipBlanksAndComments();
            Token t;
            // Taken after the blanks and before reading, so the token carries the position of its
            // first character.
            t.line = line_;
            t.column = column();
            // The End token has a position as well, so an error about missing text can point to
            // the end of the source.
            if (i_ >= s_.size()) {
                t.kind = Tok::End;
                tokens.push_back(std::move(t));
                return tokens;
            }
            readToken(t);
            tokens.push_back(std::move(t));
        }
    }

private:
    // Columns start at 1 and count UTF-16 code units, so a tab counts as one.
    int column() const { return int(i_ - lineStart_) + 1; }
    // Past the end this gives a null character, which equals none of the characters tested for, so
    // lookahead needs no bounds check of its own.
    QChar at(qsizetype k) const { return k < s_.size() ? s_[k] : QChar(); }

    [[noreturn]] void fail(int line, int col, const QString &message) const {
        throw CompileError(line, col, message);
    }

    // Must be called with i_ already past the line break, because the next line starts there.
    void newLine() {
        ++line_;
        lineStart_ = i_;
    }

    // Any step that may cross a line break has to go through here; the readers that raise i_
    // directly only pass over characters that are not breaks.
    void advance() {
        QChar c = s_[i_++];
        // A CR followed by LF is not counted, as the LF will be; "\r\n" is thus one line, and a
        // lone CR or LF is one as well.
        if (c == u'\n' || (c == u'\r' && at(i_) != u'\n')) newLine();
    }

    void skipBlanksAndComments() {
        while (i_ < s_.size()) {
            QChar c = s_[i_];
            // Control characters count as blanks along with the space.
            if (c.unicode() <= 32) {
                advance();
            } else if (c == u'/' && at(i_ + 1) == u'/') {
                while (i_ < s_.size() && s_[i_] != u'\n' && s_[i_] != u'\r') ++i_;
            } else if (c == u'{') {
                skipComment(QStringLiteral("}"));
            } else if (c == u'(' && at(i_ + 1) == u'*') {
                skipComment(QStringLiteral("*)"));
            } else {
                return;
            }
        }
    }

    // Entered with i_ on the opener, so an unterminated comment is reported where it begins and
    // not at the end of the text. Comments do not nest: the first closer ends them.
    void skipComment(const QString &closer) {
        int line = line_, col = column();
        while (i_ < s_.size()) {
            if (s_[i_] == closer[0] && (closer.size() == 1 || at(i_ + 1) == closer[1])) {
                i_ += closer.size();
                return;
            }
            advance();
        }
        fail(line, col, QStringLiteral("Comentário não terminado"));
    }

    void readToken(Token &t) {
        QChar c = s_[i_];
        if (isIdentStart(c)) return readIdentifier(t);
        if (isDigit(c)) return readNumber(t);
        if (c == u'$') return readHexNumber(t);
        if (c == u'\'' || c == u'#') return readString(t);
        readSymbol(t);
    }

    // The text keeps its original spelling, even for reserved words; only the lookup ignores case.
    void readIdentifier(Token &t) {
        qsizetype start = i_;
        while (i_ < s_.size() && isIdentPart(s_[i_])) ++i_;
        t.text = s_.mid(start, i_ - start);
        auto found = reservedWords().constFind(rtl::upperAscii(t.text));
        t.kind = found == reservedWords().cend() ? Tok::Ident : found.value();
    }

    qsizetype digitsEnd(qsizetype k) const {
        while (k < s_.size() && isDigit(s_[k])) ++k;
        return k;
    }

    // Finds the end of the literal first and converts it afterwards. A literal with a fraction or
    // an exponent is Real, others are Integer if they fit in 64 bits.
    void readNumber(Token &t) {
        qsizetype start = i_;
        qsizetype k = digitsEnd(i_);
        bool real = false;
        // A digit must follow the dot, so "1..5" reads as 1, '..' and 5 instead of a broken real.
        if (at(k) == u'.' && isDigit(at(k + 1))) {
            real = true;
            k = digitsEnd(k + 1);
        }
        // Without digits after it, the "e" is left for the next token.
        if ((at(k) == u'e' || at(k) == u'E') &&
            (isDigit(at(k + 1)) || ((at(k + 1) == u'+' || at(k + 1) == u'-') && isDigit(at(k + 2))))) {
            real = true;
            // Skipping two characters passes the "e" and either the sign or the first digit: in
            // "1e+10" the scan resumes at the 1 of 10, in "1e5" just after the 5.
            k = digitsEnd(k + 2);
        }
        QString text = s_.mid(start, k - start);
        i_ = k;
        bool ok = false;
        if (!real) {
            t.integer = text.toLongLong(&ok);
            t.kind = Tok::Integer;
            // An integer too large for 64 bits falls through and becomes a Real, as with
            // 9223372036854775808.
            if (ok) return;
        }
        t.real = text.toDouble(&ok);  // QString reads with the C locale
        if (!ok) fail(t.line, t.column, QStringLiteral("Constante numérica inválida: %1").arg(text));
        t.kind = Tok::Real;
    }

    void readHexNumber(Token &t) {
        qsizetype start = ++i_;
        while (i_ < s_.size() && isHexDigit(s_[i_])) ++i_;
        bool ok = false;
        // Read as unsigned so that all 64 bits can be written: $FFFFFFFFFFFFFFFF becomes -1. A
        // bare "$" or a value over 64 bits fails.
        t.integer = qint64(s_.mid(start, i_ - start).toULongLong(&ok, 16));
        if (!ok) fail(t.line, t.column, QStringLiteral("Constante hexadecimal inválida"));
        t.kind = Tok::Integer;
    }

    // A string literal: quoted pieces ('' is a quote) and character codes (#13, #$0D) written together.
    void readString(Token &t) {
        t.kind = Tok::String;
        // Pieces join only when nothing stands between them: 'a'#13'b' is one token of three
        // characters, while a blank would end it.
        while (i_ < s_.size() && (s_[i_] == u'\'' || s_[i_] == u'#')) {
            if (s_[i_] == u'#') {
                readCharCode(t);
                continue;
            }
            int col = column();
            ++i_;
            for (;;) {
                if (i_ >= s_.size() || s_[i_] == u'\n' || s_[i_] == u'\r')
                    fail(line_, col, QStringLiteral("String não terminada"));
                if (s_[i_] == u'\'') {
                    // A doubled quote skips its first half and lets the line below append the
                    // second, so 'a''b' gives a'b. A single quote ends the piece.
                    if (at(i_ + 1) != u'\'') break;
                    ++i_;
                }
                t.text += s_[i_++];
            }
            ++i_;
        }
    }

    void readCharCode(Token &t) {
        int col = column();
        ++i_;
        qsizetype start = i_;
        bool hex = at(i_) == u'$';
        if (hex) start = ++i_;
        while (i_ < s_.size() && (hex ? isHexDigit(s_[i_]) : isDigit(s_[i_]))) ++i_;
        bool ok = false;
        uint code = s_.mid(start, i_ - start).toUInt(&ok, hex ? 16 : 10);
        // The code must fit one UTF-16 unit. A "#" with no digits fails the conversion and ends up
        // here too.
        if (!ok || code > 0xFFFF) fail(line_, col, QStringLiteral("Código de caractere inválido"));
        t.text += QChar(char16_t(code));
    }

    // Two-character symbols are tried before their one-character prefixes, so "<=" never splits
    // into '<' and '='.
    void readSymbol(Token &t) {
        QChar c = s_[i_];
        QChar n = at(i_ + 1);
        auto two = [&](Tok kind) {
            t.kind = kind;
            i_ += 2;
        };
        auto one = [&](Tok kind) {
            t.kind = kind;
            i_ += 1;
        };
        switch (c.unicode()) {
            case '+':
                return one(Tok::Plus);
            case '-':
                return one(Tok::Minus);
            case '*':
                return one(Tok::Star);
            case '/':
                return one(Tok::Slash);
            case '=':
                return one(Tok::Eq);
            case '<':
                if (n == u'>') return two(Tok::NotEq);
                if (n == u'=') return two(Tok::LessEq);
                return one(Tok::Less);
            case '>':
                if (n == u'=') return two(Tok::GreaterEq);
                return one(Tok::Greater);
            case ':':
                if (n == u'=') return two(Tok::Assign);
                return one(Tok::Colon);
            case '(':
                return one(Tok::LParen);
            case ')':
                return one(Tok::RParen);
            case '[':
                return one(Tok::LBracket);
            case ']':
                return one(Tok::RBracket);
            case ',':
                return one(Tok::Comma);
            case ';':
                return one(Tok::Semicolon);
            case '.':
                if (n == u'.') return two(Tok::DotDot);
                return one(Tok::Dot);
            default:
                break;
        }
        fail(t.line, t.column, QStringLiteral("Caractere inválido: '%1'").arg(c));
    }

    // A reference, so the source must outlive the lexer; token texts are separate strings and do
    // not depend on it.
    const QString &s_;
    qsizetype i_ = 0;
    qsizetype lineStart_ = 0;
    int line_ = 1;
};

}  // namespace

std::vector<Token> tokenize(const QString &source) {
    return Lexer(source).run();
}

// Gives the wording for messages, in Portuguese. Integer and Real share one name.
QString describe(Tok kind) {
    switch (kind) {
        case Tok::End:
            return QStringLiteral("fim do texto");
        case Tok::Ident:
            return QStringLiteral("identificador");
        case Tok::Integer:
        case Tok::Real:
            return QStringLiteral("número");
        case Tok::String:
            return QStringLiteral("texto");
        case Tok::Plus:
            return QStringLiteral("'+'");
        case Tok::Minus:
            return QStringLiteral("'-'");
        case Tok::Star:
            return QStringLiteral("'*'");
        case Tok::Slash:
            return QStringLiteral("'/'");
        case Tok::Eq:
            return QStringLiteral("'='");
        case Tok::NotEq:
            return QStringLiteral("'<>'");
        case Tok::Less:
            return QStringLiteral("'<'");
        case Tok::Greater:
            return QStringLiteral("'>'");
        case Tok::LessEq:
            return QStringLiteral("'<='");
        case Tok::GreaterEq:
            return QStringLiteral("'>='");
        case Tok::Assign:
            return QStringLiteral("':='");
        case Tok::LParen:
            return QStringLiteral("'('");
        case Tok::RParen:
            return QStringLiteral("')'");
        case Tok::LBracket:
            return QStringLiteral("'['");
        case Tok::RBracket:
            return QStringLiteral("']'");
        case Tok::Comma:
            return QStringLiteral("','");
        case Tok::Semicolon:
            return QStringLiteral("';'");
        case Tok::Colon:
            return QStringLiteral("':'");
        case Tok::Dot:
            return QStringLiteral("'.'");
        case Tok::DotDot:
            return QStringLiteral("'..'");
        default:
            break;
    }
    // Reserved words are not listed in the switch; a linear search finds the word for the kind and
    // quotes it in lower case, such as 'begin'.
    for (auto it = reservedWords().cbegin(); it != reservedWords().cend(); ++it)
        if (it.value() == kind) return QLatin1Char('\'') + it.key().toLower() + QLatin1Char('\'');
    return QStringLiteral("símbolo");
}

}  // namespace qxs::pascal::detail
