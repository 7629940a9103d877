/*
 * Checks what compiled Pascal code computes, from declarations and statements to expressions, and
 * how it fails. The tables pair a snippet with a function name, text arguments and the expected
 * text; the shared runners wrap the snippet in a unit, compile it, call the function and compare.
 * Error tables expect the class name of a RuntimeError instead of a result. The tests at the end
 * use Program directly to fix what a host relies on: name lookup, argument checks, error lines and
 * the variables a program keeps between calls.
 */
#include <gtest/gtest.h>

#include "script_test_support.h"

namespace qxs::pascal::testing {
namespace {

// Arguments enter as text and are converted to the declared parameter type, and the result is
// turned back into text. For "1,25" the double parameter holds 1.25, the body doubles it to 2.5,
// and the caller sees "2,5": the decimal comma applies in both directions.
TEST(PascalLanguage, DeclarationsAndResults) {
    // Each row compiles its own program, so unit variables start fresh. Contador begins at 0 and
    // is raised once, which gives "P1". In the row with parameter groups "5" becomes the integer
    // 5, so c + 1 is 6 and the text is "xy6"; joining texts would have given "xy51". The var
    // parameter row calls Acrescenta twice on the same s, so "x" grows to "x1" and then "x12" only
    // if the procedure writes to the caller's variable.
    runCases({
        {"no parameters, no parentheses",
         "function Hoje: string;\nbegin\n  Result := 'hoje';\nend;",
         "Hoje",
         {},
         "hoje"},
        {"parameter groups split by ';' and ','",
         "function F(a, b: String; c: Integer): String;\nbegin\n  Result := a + b + IntToStr(c + 1);\nend;",
         "F",
         {"x", "y", "5"},
         "xy6"},
        {"assignment to the function's name",
         "function Dobro(s: string): string;\nbegin\n  Dobro := s + s;\nend;",
         "Dobro",
         {"ab"},
         "abab"},
        {"local var section, several names",
         "function F(s: string): string;\nvar\n  a, b: string;\n  n: integer;\nbegin\n  a := s; b := '-'; n "
         ":= 2;\n"
         "  Result := a + b + IntToStr(n);\nend;",
         "F",
         {"x"},
         "x-2"},
        {"local const section",
         "function F: string;\nconst\n  Sep = '|';\n  N = 3;\nbegin\n  Result := Sep + IntToStr(N);\nend;",
         "F",
         {},
         "|3"},
        {"unit-level var and const",
         "const Prefixo = 'P';\nvar Contador: Integer;\n"
         "function F: string;\nbegin\n  Contador := Contador + 1;\n  Result := Prefixo + "
         "IntToStr(Contador);\nend;",
         "F",
         {},
         "P1"},
        {"interface, implementation and uses are ignored",
         "interface\nuses SysUtils, Classes;\nimplementation\nfunction F: string;\nbegin Result := 'ok'; "
         "end;",
         "F",
         {},
         "ok"},
        {"names in any case",
         "FUNCTION f(S: STRING): STRING;\nBEGIN\n  result := s + 'X';\nEND;",
         "F",
         {"a"},
         "aX"},
        {"unassigned string result is empty", "function F: string;\nbegin\nend;", "F", {}, ""},
        {"a function calls one declared later",
         "function A(s: string): string;\nbegin\n  Result := B(s) + '!';\nend;\n"
         "function B(s: string): string;\nbegin\n  Result := '<' + s + '>';\nend;",
         "A",
         {"x"},
         "<x>!"},
        {"forward heading",
         "function B(s: string): string; forward;\n"
         "function A(s: string): string;\nbegin Result := B(s); end;\n"
         "function B(s: string): string;\nbegin Result := s + s; end;",
         "a",
         {"q"},
         "qq"},
        {"procedure with var parameter",
         "procedure Acrescenta(var s: string; c: string);\nbegin\n  s := s + c;\nend;\n"
         "function F(s: string): string;\nbegin\n  Acrescenta(s, '1');\n  Acrescenta(s, '2');\n  Result := "
         "s;\nend;",
         "F",
         {"x"},
         "x12"},
        {"an integer parameter fed '5'",
         "function F(n: integer): integer;\nbegin\n  Result := n * 2;\nend;",
         "F",
         {"5"},
         "10"},
        {"a double parameter reads the decimal comma",
         "function F(d: double): double;\nbegin Result := d * 2; end;",
         "F",
         {"1,25"},
         "2,5"},
        {"recursion",
         "function Fat(n: integer): integer;\nbegin\n  if n <= 1 then Result := 1 else Result := n * Fat(n - "
         "1);\nend;",
         "Fat",
         {"10"},
         "3628800"},
    });
}

// Covers control flow, including the ways to leave a block early. A row whose function never
// assigns Result before appending to it also relies on string results starting empty.
TEST(PascalLanguage, Statements) {
    // Expected texts record which rounds ran. In the break and continue row, even numbers are
    // skipped, 1, 3, 5 and 7 are appended, 8 is skipped as even and 9 leaves the loop, giving
    // "1357". In the finally row, Exit comes inside the try, yet Log must read "af", so the
    // finally part runs on the way out. In the row on handler classes, the EDivByZero handler
    // comes first and must be passed over for the EConvertError one.
    runCases({
        {"if/else chain",
         "function F(n: integer): string;\nbegin\n  if n < 0 then Result := 'neg'\n  else if n = 0 then "
         "Result := 'zero'\n"
         "  else Result := 'pos';\nend;",
         "F",
         {"0"},
         "zero"},
        {"while",
         "function F(s: string): string;\nbegin\n  Result := s;\n  while Length(Result) < 5 do\n    Result "
         ":= '0' + Result;\nend;",
         "F",
         {"42"},
         "00042"},
        {"for to",
         "function F: string;\nvar i: integer;\nbegin\n  for i := 1 to 5 do Result := Result + "
         "IntToStr(i);\nend;",
         "F",
         {},
         "12345"},
        {"for downto",
         "function F: string;\nvar i: integer;\nbegin\n  for i := 3 downto 1 do Result := Result + "
         "IntToStr(i);\nend;",
         "F",
         {},
         "321"},
        {"for with an empty range runs no round",
         "function F: string;\nvar i: integer;\nbegin\n  Result := 'x';\n  for i := 5 to 1 do Result := "
         "'ran';\nend;",
         "F",
         {},
         "x"},
        {"for over characters",
         "function F: string;\nvar c: char;\nbegin\n  for c := 'a' to 'e' do Result := Result + c;\nend;",
         "F",
         {},
         "abcde"},
        {"repeat until",
         "function F: string;\nvar i: integer;\nbegin\n  i := 0;\n  repeat\n    i := i + 1;\n    Result := "
         "Result + 'x';\n"
         "  until i >= 3;\nend;",
         "F",
         {},
         "xxx"},
        {"break and continue",
         "function F: string;\nvar i: integer;\nbegin\n  for i := 1 to 10 do begin\n    if i mod 2 = 0 then "
         "Continue;\n"
         "    if i > 7 then Break;\n    Result := Result + IntToStr(i);\n  end;\nend;",
         "F",
         {},
         "1357"},
        {"exit leaves the function",
         "function F(s: string): string;\nbegin\n  Result := 'a';\n  if s = '' then Exit;\n  Result := "
         "'b';\nend;",
         "F",
         {""},
         "a"},
        {"exit with a value",
         "function F: string;\nbegin\n  Exit('cedo');\n  Result := 'tarde';\nend;",
         "F",
         {},
         "cedo"},
        {"case with values, ranges and else",
         "function F(c: string): string;\nbegin\n  case c[1] of\n    'a'..'c': Result := 'abc';\n    'x', "
         "'y': Result := 'xy';\n"
         "  else\n    Result := 'outro';\n  end;\nend;",
         "F",
         {"y"},
         "xy"},
        {"case on integers without else",
         "function F(n: integer): string;\nbegin\n  Result := '-';\n  case n of\n    1: Result := 'um';\n    "
         "2: Result := 'dois';\n  end;\nend;",
         "F",
         {"3"},
         "-"},
        {"try/except catches a conversion error",
         "function F(s: string): string;\nbegin\n  try\n    Result := IntToStr(StrToInt(s) * 2);\n  except\n "
         "   Result := 'inválido';\n"
         "  end;\nend;",
         "F",
         {"x"},
         "inválido"},
        {"on E: Exception with E.Message",
         "function F: string;\nbegin\n  try\n    raise Exception.Create('falhou');\n  except\n    on E: "
         "Exception do Result := 'erro: ' + E.Message;\n"
         "  end;\nend;",
         "F",
         {},
         "erro: falhou"},
        {"handler chosen by class",
         "function F(s: string): string;\nbegin\n  try\n    StrToInt(s);\n  except\n    on E: EDivByZero do "
         "Result := 'div';\n"
         "    on E: EConvertError do Result := E.ClassName;\n  end;\nend;",
         "F",
         {"x"},
         "EConvertError"},
        {"try/finally runs the finally part",
         "var Log: string;\nfunction G: string;\nbegin\n  try\n    Log := Log + 'a';\n    Exit;\n  finally\n "
         "   Log := Log + 'f';\n  end;\nend;\n"
         "function F: string;\nbegin\n  G;\n  Result := Log;\nend;",
         "F",
         {},
         "af"},
        {"procedure call with and without parentheses",
         "var S: string;\nprocedure P;\nbegin S := S + 'p'; end;\nfunction F: string;\nbegin\n  P;\n  P();\n "
         " Result := S;\nend;",
         "F",
         {},
         "pp"},
        {"string index read and write",
         "function F(s: string): string;\nvar i: integer;\nbegin\n  for i := 1 to Length(s) do\n    if s[i] "
         "= ' ' then s[i] := '_';\n"
         "  Result := s + s[1];\nend;",
         "F",
         {"a b c"},
         "a_b_ca"},
    });
}

// Fixes operator meaning where types mix or order matters. With variants, the right operand
// decides: '5' + 1 adds to 6, while '5' + '1' joins to "51".
TEST(PascalLanguage, Expressions) {
    // Several rows tell one reading from another by their value. -$FF + 5 is -255 + 5 = -250;
    // applying the minus to the whole sum would give -260. In 'a'#66'c'#$44 the codes 66 and 68
    // are B and D, so the pieces join to "aBcD". The short-circuit row passes an empty text:
    // Length is 0, so s[1] must not be evaluated, since an index past the end raises ERangeError.
    // 'a' > 'B' holds because the code units are 97 and 66.
    runCases({
        {"string literal with escaped quote",
         "function F: string;\nbegin Result := 'it''s'; end;",
         "F",
         {},
         "it's"},
        {"char codes mixed with text",
         "function F: string;\nbegin Result := 'a'#66'c'#$44; end;",
         "F",
         {},
         "aBcD"},
        {"variant '5' + 1 is 6",
         "function F: variant;\nvar v: variant;\nbegin v := '5'; Result := v + 1; end;",
         "F",
         {},
         "6"},
        {"variant '5' + '1' is '51'",
         "function F: variant;\nvar a, b: variant;\nbegin a := '5'; b := '1'; Result := a + b; end;",
         "F",
         {},
         "51"},
        {"div, mod and real division",
         "function F: string;\nbegin Result := IntToStr(17 div 5) + ' ' + IntToStr(17 mod 5) + ' ' + "
         "FloatToStr(7 / 2); end;",
         "F",
         {},
         "3 2 3,5"},
        {"precedence of and over comparisons",
         "function F(n: integer): boolean;\nbegin Result := (n > 1) and (n < 5) or (n = 10); end;",
         "F",
         {"10"},
         "True"},
        {"not and xor", "function F: boolean;\nbegin Result := not (True xor False); end;", "F", {}, "False"},
        {"short-circuit and",
         "function F(s: string): boolean;\nbegin Result := (Length(s) > 0) and (s[1] = 'a'); end;",
         "F",
         {""},
         "False"},
        {"in with a set of characters",
         "function F(s: string): string;\nvar i: integer;\nbegin\n  for i := 1 to Length(s) do\n    if s[i] "
         "in ['0'..'9', '-'] then Result := Result + s[i];\nend;",
         "F",
         {"a1-b2"},
         "1-2"},
        {"texts compare by code unit, case-sensitive",
         "function F: boolean;\nbegin Result := ('a' > 'B') and ('abc' <> 'ABC'); end;",
         "F",
         {},
         "True"},
        {"unary minus and hex literal",
         "function F: integer;\nbegin Result := -$FF + 5; end;",
         "F",
         {},
         "-250"},
        {"real literal", "function F: double;\nbegin Result := 1.5e2 + 0.25; end;", "F", {}, "150,25"},
        {"comments of three kinds",
         "function F: string; // heading\n{ block }\nbegin (* old *) Result := 'c'; end;",
         "F",
         {},
         "c"},
        {"boolean result as text", "function F: boolean;\nbegin Result := 2 > 1; end;", "F", {}, "True"},
        {"date result as text, time left out at midnight",
         "function F: TDateTime;\nbegin Result := EncodeDate(2024, 2, 29); end;",
         "F",
         {},
         "29/02/2024"},
        {"format variables as globals",
         "function F: string;\nbegin\n  ShortDateFormat := 'yyyy-mm-dd';\n  DateSeparator := '-';\n"
         "  Result := DateToStr(EncodeDate(2024, 1, 5));\nend;",
         "F",
         {},
         "2024-01-05"},
    });
}

// Checks which class reaches the host when the script does not handle the error, whether it comes
// from a routine, an operator, an index or a raise.
TEST(PascalLanguage, ErrorsRaisedToTheCaller) {
    // The runner compiles outside its try block, so these units must compile and fail only when
    // called. That includes the row calling Nada: an undeclared name is accepted at compile time
    // and raises a plain Exception when the call is reached. A bare raise must pass on the caught
    // error with its class intact, and a handler for EDivByZero must let an EConvertError through.
    runErrorCases({
        {"StrToInt of a text that is no number",
         "function F(s: string): integer;\nbegin Result := StrToInt(s); end;",
         "F",
         {"x"},
         "EConvertError"},
        {"integer parameter fed a text",
         "function F(n: integer): integer;\nbegin Result := n; end;",
         "F",
         {"abc"},
         "EConvertError"},
        {"integer division by zero",
         "function F(n: integer): integer;\nbegin Result := 1 div n; end;",
         "F",
         {"0"},
         "EDivByZero"},
        {"raise with a class",
         "function F: string;\nbegin raise EConvertError.Create('ruim'); end;",
         "F",
         {},
         "EConvertError"},
        {"re-raise inside a handler",
         "function F: string;\nbegin\n  try StrToInt('x'); except raise; end;\nend;",
         "F",
         {},
         "EConvertError"},
        {"handler for another class lets the error pass",
         "function F: string;\nbegin\n  try StrToInt('x'); except on E: EDivByZero do Result := 'd'; "
         "end;\nend;",
         "F",
         {},
         "EConvertError"},
        {"index past the end of a text",
         "function F(s: string): string;\nbegin Result := s[10]; end;",
         "F",
         {"abc"},
         "ERangeError"},
        {"call of a name nobody declares",
         "function F: string;\nbegin Result := Nada(1); end;",
         "F",
         {},
         "Exception"},
    });
}

// The agreement between Program and the code that calls it: how names are found, what a procedure
// returns and which misuse raises a RuntimeError.
TEST(PascalLanguage, CallContract) {
    Program p = compileUnit(
        "function Soma(a, b: integer): integer;\nbegin Result := a + b; end;\n"
        "procedure Nada;\nbegin end;");
    // Lookup ignores case, so "soma" finds Soma, and the texts "2" and "3" are added as integers;
    // joined as texts they would give "23".
    EXPECT_EQ(p.call("soma", textArgs({"2", "3"})).toString(), "5");
    // A procedure has no result, so the host receives an empty Value.
    EXPECT_TRUE(p.call("Nada", {}).isEmpty());
    EXPECT_TRUE(p.hasFunction("SOMA"));
    // Names come back in the order and spelling of their declarations, with procedures listed
    // beside functions.
    EXPECT_EQ(p.functionNames(), QStringList({"Soma", "Nada"}));
    EXPECT_THROW(p.call("Falta", {}), RuntimeError);
    // A wrong argument count from the host is a run-time error, because compile cannot see that
    // call. The same mistake inside a unit is already refused by compile.
    EXPECT_THROW(p.call("Soma", textArgs({"1"})), RuntimeError);

    try {
        // The count is right and "1" converts, so the failure can come only from the second
        // argument.
        p.call("Soma", textArgs({"1", "x"}));
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError &e) {
        EXPECT_EQ(e.line(), 0);  // failed while the arguments were converted, before a statement ran
        // A bad argument raises the same class as a failed StrToInt in the script, so a host can
        // treat both alike.
        EXPECT_EQ(e.className(), "EConvertError");
    }
}

TEST(PascalLanguage, RuntimeErrorNamesTheLine) {
    Program p = compileUnit(
        "function F: integer;\nvar s: string;\nbegin\n  s := 'x';\n  Result := StrToInt(s);\nend;");
    try {
        p.call("F", {});
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError &e) {
        EXPECT_EQ(e.line(), 7);  // two lines of unit heading come first
    }
}

// Unit variables live in the Program object and last from one call to the next, so copying a
// program must copy their current values too.
TEST(PascalLanguage, CopiesOfAProgramKeepTheirOwnVariables) {
    Program a = compileUnit("var N: integer;\nfunction Conta: integer;\nbegin N := N + 1; Result := N; end;");
    // Raises N from 0 to 1 before the copy, so the copy must start from a value that a freshly
    // compiled unit would not have.
    a.call("Conta", {});
    Program b = a;
    EXPECT_EQ(a.call("Conta", {}).toString(), "2");
    // The copy took N = 1, and the call on a must not touch it. Shared variables would give 3
    // here, and a copy reset to its initial state would give 1.
    EXPECT_EQ(b.call("Conta", {}).toString(), "2");
}

}  // namespace
}  // namespace qxs::pascal::testing
