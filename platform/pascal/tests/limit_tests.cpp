/*
 * Checks that scripts which would run, recurse or grow without end are stopped by a RuntimeError
 * of class ELimiteExecucao. Limits are handed over at compile time and cover three things: steps,
 * call depth and text length. Most tests pair runaway functions with a modest one that must still
 * finish, so a limit that is too strict fails as well. Scripts must not be able to catch this
 * error, or an except block in a loop could keep them running.
 */
#include <gtest/gtest.h>

#include "script_test_support.h"

namespace qxs::pascal::testing {
namespace {

// Takes the program by reference, so later calls in a test run on one that has already hit its
// limit.
void expectLimit(Program &p, const char *function, const QStringList &args = {}) {
    try {
        p.call(QString::fromLatin1(function), textArgs(args));
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError &e) {
        EXPECT_EQ(e.className(), "ELimiteExecucao") << e.what();
    }
}

TEST(PascalLimits, EndlessLoopsStopAtTheStepLimit) {
    Limits limits;
    limits.maxSteps = 100000;
    // Engole wraps its work in try/except inside an endless loop; it ends only if the except part
    // lets the limit error through. Loop and Repete have empty bodies, so the rounds themselves
    // must count as steps.
    Program p = compileUnit(
        "function Loop: string;\nbegin\n  while True do ;\nend;\n"
        "function Repete: string;\nbegin\n  repeat until False;\nend;\n"
        "function Engole: integer;\nbegin\n  while True do\n    try\n      Result := Result + 1;\n    "
        "except\n    end;\nend;\n"
        "function Longo: integer;\nvar i: integer;\nbegin\n  for i := 1 to MaxInt do Result := i;\nend;\n"
        "function Ok: string;\nbegin Result := 'ok'; end;",
        limits);
    expectLimit(p, "Loop");
    expectLimit(p, "Repete");
    expectLimit(p, "Engole");
    expectLimit(p, "Longo");
    EXPECT_EQ(p.call("Ok", {}).toString(), "ok");  // each call gets its own budget
}

TEST(PascalLimits, WorkOnLongTextsCountsAgainstTheStepBudget) {
    // A hundred rounds over a text of a million characters are a hundred steps of statements, but each
    // round writes or searches a million code units: the budget of a thousand steps stops them.
    Limits limits;
    limits.maxSteps = 1000;
    // Each function stresses another kind of work: converting, searching for a letter that is not
    // there, joining, and deleting from a copy.
    Program p = compileUnit(
        "var S: string;\n"
        "procedure Prepara;\nbegin S := StringOfChar('a', 1048576); end;\n"
        "function Maiusculas: string;\nvar i: integer;\nbegin\n  Prepara;\n  for i := 1 to 100 do Result := "
        "UpperCase(S);\nend;\n"
        "function Procura: integer;\nvar i: integer;\nbegin\n  Prepara;\n  for i := 1 to 100 do Result := "
        "Pos('b', S);\nend;\n"
        "function Junta: string;\nvar i: integer;\nbegin\n  Prepara;\n  for i := 1 to 100 do Result := S + "
        "'x';\nend;\n"
        "function Apaga: string;\nvar i: integer;\nbegin\n  Prepara;\n  for i := 1 to 100 do begin Result := "
        "S; Delete(Result, 1, 1); end;\nend;\n"
        "function Curto: string;\nvar i: integer;\nbegin\n  for i := 1 to 100 do Result := UpperCase('abc') "
        "+ Copy('defgh', 2, 3);\nend;",
        limits);
    expectLimit(p, "Maiusculas");
    expectLimit(p, "Procura");
    expectLimit(p, "Junta");
    expectLimit(p, "Apaga");
    EXPECT_EQ(p.call("Curto", {}).toString(), "ABCefg");  // short texts cost only their statements
}

TEST(PascalLimits, TheDefaultStepBudgetIsTenMillion) {
    // Pins the defaults, which apply to units compiled without limits of their own.
    EXPECT_EQ(Limits().maxSteps, 10'000'000);
    EXPECT_EQ(Limits().maxDepth, 256);
}

TEST(PascalLimits, RecursionStopsAtTheDepthLimit) {
    // A and B call each other, so depth must count across functions. Protegido would return -1 if
    // its except part could catch the limit error. Profundo with 200 makes 201 nested calls, from
    // 200 down to 0, which fits within 256.
    Program p = compileUnit(
        "function R(n: integer): integer;\nbegin Result := R(n + 1); end;\n"
        "function A(n: integer): integer;\nbegin Result := B(n); end;\n"
        "function B(n: integer): integer;\nbegin Result := A(n); end;\n"
        "function Protegido: integer;\nbegin\n  try Result := R(0); except Result := -1; end;\nend;\n"
        "function Profundo(n: integer): integer;\nbegin if n = 0 then Result := 0 else Result := Profundo(n "
        "- 1) + 1; end;");
    expectLimit(p, "R", {"0"});
    expectLimit(p, "A", {"0"});
    expectLimit(p, "Protegido");
    EXPECT_EQ(p.call("Profundo", textArgs({"200"})).toString(), "200");
}

TEST(PascalLimits, DeeplyNestedRecursionStopsBeforeTheStackRunsOut) {
    // Each level of recursion sits inside as many blocks as the reader allows.
    QString body = QStringLiteral("if k > 0 then Result := R(k - 1) + 1");
    for (int i = 0; i < 190; ++i) body = QStringLiteral("begin ") + body + QStringLiteral(" end");
    Limits limits;
    // Far above the default of 256, so the depth setting does not end the recursion early.
    limits.maxDepth = 100000;
    Program p = compileUnit(
        QStringLiteral("function R(k: integer): integer;\nbegin\n") + body + QStringLiteral(";\nend;"),
        limits);
    expectLimit(p, "R", {"100000"});
    // The same nesting works at small depth: R(0) leaves Result at 0 and three returns add 1 each.
    EXPECT_EQ(p.call("R", textArgs({"3"})).toString(), "3");
}

TEST(PascalLimits, TextsCannotGrowPastTheLimit) {
    Limits limits;
    // 1048576 code units. Dobra starts at one and reaches that after 20 doublings, so the next, to
    // 2097152, is too long. Enche and Estica ask for too much in a single call.
    limits.maxTextLength = 1 << 20;
    Program p = compileUnit(
        "function Dobra: string;\nbegin\n  Result := 'x';\n  while True do Result := Result + Result;\nend;\n"
        "function Enche: string;\nbegin Result := StringOfChar('x', 2000000); end;\n"
        "function Estica: string;\nbegin SetLength(Result, 5000000); end;",
        limits);
    expectLimit(p, "Dobra");
    expectLimit(p, "Enche");
    expectLimit(p, "Estica");
}

}  // namespace
}  // namespace qxs::pascal::testing
