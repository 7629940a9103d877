/*
 * Throws random sources at the compiler and runs whatever compiles. One test strings together
 * random words of the language, the other makes small edits to a working unit; both hand the
 * source to compileAndRun, which accepts a CompileError with a usable position and message, or a
 * program whose calls end normally or with a RuntimeError. Any other standard exception is
 * reported together with the source. The generators have fixed seeds and are passed by reference
 * through the calls, so the random draws made while calling functions also shape the later rounds.
 */
#include <gtest/gtest.h>

#include <random>

#include "script_test_support.h"

namespace qxs::pascal::testing {
namespace {

// Starting point for the edits. It must compile as it stands, and it mixes loops, case, try,
// character codes and library calls so that a small edit can land in many constructs.
const char *const kSeedUnit =
    "Unit QxCQorvPascal;\r\n\r\n"
    "const Zeros = '0000000000';\r\n"
    "function StrZero(s: string; n: integer): string;\r\n"
    "var i: integer;\r\n"
    "begin\r\n"
    "  Result := Trim(s);\r\n"
    "  for i := Length(Result) + 1 to n do Result := '0' + Result;\r\n"
    "  if (Length(Result) > n) and not (n < 0) then Result := Copy(Result, 1, n);\r\n"
    "end;\r\n"
    "function Data(s: string): string;\r\n"
    "var fs: TFormatSettings;\r\n"
    "begin\r\n"
    "  fs := GetFormatSettings;\r\n"
    "  try\r\n"
    "    Result := FormatDateTime('yyyymmdd', StrToDate(s, fs));\r\n"
    "  except\r\n"
    "    on E: Exception do Result := E.Message;\r\n"
    "  end;\r\n"
    "  case Length(s) of 1..3: Result := #13#10 + s[1]; else Result := Result + 'x'; end;\r\n"
    "  while Pos(' ', s) > 0 do Delete(s, Pos(' ', s), 1);\r\n"
    "  repeat s := s + '.' until Length(s) > 12;\r\n"
    "end;\r\n\r\n"
    "end.\r\n";

// Holds lone quotes and comment openers as well as whole words, so a round can swallow the rest of
// its source in an unclosed text or comment.
const char *const kVocabulary[] = {
    "Unit",      "QxCQorvPascal",
    ";",         "function",
    "procedure", "F",
    "G",         "(",
    ")",         "a",
    ",",         "b",
    ":",         "string",
    "integer",   "var",
    "const",     "begin",
    "end",       ".",
    "Result",    ":=",
    "'x'",       "''",
    "#13",       "1",
    "2.5",       "$FF",
    "+",         "-",
    "*",         "/",
    "div",       "mod",
    "and",       "or",
    "not",       "=",
    "<>",        "<",
    ">=",        "if",
    "then",      "else",
    "while",     "do",
    "for",       "to",
    "downto",    "repeat",
    "until",     "case",
    "of",        "..",
    "try",       "except",
    "finally",   "on",
    "E",         "Exception",
    "raise",     "[",
    "]",         "in",
    "Exit",      "Break",
    "Continue",  "Copy",
    "Pos",       "Length",
    "StrToInt",  "TFormatSettings",
    "fs",        "{",
    "}",         "(*",
    "*)",        "//",
    "\r\n",      "'",
    "#",         "\\",
    "@",         "^",
    "uses",      "forward",
    "s",         "[1]",
    "E.Message", "Create",
    "type",      "array",
};

// Calls every function of a unit that compiled, each with texts; only run-time errors may come out.
void callAll(Program &p, std::mt19937 &rng) {
    for (const QString &name : p.functionNames()) {
        // Tries zero, one and two arguments whatever the function declares; a count that does not
        // fit raises a RuntimeError, which is expected here.
        for (int arity = 0; arity < 3; ++arity) {
            std::vector<Value> args;
            for (int k = 0; k < arity; ++k) args.emplace_back(QString::number(rng() % 50));
            try {
                p.call(name, args);
            } catch (const RuntimeError &) {
            }
        }
    }
}

void compileAndRun(const QString &source, std::mt19937 &rng) {
    Limits limits;
    // Tight limits keep the thousands of rounds short, since random code may well loop or recurse
    // without end.
    limits.maxSteps = 20000;
    limits.maxDepth = 32;
    limits.maxTextLength = 1 << 16;
    try {
        Program p = Program::compile(source, limits);
        callAll(p, rng);
    } catch (const CompileError &e) {
        // Positions count from 1, so a zero would mean an error raised without a place in the
        // source.
        EXPECT_GE(e.line(), 1);
        EXPECT_GE(e.column(), 1);
        EXPECT_FALSE(e.message().isEmpty());
    } catch (const std::exception &e) {
        ADD_FAILURE() << "unexpected error " << e.what() << " for:\n" << source.toStdString();
    }
}

TEST(PascalRandomInput, TokenSoupIsEitherAUnitOrACompileError) {
    std::mt19937 rng(20240531);
    const int vocabulary = int(std::size(kVocabulary));
    for (int round = 0; round < 1500; ++round) {
        // Odd rounds get a heading, since random words seldom form one and reading would otherwise
        // stop at the start.
        QString source = round % 2 ? QStringLiteral("Unit U;\n") : QString();
        int length = int(rng() % 60);
        for (int k = 0; k < length; ++k) {
            source += QString::fromUtf8(kVocabulary[rng() % vocabulary]);
            // About one word in four is glued to the next, so "(" followed by "*" can open a
            // comment and "1" followed by "2.5" can make a new number.
            source += rng() % 4 ? QStringLiteral(" ") : QString();
        }
        // Falls on rounds 0, 3, 6 and so on, so round 3 has both heading and ending while round 6
        // has only the ending.
        if (round % 3 == 0) source += QStringLiteral(" end.");
        compileAndRun(source, rng);
    }
}

TEST(PascalRandomInput, MutatedUnitsAreEitherUnitsOrCompileErrors) {
    std::mt19937 rng(7);
    const QString seed = QString::fromUtf8(kSeedUnit);
    const QString alphabet = QStringLiteral("abcxyz019 ;:=()[]{}'#$.,+-*/<>\r\n\\@^ç");
    // Fatal on purpose: if the seed itself did not compile, the edits below would show little.
    ASSERT_NO_THROW(Program::compile(seed));
    int compiled = 0;
    for (int round = 0; round < 1500; ++round) {
        QString source = seed;
        int edits = 1 + int(rng() % 4);
        for (int k = 0; k < edits; ++k) {
            // The remainder needs a non-empty source. Four edits remove at most 32 characters, far
            // fewer than the seed holds.
            qsizetype at = qsizetype(rng() % quint32(source.size()));
            switch (rng() % 3) {
                case 0:
                    // Removes one to eight characters; near the end QString cuts the count to what
                    // is left.
                    source.remove(at, 1 + qsizetype(rng() % 8));
                    break;
                case 1:
                    source.insert(at, alphabet[qsizetype(rng() % quint32(alphabet.size()))]);
                    break;
                default:
                    source[at] = alphabet[qsizetype(rng() % quint32(alphabet.size()))];
                    break;
            }
        }
        // Compiles once only to count successes, as compileAndRun does not report them. Swallowing
        // everything hides nothing here, because the same source is compiled again right after,
        // where an unexpected standard exception is reported.
        try {
            Program::compile(source);
            ++compiled;
        } catch (...) {
        }
        compileAndRun(source, rng);
    }
    EXPECT_GT(compiled, 0);  // some mutations (inside texts and comments) still compile and run
}

}  // namespace
}  // namespace qxs::pascal::testing
