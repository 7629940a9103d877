/*
 * Checks how calls are found, run and replaced, using small Pascal functions compiled by the real
 * compiler. Most tests load kModule and compare whole lines, because the text around a call
 * matters as much as its result. Functions that return blanks, raise an error or never end show
 * which cases turn into the blank mark. Both callers are covered, since they differ in the fields
 * they keep and in how they read an empty argument.
 */
#include <gtest/gtest.h>

#include "engine/script_functions.h"
#include "pascal/errors.h"

namespace qxs::engine {
namespace {

// The module as a layout document carries it: every source line ended by "\" and a line break.
const QString kModule = QStringLiteral(
    "function Upper(s: string): string;\\\r\n"
    "begin\\\r\n"
    "  Result := AnsiUpperCase(s);\\\r\n"
    "end;\\\r\n"
    "function Nada: string;\\\r\n"
    "begin\\\r\n"
    "  Result := 'nada';\\\r\n"
    "end;\\\r\n"
    "function F(a, b, c: string): string;\\\r\n"
    "begin\\\r\n"
    "  Result := a + '|' + b + '|' + c + '|';\\\r\n"
    "end;\\\r\n"
    "function Um(a: string): string;\\\r\n"
    "begin\\\r\n"
    "  Result := '  <' + a + '>  ';\\\r\n"
    "end;\\\r\n"
    "function Branco: string;\\\r\n"
    "begin\\\r\n"
    "  Result := '   ';\\\r\n"
    "end;\\\r\n"
    "function Falha: string;\\\r\n"
    "begin\\\r\n"
    "  raise Exception.Create('falhou');\\\r\n"
    "end;\\\r\n");

struct LineCase {
    const char *line;
    const char *expected;
};

// The trace puts the input line into a failure message, and EXPECT_EQ lets the remaining cases run
// after a mismatch.
void expectLines(ScriptFunctions &scripts, const std::vector<LineCase> &cases) {
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(scripts.ExecutaComandoValor(QString::fromUtf8(c.line)), QString::fromUtf8(c.expected));
    }
}

// "a&&b&&" splits into three arguments, the last one empty, which is just what F takes. "Um[a&&b]"
// hands two arguments to a function with one parameter and fails. Um returns its text with blanks
// on both sides, so "<x>" also shows the trimming.
TEST(ScriptFunctions, CallsInALineAreReplacedByTheirResults) {
    ScriptFunctions scripts;
    scripts.MontaComandoPascal(kModule);
    expectLines(scripts, {
                             {"x<FT>Upper[ab]</FT>y", "xABy"},
                             {"<FT>Nada[]</FT>", "nada"},
                             {"<FT>F[a&&b&&]</FT>", "a|b||"},
                             {"<FT>Indefinida[1]</FT>", "##ERRO_BRANCO##"},
                             {"<FT>Branco[]</FT>", "##ERRO_BRANCO##"},
                             {"<FT>Falha[]</FT>z", "##ERRO_BRANCO##z"},
                             {"<FT>Um[a&&b]</FT>", "##ERRO_BRANCO##"},
                             {"<ft>upper[ab]</Ft>", "AB"},
                             {"<FT>Upper[a]</FT>-<FT>Upper[b]</FT>", "A-B"},
                             {"<FT>Um[x]</FT>", "<x>"},
                             {"sem chamada [1]", "sem chamada [1]"},
                         });
}

// Only a "[" after an opening tag counts as the start of arguments. In the last two cases the
// first call has no bracket or no close of its own: it gives one mark, its text up to the next
// "<FT>" is dropped, and the second call still runs.
TEST(ScriptFunctions, BracketsOutsideACallAreCopiedUntouched) {
    ScriptFunctions scripts;
    scripts.MontaComandoPascal(kModule);
    expectLines(scripts, {
                             {"v[1] <FT>Um[a]</FT>", "v[1] <a>"},
                             {"<FT>Um[a]</FT> x[2]", "<a> x[2]"},
                             {"select [NOME] from [T] where X = '<FT>Upper[b]</FT>'",
                              "select [NOME] from [T] where X = 'B'"},
                             {"a<FT>Um", "a##ERRO_BRANCO##"},
                             {"<FT>Um sem colchete <FT>Upper[c]</FT>", "##ERRO_BRANCO##C"},
                             {"<FT>Um[sem fim <FT>Upper[d]</FT>!", "##ERRO_BRANCO##D!"},
                         });
}

// The marker means an empty value only when it is the whole argument. In the last case "x$!@!$" is
// kept as it is, the second argument becomes empty and the third already is, so F writes "x$!@!$|"
// and two more bars.
TEST(ScriptFunctions, CollectorArgumentsCarryTheValueMarker) {
    ScriptFunctions scripts(ScriptCaller::Collector);
    scripts.MontaComandoPascal(kModule);
    expectLines(scripts, {
                             {"<FT>Nada[$!@!$]</FT>", "nada"},
                             {"<FT>Nada[]</FT>", "nada"},
                             {"<FT>F[x$!@!$&&$!@!$&&]</FT>", "x$!@!$|||"},
                         });
}

// "resto sem fim" has no "\" after it and is left out. The blank line before "end." is the extra
// break that unitText adds after the last piece.
TEST(ScriptFunctions, UnitTextOfALayoutModule) {
    EXPECT_EQ(
        ScriptFunctions::unitText(
            QStringLiteral("function A: string;\\\r\nbegin\\\r\nend;\\\r\nresto sem fim")),
        QStringLiteral("Unit QxCQorvPascal;\r\n\r\nfunction A: string;\r\nbegin\r\nend;\r\n\r\nend.\r\n"));
}

TEST(ScriptFunctions, WholeFunctionTextsKeepTheirLineBreaks) {
    // The function test joins whole function texts, each ended by "\", with line breaks.
    const QString um =
        QStringLiteral("function Um: string;\r\nbegin\r\nResult := 'um'; // comentário\r\nend;");
    // A "//" comment runs to the end of its line. If the breaks inside a piece were lost, it would
    // swallow the "begin" here and the "end;" of the first function.
    const QString dois = QStringLiteral(
        "function Dois(a: string): string;\r\n// só um comentário\r\nbegin\r\n  Result := a + a;\r\nend;");
    ScriptFunctions scripts;
    scripts.MontaComandoPascal(um + QStringLiteral("\\\r\n") + dois + QStringLiteral("\\"));
    EXPECT_EQ(scripts.ExecutaComandoValor(QStringLiteral("<FT>Um[]</FT>")), QStringLiteral("um"));
    EXPECT_EQ(scripts.ExecutaComandoValor(QStringLiteral("<FT>Dois[x]</FT>")), QStringLiteral("xx"));
}

TEST(ScriptFunctions, ACompileErrorRaisesAndLeavesNoUnit) {
    ScriptFunctions scripts;
    EXPECT_EQ(scripts.ExecutaComandoValor(QStringLiteral("<FT>Nada[]</FT>")),
              QStringLiteral("##ERRO_BRANCO##"));
    scripts.MontaComandoPascal(kModule);
    // Proves that a working unit was there, so the blank marks further down come from the failed
    // compile.
    ASSERT_EQ(scripts.ExecutaComandoValor(QStringLiteral("<FT>Nada[]</FT>")), QStringLiteral("nada"));
    try {
        scripts.MontaComandoPascal(QStringLiteral(
            "function Nada: string;\\\r\nbegin\\\r\n  Result := 'a'\\\r\n  Result := 'b';\\\r\nend;\\"));
        ADD_FAILURE() << "compiled";
    } catch (const pascal::CompileError &e) {
        EXPECT_EQ(e.line(), 6);
        EXPECT_EQ(e.column(), 3);
    }
    EXPECT_FALSE(scripts.hasUnit());
    EXPECT_EQ(scripts.ExecutaComandoValor(QStringLiteral("<FT>Nada[]</FT>")),
              QStringLiteral("##ERRO_BRANCO##"));
    EXPECT_EQ(scripts.ExecutaComandoValor(QStringLiteral("a<FT>Upper[b]</FT>")),
              QStringLiteral("a##ERRO_BRANCO##"));
}

// The XML line has no ";" and is filled up with empty fields, three separators for four fields.
// The break inside "/MESSAGE/\r\nB" vanishes, and the text after the last "\" gives no line.
TEST(ScriptFunctions, LayoutLinesKeepFourFieldsWithTheirCallsResolved) {
    const QString layout = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\\\r\n"
        "/MESSAGE/A;<FT>Upper[x]</FT>;COD=<FT>Upper[y]</FT>|B=1;0;COL;<FT>Upper[n]</FT>;S\\\r\n"
        "/MESSAGE/\r\nB;v;;0;;;N\\\r\n"
        "resto sem fim");
    ScriptFunctions engine;
    engine.MontaComandoPascal(kModule);
    EXPECT_EQ(engine.ExecutaComandoPascal(layout),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>;;;\\\r\n"
                             "/MESSAGE/A;X;COD=Y|B=1;0\\\r\n"
                             "/MESSAGE/B;v;;0\\"));

    // The collector skips the fifth field, "COL", and goes on with the sixth and seventh. The call
    // in the sixth is resolved to "N", a field that the message engine drops.
    ScriptFunctions collector(ScriptCaller::Collector);
    collector.MontaComandoPascal(kModule);
    EXPECT_EQ(collector.ExecutaComandoPascal(layout),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>;;;;;\\\r\n"
                             "/MESSAGE/A;X;COD=Y|B=1;0;N;S\\\r\n"
                             "/MESSAGE/B;v;;0;;N\\"));
}

