/*
 * Checks the built-in routines of the script language by compiling small Pascal units and
 * comparing the text their functions return. Most tests are tables for runExpressions(), which
 * wraps each expression in a function E; routines that write to variables are reached through
 * helper functions placed before E or through a unit of their own. Tests that depend on the time
 * fix the clock with a ScopedClock, and the one that changes the runtime's format settings puts
 * them back at the end.
 */
#include <gtest/gtest.h>

#include "rtl/clock.h"
#include "rtl/datetime.h"
#include "rtl/format_settings.h"
#include "script_test_support.h"

namespace qxs::pascal::testing {
namespace {

// A function E(a, b, c: string): string whose result is the expression, for one-line tables.
struct ExprCase {
    // Pasted as source text after "Result :=", so it must yield a string; that is why integer
    // results are wrapped in IntToStr.
    const char *expression;
    // Values for a, b and c in that order; those left out are passed as empty strings.
    QStringList args;
    const char *expected;
};

// locals goes between the header of E and its begin, for a var section. prelude goes before E, so
// the functions it declares can be called from the expression.
void runExpressions(const std::vector<ExprCase> &cases, const char *locals = "", const char *prelude = "") {
    for (const ExprCase &c : cases) {
        SCOPED_TRACE(c.expression);
        // The three-argument arg() fills all markers in one pass, so a percent sign inside an
        // inserted text would not be taken for a marker.
        QString source =
            QStringLiteral("%1\nfunction E(a, b, c: string): string;\n%2begin\n  Result := %3;\nend;")
                .arg(QString::fromUtf8(prelude), QString::fromUtf8(locals), QString::fromUtf8(c.expression));
        QStringList args = c.args;
        while (args.size() < 3) args << QString();
        // A compile or runtime error is recorded as a failure of this case, and the loop goes on
        // with the next. Each case compiles its own Program, so no globals carry over.
        try {
            Program p = compileUnit(source);
            EXPECT_EQ(p.call("E", textArgs(args)).toString(), QString::fromUtf8(c.expected));
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// Positions count from 1. Copy takes a start below 1 as 1 and keeps the count, so Copy(a, -5, 3)
// gives 'abc'; a count of MaxInt must not overflow when added to the start. Length counts
// characters, not UTF-8 bytes: 'ação' is 4.
TEST(PascalBuiltins, TextRoutines) {
    // UpperCase and LowerCase change ASCII letters only, so 'ação' becomes 'AçãO', while the Ansi
    // versions change accented letters too. LastDelimiter looks for any one of the given
    // characters: in 'c:/dir/nome.txt' the last is the dot, at 12. PosEx starts at position 3 of
    // 'banana' and finds the next 'a' at 4.
    runExpressions({
        {"Copy(a, 2, 3)", {"abcdef"}, "bcd"},
        {"Copy(a, 0, 2)", {"abcdef"}, "ab"},
        {"Copy(a, -5, 3)", {"abcdef"}, "abc"},
        {"Copy(a, 5, 100)", {"abcdef"}, "ef"},
        {"Copy(a, 7, 1)", {"abcdef"}, ""},
        {"Copy(a, 2, 0)", {"abcdef"}, ""},
        {"Copy(a, 2, -1)", {"abcdef"}, ""},
        {"Copy(a, 3, MaxInt)", {"abcdef"}, "cdef"},
        {"IntToStr(Pos('cd', a))", {"abcdef"}, "3"},
        {"IntToStr(Pos('', a))", {"abcdef"}, "0"},
        {"IntToStr(Pos('x', a))", {"abcdef"}, "0"},
        {"IntToStr(Pos('A', a))", {"abcdef"}, "0"},
        {"IntToStr(Length(a))", {"ação"}, "4"},
        {"IntToStr(Length(''))", {}, "0"},
        {"Trim(a)", {" \t x y \r\n"}, "x y"},
        {"TrimLeft(a) + '|'", {"  x  "}, "x  |"},
        {"'|' + TrimRight(a)", {"  x  "}, "|  x"},
        {"QuotedStr(a)", {"d'Ávila"}, "'d''Ávila'"},
        {"AnsiUpperCase(a)", {"ação é"}, "AÇÃO É"},
        {"AnsiLowerCase(a)", {"AÇÃO"}, "ação"},
        {"UpperCase(a)", {"ação"}, "AçãO"},
        {"LowerCase(a)", {"AÇÃO"}, "aÇÃo"},
        {"IntToStr(LastDelimiter('\\/.', a))", {"c:/dir/nome.txt"}, "12"},
        {"IntToStr(LastDelimiter(',', a))", {"abc"}, "0"},
        {"StringReplace(a, 'a', 'x', [])", {"banana"}, "bxnana"},
        {"StringReplace(a, 'a', 'x', [rfReplaceAll])", {"banana"}, "bxnxnx"},
        {"StringReplace(a, 'A', 'o', [rfReplaceAll, rfIgnoreCase])", {"banana"}, "bonono"},
        {"StringOfChar('0', 4) + a", {"7"}, "00007"},
        {"Chr(65) + IntToStr(Ord('a'))", {}, "A97"},
        {"IntToStr(PosEx('a', a, 3))", {"banana"}, "4"},
    });
}

// Delete and Insert change their variable and return nothing, so Del and Ins wrap them and return
// the changed parameter. Delete ignores a start of 0, where Copy would take it as 1, and cuts a
// count that runs past the end. Insert moves a position outside the text to the nearest end: 0
// puts it first, 99 last.
TEST(PascalBuiltins, VarParameterRoutines) {
    runExpressions(
        {
            {"Del(a, 2, 2)", {"abcdef"}, "adef"},
            {"Del(a, 0, 2)", {"abcdef"}, "abcdef"},
            {"Del(a, 7, 1)", {"abcdef"}, "abcdef"},
            {"Del(a, 5, 10)", {"abcdef"}, "abcd"},
            {"Ins('XY', a, 3)", {"abcd"}, "abXYcd"},
            {"Ins('XY', a, 0)", {"abcd"}, "XYabcd"},
            {"Ins('XY', a, 99)", {"abcd"}, "abcdXY"},
        },
        "",
        "function Del(s: string; i, n: integer): string;\nbegin\n  Delete(s, i, n);\n  Result := s;\nend;\n"
        "function Ins(sub, s: string; i: integer): string;\nbegin\n  Insert(sub, s, i);\n  Result := "
        "s;\nend;");
}

// Round takes halves to the even neighbour, so 2.5 gives 2 and 3.5 gives 4; with Trunc(-2.7) the
// joined text is '24-2'. The width of IntToHex is a minimum: -1 with width 2 still prints all
// eight digits. 0.1 + 0.2 prints as '0,3' because the text form rounds away the binary error of
// the sum.
TEST(PascalBuiltins, NumberRoutines) {
    runExpressions({
        {"IntToStr(StrToInt(a) + 1)", {"41"}, "42"},
        {"IntToStr(StrToInt(a))", {" -7"}, "-7"},
        {"IntToStr(StrToInt(a))", {"$1F"}, "31"},
        {"IntToStr(StrToIntDef(a, -1))", {"x"}, "-1"},
        {"IntToStr(StrToIntDef(a, -1))", {"12"}, "12"},
        {"IntToHex(255, 4)", {}, "00FF"},
        {"IntToHex(-1, 2)", {}, "FFFFFFFF"},
        {"FloatToStr(StrToFloat(a) * 2)", {"1,5"}, "3"},
        {"FloatToStr(0.1 + 0.2)", {}, "0,3"},
        {"FormatFloat('#,##0.00', StrToFloat(a))", {"1234,5"}, "1.234,50"},
        {"IntToStr(Round(2.5)) + IntToStr(Round(3.5)) + IntToStr(Trunc(-2.7))", {}, "24-2"},
        {"IntToStr(Abs(-3)) + FloatToStr(Abs(-1.5))", {}, "31,5"},
    });
}

// Dates are read day first, so 05/01/2024 is 5 January. In these patterns mm is the month and nn
// the minutes, and text in double quotes is copied as it stands, which keeps the d of "de" from
// being read as a day.
TEST(PascalBuiltins, DateRoutines) {
    runExpressions({
        {"FormatDateTime('yyyy-mm-dd', StrToDate(a))", {"05/01/2024"}, "2024-01-05"},
        {"FormatDateTime('dd/mm/yyyy hh:nn:ss', StrToDateTime(a))",
         {"31/12/2023 23:59:58"},
         "31/12/2023 23:59:58"},
        {"FormatDateTime('ddd, d \"de\" mmmm \"de\" yyyy', EncodeDate(2024, 3, 1))",
         {},
         "sex, 1 de março de 2024"},
        {"FormatDateTime('dddd', EncodeDate(2024, 3, 3))", {}, "domingo"},
        {"FormatDateTime('yymmdd', EncodeDate(2024, 3, 1))", {}, "240301"},
        {"FormatDateTime('hh:nn', StrToTime('7:05'))", {}, "07:05"},
        {"DateToStr(EncodeDate(1999, 12, 31))", {}, "31/12/1999"},
        {"DateTimeToStr(StrToDateTime(a))", {"01/02/2024 10:20:30"}, "01/02/2024 10:20:30"},
    });
}

// A single letter prints without a leading zero, and zzz pads 45 milliseconds to 045. ddddd and
// dddddd stand for the short and long date formats, and c for date and time. am/pm switches h to
// the 12-hour clock, so 15 prints as 3. The doubled quotes in the last case reach the pattern as
// single quotes, which mark literal text just as double quotes do.
TEST(PascalBuiltins, DatePatterns) {
    runExpressions({
        {"FormatDateTime('d/m/yy h:n:s', StrToDateTime(a))", {"05/01/2024 07:08:09"}, "5/1/24 7:8:9"},
        {"FormatDateTime('ddddd', StrToDate(a))", {"05/01/2024"}, "05/01/2024"},
        {"FormatDateTime('dddddd', StrToDate(a))", {"05/01/2024"}, "sexta-feira, 5 de janeiro de 2024"},
        {"FormatDateTime('mmm', StrToDate(a))", {"05/01/2024"}, "jan"},
        {"FormatDateTime('c', StrToDateTime(a))", {"05/01/2024 13:14:15"}, "05/01/2024 13:14:15"},
        {"FormatDateTime('hh:nn:ss.zzz', EncodeTime(1, 2, 3, 45))", {}, "01:02:03.045"},
        {"FormatDateTime('h am/pm', EncodeTime(15, 0, 0, 0))", {}, "3 pm"},
        {"FormatDateTime('\"dia\" dd', StrToDate(a))", {"05/01/2024"}, "dia 05"},
        {"FormatDateTime('''hora'' hh', EncodeTime(9, 0, 0, 0))", {}, "hora 09"},
    });
}

TEST(PascalBuiltins, TwoDigitYearsFollowTheRuntimeWindow) {
    // The century depends on the current year, so the clock is fixed. For 2024 the window starts
    // 50 years back and covers 1974 to 2073, and the cases with 73 and 74 sit on its two edges.
    rtl::ScopedClock clock([] { return rtl::encodeDate(2024, 6, 1); });
    runExpressions({
        {"FormatDateTime('yyyy', StrToDate(a))", {"05/01/24"}, "2024"},
        {"FormatDateTime('yyyy', StrToDate(a))", {"05/01/73"}, "2073"},
        {"FormatDateTime('yyyy', StrToDate(a))", {"05/01/74"}, "1974"},
    });
}

// Incrementa takes 5 through 6 and 9 to 8. Preenche sizes Result first and then writes it by
// index, which checks that a string result can be changed in place. 9000000000 does not fit in 32
// bits, so that case needs 64-bit integers all the way.
TEST(PascalBuiltins, OrdinalAndLengthRoutines) {
    runExpressions(
        {
            {"IntToStr(Incrementa(5))", {}, "8"},
            {"Preenche(3)", {}, "abc"},
            {"IntToStr(StrToInt64(a) + 1)", {"9000000000"}, "9000000001"},
            {"Hora(a)", {"13:45:10"}, "13.45.10.0"},
        },
        "",
        "function Incrementa(n: integer): integer;\nbegin\n  Inc(n);\n  Inc(n, 3);\n  Dec(n);\n  Result := "
        "n;\nend;\n"
        "function Preenche(n: integer): string;\nvar i: integer;\nbegin\n  SetLength(Result, n);\n"
        "  for i := 1 to n do Result[i] := Chr(Ord('a') + i - 1);\nend;\n"
        "function Hora(s: string): string;\nvar h, n, x, ms: word;\nbegin\n  DecodeTime(StrToTime(s), h, n, "
        "x, ms);\n"
        "  Result := IntToStr(h) + '.' + IntToStr(n) + '.' + IntToStr(x) + '.' + IntToStr(ms);\nend;");
}

// The script joins the parts in reverse order of the parameters, so a swapped variable shows in
// the text. 29 February also checks that a leap day is accepted.
TEST(PascalBuiltins, DecodeDateWritesItsVariables) {
    Program p = compileUnit(
        "function F(s: string): string;\nvar y, m, d: word;\nbegin\n  DecodeDate(StrToDate(s), y, m, d);\n"
        "  Result := IntToStr(d) + '.' + IntToStr(m) + '.' + IntToStr(y);\nend;");
    EXPECT_EQ(p.call("F", textArgs({"29/02/2024"})).toString(), "29.2.2024");
}

TEST(PascalBuiltins, ClockRoutinesReadTheRuntimeClock) {
    // Month, day, hour, minute and second all differ, so a mixed-up field changes the result. Now,
    // Date and Time must all read this clock.
    rtl::ScopedClock clock([] { return rtl::encodeDateTime(2024, 6, 7, 8, 9, 10, 0); });
    Program p = compileUnit(
        "function F: string;\nbegin\n  Result := FormatDateTime('yyyymmddhhnnss', Now) + ' ' + "
        "DateToStr(Date) + ' ' +"
        " TimeToStr(Time);\nend;");
    EXPECT_EQ(p.call("F", {}).toString(), "20240607080910 07/06/2024 08:09:10");
}

// The local fs is read without being assigned, so a TFormatSettings variable must start out
// filled. The first result is 'dd/mm/yyyy' followed by the separators '/', ',' and '.'. Month and
// day names count from 1, with Sunday as the first day.
TEST(PascalBuiltins, FormatSettingsRecord) {
    runExpressions(
        {
            {"fs.ShortDateFormat + fs.DateSeparator + fs.DecimalSeparator + fs.ThousandSeparator",
             {},
             "dd/mm/yyyy/,."},
            {"fs.LongMonthNames[3] + ' ' + fs.ShortDayNames[1]", {}, "março dom"},
        },
        "var fs: TFormatSettings;\n");
    // Here '/' in ShortDateFormat stands for DateSeparator, so after the change to '-' the text
    // 2024-01-15 can be read. The calls without fs must still use the program's own settings,
    // which shows that changing the record leaves those alone.
    Program p = compileUnit(
        "function F(s: string): string;\nvar fs: TFormatSettings;\nbegin\n  fs := GetFormatSettings;\n"
        "  fs.ShortDateFormat := 'yyyy/mm/dd';\n  fs.DateSeparator := '-';\n  fs.LongMonthNames[1] := "
        "'JAN';\n"
        "  Result := FormatDateTime('yyyy-mm-dd', StrToDate(s, fs), fs) + ' ' + FormatDateTime('mmmm', "
        "StrToDate(s, fs), fs) +"
        " ' ' + DateToStr(StrToDate(s, fs)) + ' ' + ShortDateFormat;\nend;");
    EXPECT_EQ(p.call("F", textArgs({"2024-01-15"})).toString(), "2024-01-15 JAN 15/01/2024 dd/mm/yyyy");
}

TEST(PascalBuiltins, GetFormatSettingsGivesTheRuntimeSettings) {
    // These settings outlive the test, so the old ones are kept for the restore at the end.
    rtl::FormatSettings saved = rtl::formatSettings();
    rtl::FormatSettings changed = saved;
    changed.shortDateFormat = QStringLiteral("mm/dd/yyyy");
    // Must come before compileUnit, because compile() copies the runtime settings into the
    // program's state.
    rtl::setFormatSettings(changed);
    try {
        Program p = compileUnit(
            "function F: string;\nvar fs: TFormatSettings;\nbegin\n  ShortDateFormat := 'x';\n  fs := "
            "GetFormatSettings;\n"
            "  Result := fs.ShortDateFormat + ' ' + ShortDateFormat;\nend;\n"
            "function G: string;\nvar fs: TFormatSettings;\nbegin\n  GetLocaleFormatSettings(1046, fs);\n  "
            "Result := fs.ShortDateFormat;\nend;");
        // The second half shows that GetFormatSettings also resets the script's own
        // ShortDateFormat: the 'x' assigned just before is gone.
        EXPECT_EQ(p.call("F", {}).toString(), "mm/dd/yyyy mm/dd/yyyy");
        EXPECT_EQ(p.call("G", {}).toString(), "mm/dd/yyyy");
    } catch (const std::exception &e) {
        // Catching here lets the restore below run even if a script fails. The checks use EXPECT
        // for the same reason, as a failed ASSERT would return at once.
        ADD_FAILURE() << e.what();
    }
    rtl::setFormatSettings(saved);
}

TEST(PascalBuiltins, ConversionErrors) {
    // Each case names a unit, the function to call, its arguments and the expected error class.
    // 31/02/2024 has the right form but is no real day, and '1.5' fails because the decimal
    // separator is a comma. EncodeDate gets numbers, not text, yet an impossible month is expected
    // to raise the same class.
    runErrorCases({
        {"StrToInt('x')",
         "function F: integer;\nbegin Result := StrToInt('x'); end;",
         "F",
         {},
         "EConvertError"},
        {"StrToInt('')",
         "function F: integer;\nbegin Result := StrToInt(''); end;",
         "F",
         {},
         "EConvertError"},
        {"StrToDate of a bad date",
         "function F: TDateTime;\nbegin Result := StrToDate('31/02/2024'); end;",
         "F",
         {},
         "EConvertError"},
        {"StrToFloat with a dot",
         "function F: double;\nbegin Result := StrToFloat('1.5'); end;",
         "F",
         {},
         "EConvertError"},
        {"EncodeDate of month 13",
         "function F: TDateTime;\nbegin Result := EncodeDate(2024, 13, 1); end;",
         "F",
         {},
         "EConvertError"},
    });
}

}  // namespace
}  // namespace qxs::pascal::testing
