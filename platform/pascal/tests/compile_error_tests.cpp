/*
 * Feeds faulty Pascal units to Program::compile and checks that each is refused with a
 * CompileError carrying a position and a Portuguese message. Most faults sit in one table that a
 * single loop walks, comparing line, column and a fragment of the text. The other tests build
 * sources of extreme length or nesting, where the reader must refuse with the same error instead
 * of using up the stack, and a unit whose constant fails while it is being computed. Long operator
 * chains are the counterpart: they must compile and give the right result.
 */
#include <gtest/gtest.h>

#include "script_test_support.h"

namespace qxs::pascal::testing {
namespace {

// One faulty unit and where its error must be reported. Line and column count from 1: a source
// with no heading at all is expected to fail at 1, 1.
struct CompileErrorCase {
    const char *title;
    const char *source;
    int line;
    int column;
    // Only a fragment of the message, so its wording can change around the fragment without
    // touching the table.
    const char *messagePart;
};

TEST(PascalCompileErrors, GiveLineColumnAndMessage) {
    const std::vector<CompileErrorCase> cases{
        {"missing ';' between statements",
         "Unit U;\n\nfunction F: string;\nbegin\n  Result := 'a'\n  Result := 'b';\nend;\n\nend.", 6, 3,
         "';' ou 'end'"},
        {"text not closed", "Unit U;\nfunction F: string;\nbegin\n  Result := 'abc;\nend;\nend.", 4, 13,
         "String não terminada"},
        {"unknown type", "Unit U;\nfunction F(a: Texto): string;\nbegin\nend;\nend.", 2, 15,
         "Tipo desconhecido"},
        {"duplicate function",
         "Unit U;\nfunction F: string;\nbegin end;\nfunction f(a: string): string;\nbegin end;\nend.", 4, 10,
         "mais de uma vez"},
        {"no unit heading", "function F: string;\nbegin end;\nend.", 1, 1, "'unit'"},
        {"no final end.", "Unit U;\nfunction F: string;\nbegin end;\n", 4, 1, "'end.'"},
        {"assignment to a constant",
         "Unit U;\nconst C = 1;\nfunction F: string;\nbegin\n  C := 2;\nend;\nend.", 5, 5, "atribuir"},
        {"Break outside a loop", "Unit U;\nfunction F: string;\nbegin\n  Break;\nend;\nend.", 4, 3,
         "fora de um laço"},
        {"wrong argument count to a unit function",
         "Unit U;\nfunction G(a: string): string;\nbegin end;\nfunction F: string;\nbegin\n  Result := "
         "G('a', 'b');\nend;\nend.",
         6, 13, "Número de parâmetros"},
        {"wrong argument count to a routine",
         "Unit U;\nfunction F: string;\nbegin\n  Result := Copy();\nend;\nend.", 4, 13,
         "Número de parâmetros"},
        {"var argument that is no variable",
         "Unit U;\nfunction F: string;\nbegin\n  Delete('abc', 1, 1);\nend;\nend.", 4, 10,
         "deve ser uma variável"},
        {"comment not closed", "Unit U;\n{ sem fim\nfunction F: string;\nbegin end;\nend.", 2, 1,
         "Comentário não terminado"},
        {"backslash in the text", "Unit U;\nfunction F: string;\nbegin\n  Result := \\;\nend;\nend.", 4, 13,
         "Caractere inválido"},
        {"nested routine",
         "Unit U;\nfunction F: string;\n  function G: string;\n  begin end;\nbegin end;\nend.", 3, 3,
         "aninhadas"},
        {"forward without body", "Unit U;\nfunction F: string; forward;\nend.", 2, 10, "forward"},
        {"duplicate local", "Unit U;\nfunction F(a: string): string;\nvar a: integer;\nbegin end;\nend.", 3,
         5, "redeclarado"},
    };
    for (const CompileErrorCase &c : cases) {
        SCOPED_TRACE(c.title);
        try {
            Program::compile(QString::fromUtf8(c.source));
            // Reached only if compile returns. The failure is not fatal, so the remaining rows
            // still run.
            ADD_FAILURE() << "compiled";
        } catch (const CompileError &e) {
            EXPECT_EQ(e.line(), c.line) << e.what();
            EXPECT_EQ(e.column(), c.column) << e.what();
            // The fragments hold accented letters, so they are decoded as UTF-8 before the
            // comparison.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.messagePart))) << e.what();
        }
    }
}

TEST(PascalCompileErrors, DeepNestingIsACompileError) {
    // The brackets balance, so depth is the only reason to refuse this source.
    QString deep = QStringLiteral("Unit U;\nfunction F: integer;\nbegin\n  Result := ") +
                   QString(100000, QLatin1Char('(')) + QStringLiteral("1") +
                   QString(100000, QLatin1Char(')')) + QStringLiteral(";\nend;\nend.");
    EXPECT_THROW(Program::compile(deep), CompileError);
    // Statements nest through another path than expressions, so blocks need their own check: 50000
    // 'begin' closed by 50000 'end'.
    QString blocks = QStringLiteral("Unit U;\nprocedure P;\n") + QString("begin ").repeated(50000) +
                     QString("end ").repeated(50000) + QStringLiteral(";\nend.");
    EXPECT_THROW(Program::compile(blocks), CompileError);
}

TEST(PascalCompileErrors, LongRunsOfOperatorsRunAndLongDesignatorsAreCompileErrors) {
    // A run of operators of one level is as shallow as a single operator, however long; each field or index
    // of a designator nests what comes before it, so a very long one is refused like deep brackets.
    const auto unit = [](const QString &body) {
        // The body goes in without its last ';', which the wrapper adds. The local n is declared
        // for bodies that need a number.
        return QStringLiteral("Unit U;\nfunction F: string;\nvar n: integer;\nbegin\n  ") + body +
               QStringLiteral(";\nend;\nend.");
    };
    // One plus 100000 times one gives 100001, so a dropped operand would show in the result.
    Program sum = Program::compile(unit(QStringLiteral("n := 1") + QString("+1").repeated(100000) +
                                        QStringLiteral("; Result := IntToStr(n)")));
    EXPECT_EQ(sum.call("F", {}).toString(), "100001");
    // Only the last operand is True, so 'y' comes out only if the chain is evaluated to its end.
    Program either = Program::compile(unit(QStringLiteral("if False") + QString(" or False").repeated(50000) +
                                           QStringLiteral(" or True then Result := 'y'")));
    EXPECT_EQ(either.call("F", {}).toString(), "y");
    EXPECT_THROW(Program::compile(unit(QStringLiteral("Result := 'abc'; Result := Result") +
                                       QString("[1]").repeated(100000))),
                 CompileError);
    // The same depth written as one bracket pair with 100001 indexes, so a check made only per '['
    // would miss it.
    EXPECT_THROW(Program::compile(unit(QStringLiteral("Result := 'abc'; Result := Result[1") +
                                       QString(",1").repeated(100000) + QStringLiteral("]"))),
                 CompileError);
}

TEST(PascalCompileErrors, UnitInitializerThatFailsIsACompileError) {
    try {
        // Initializers run during compile, so the conversion error of StrToInt must surface as a
        // CompileError at the line of the constant, not as a RuntimeError.
        Program::compile("Unit U;\nconst N = StrToInt('x');\nend.");
        ADD_FAILURE() << "compiled";
    } catch (const CompileError &e) {
        EXPECT_EQ(e.line(), 2);
    }
}

}  // namespace
}  // namespace qxs::pascal::testing