// No common budget is set here, so only the limit of the single call stops the loop, and that
// gives the mark instead of ScriptBudgetExceeded.
TEST(ScriptFunctions, AnEndlessFunctionEndsAsAFailedCall) {
    pascal::Limits limits;
    limits.maxSteps = 50000;
    ScriptFunctions scripts(ScriptCaller::MessageEngine, limits);
    scripts.MontaComandoPascal(
        QStringLiteral("function Laco: string;\\\r\nbegin\\\r\n  while True do ;\\\r\nend;\\"));
    EXPECT_EQ(scripts.ExecutaComandoValor(QStringLiteral("<FT>Laco[]</FT>")),
              QStringLiteral("##ERRO_BRANCO##"));
}

TEST(ScriptFunctions, TheTestersCallThrowsTheErrorThatTheInterpretersGetAsBlank) {
    ScriptFunctions scripts;
    scripts.MontaComandoPascal(kModule);
    try {
        scripts.ExecutaComandoValorComErro(QStringLiteral("<FT>Falha[]</FT>"));
        ADD_FAILURE() << "no error";
    } catch (const pascal::RuntimeError &erro) {
        // The message of the raise in Falha comes through unchanged, because callResult rethrows
        // the caught exception itself.
        EXPECT_EQ(erro.message(), "falhou");
    }
    EXPECT_THROW(scripts.ExecutaComandoValorComErro(QStringLiteral("<FT>Indefinida[1]</FT>")), std::exception);
    // A call that works gives its result; a blank result is a result, not an error.
    EXPECT_EQ(scripts.ExecutaComandoValorComErro(QStringLiteral("<FT>Upper[ab]</FT>")), "AB");
    EXPECT_EQ(scripts.ExecutaComandoValorComErro(QStringLiteral("<FT>Branco[]</FT>")), "##ERRO_BRANCO##");
    // The interpreters' form is unchanged afterwards.
    EXPECT_EQ(scripts.ExecutaComandoValor(QStringLiteral("<FT>Falha[]</FT>")), "##ERRO_BRANCO##");
}

}  // namespace
}  // namespace qxs::engine
