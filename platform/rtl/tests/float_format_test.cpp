/*
 * Checks the three number writers, floatToStr, formatFloat and floatToStrF, by comparing their
 * text with fixed expected strings. Each test builds its FormatSettings first and passes them to
 * every call, since the separators come from that argument. Most checks are rows of a table run in
 * one loop, which prints the expected text or the pattern when a row fails. Together the rows fix
 * where plain notation gives way to an exponent, how ties round, and when a minus sign disappears.
 */
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <limits>

#include "rtl/float_format.h"

using namespace qxs::rtl;

namespace {

// Starts from the Brazilian settings and swaps the two separators, so the general-format tables
// can be written with a decimal point. Both are changed together because the Brazilian settings
// use the point to group thousands.
FormatSettings pointSettings() {
    FormatSettings s = brazilianFormatSettings();
    s.decimalSeparator = QLatin1Char('.');
    s.thousandSeparator = QLatin1Char(',');
    return s;
}

}  // namespace

TEST(FloatToStrTest, GeneralFormatWithFifteenDigits) {
    const FormatSettings s = pointSettings();
    const struct {
        // A double in the table, such as 0.1 + 0.2, widens to long double without changing value,
        // so it keeps its binary error. Fifteen digits hide that error here, and the result is
        // 0.3.
        long double value;
        const char *expected;
    } cases[] = {
        {0.00001L, "0.00001"},
        {0.000012345L, "0.000012345"},
        {0.000001L, "1E-6"},
        {0.0000015L, "1.5E-6"},
        {1e15L, "1E15"},
        {1.5e15L, "1.5E15"},
        {999999999999999.0L, "999999999999999"},
        {1e14L, "100000000000000"},
        {0.1L, "0.1"},
        {1234.5L, "1234.5"},
        {-1234.5L, "-1234.5"},
        {0.0L, "0"},
        {-0.0L, "0"},
        {100.0L, "100"},
        {1.0L / 3.0L, "0.333333333333333"},
        {2.0L / 3.0L, "0.666666666666667"},
        {0.1 + 0.2, "0.3"},  // a double just above 0.3
        {1e-300L, "1E-300"},
        {1.23456789012345678e20L, "1.23456789012346E20"},
        {9999999999999995.0L, "1E16"},
        {123456789.123456789L, "123456789.123457"},
        {-0.000001L, "-1E-6"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(floatToStr(c.value, s), QString::fromUtf8(c.expected)) << c.expected;
    // The same value under the Brazilian settings changes only its separator, in plain and in
    // exponent notation. No thousands are grouped in this format: 1234.5 gives 1234,5.
    EXPECT_EQ(floatToStr(1234.5L, brazilianFormatSettings()), QStringLiteral("1234,5"));
    EXPECT_EQ(floatToStr(1.5e-6L, brazilianFormatSettings()), QStringLiteral("1,5E-6"));
    // Infinities and NaN have no digits to round, so they come out as fixed words, with a sign
    // only for negative infinity.
    EXPECT_EQ(floatToStr(std::numeric_limits<long double>::infinity(), s), QStringLiteral("INF"));
    EXPECT_EQ(floatToStr(-std::numeric_limits<long double>::infinity(), s), QStringLiteral("-INF"));
    EXPECT_EQ(floatToStr(std::numeric_limits<long double>::quiet_NaN(), s), QStringLiteral("NAN"));
}

TEST(FloatToStrTest, LastDigitRoundsHalfAwayFromZero) {
    const FormatSettings s = pointSettings();
    // Sixteen significant digits with a 5 in the last place.
    EXPECT_EQ(floatToStr(1.000000000000005L, s), QStringLiteral("1.00000000000001"));
    // The sign plays no part in the rounding: the negative value gets the same digits as the
    // positive one, so the tie moves away from zero on both sides.
    EXPECT_EQ(floatToStr(-1.000000000000005L, s), QStringLiteral("-1.00000000000001"));
    // A last digit of 4 is dropped. The zeros left after the point go too, and the point with
    // them, which leaves a bare 1.
    EXPECT_EQ(floatToStr(1.000000000000004L, s), QStringLiteral("1"));
}

// Rounding happens before the digits are laid out, so 999.5 under "#,##0" becomes 1000 and then
// gains its separator. The minus sign follows the rounded result: -0.4 under "0" gives 0. A comma
// in the pattern turns on grouping wherever it stands, as ",0" shows.
TEST(FormatFloatTest, Patterns) {
    const FormatSettings br = brazilianFormatSettings();
    // In the exponent rows, the digit places before the point set the exponent: "00.0E+0" writes
    // 12345 as 12,3E+3, where "0.00E+00" gives 1,23E+04. "E+" writes the exponent's sign in both
    // directions, "E-" only when it is negative. In the section rows, a negative section of its
    // own replaces the automatic minus, so -1234.5 shows only the parentheses.
    const struct {
        const char *pattern;
        // The L suffix matters in this table. 2.675 without it is rounded to double first and lies
        // just below the tie, giving 2,67, while 2.675L gives 2,68. Adding or removing a suffix
        // can change the expected text.
        long double value;
        const char *expected;
    } cases[] = {
        {"0", 1234.5L, "1235"},
        {"0", 1233.5L, "1234"},
        {"0", -0.4L, "0"},
        {"0.00", 1234.5L, "1234,50"},
        // A double rounds as it stands (2.675 is 2.67499999999999982...), an extended as it stands.
        {"0.00", 2.675, "2,67"},
        {"0.00", -2.675, "-2,67"},
        {"0.00", 2.675L, "2,68"},
        {"#,##0.00", 129809.495, "129.809,49"},
        {"#,##0.00", 129809.495L, "129.809,50"},
        {"0.00", 0.125L, "0,13"},
        {"0.00", 0.0L, "0,00"},
        {"0.00", -0.001L, "0,00"},
        {"#.##", 0.5L, ",5"},
        {"#.##", 12.0L, "12"},
        {"0.##", 12.3L, "12,3"},
        {"0.0#", 12.0L, "12,0"},
        {"#,##0.00", 1234567.891L, "1.234.567,89"},
        {"#,##0.00", -1234567.891L, "-1.234.567,89"},
        {"#,##0.00", 123.0L, "123,00"},
        {"#,##0", 1000.0L, "1.000"},
        {"#,##0", 999.5L, "1.000"},
        {",0", 1234567.0L, "1.234.567"},
        {"000000", 42.0L, "000042"},
        {"00", 12345.0L, "12345"},
        {"###", 0.0L, ""},
        {"#", 7.0L, "7"},
        {"000-000", 12345.0L, "012-345"},
        {"0.000", 0.0005L, "0,001"},
        {".00", 12.5L, "12,50"},
        {"\"R$ \"#,##0.00", 1500.0L, "R$ 1.500,00"},
        {"'Total: '0", 5.0L, "Total: 5"},
        {"0 %", 12.0L, "12 %"},
        {"0.00E+00", 12345.0L, "1,23E+04"},
        {"0.00E+00", 0.00012345L, "1,23E-04"},
        {"0.00E-00", 12345.0L, "1,23E04"},
        {"0.00E-0", 0.00012345L, "1,23E-4"},
        {"00.0E+0", 12345.0L, "12,3E+3"},
        {"0.0e+00", -1.25L, "-1,3e+00"},
        {"0.00E+00", 0.0L, "0,00E+00"},
        {"#,##0.00;(#,##0.00)", -1234.5L, "(1.234,50)"},
        {"#,##0.00;(#,##0.00)", 1234.5L, "1.234,50"},
        {"0.00;-0.00;\"zero\"", 0.0L, "zero"},
        {"0.00;-0.00;\"zero\"", 0.001L, "zero"},  // rounds to zero in its own section
        {"0.00;;\"zero\"", -3.0L, "-3,00"},       // an empty negative section uses the first one
        {"0.00;\"neg\"", -3.0L, "neg"},
        {"'a;b' 0", 3.0L, "a;b 3"},
        {"0", 1e17L, "100000000000000000"},
        {"0", 1e20L, "1E20"},  // beyond eighteen whole digits: the general format
        {"0.00", 1e25L, "1E25"},
        {"", 1234.5L, "1234,5"},
        {"0.00", 12345678901234567.0L, "12345678901234600,00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.pattern), c.value, br), QString::fromUtf8(c.expected))
            << c.pattern << " " << double(c.value);
    // NaN ignores the pattern and gives the same word as floatToStr.
    EXPECT_EQ(formatFloat(QStringLiteral("0.00"), std::numeric_limits<long double>::quiet_NaN(), br),
              QStringLiteral("NAN"));
}

// The third argument is the number of significant digits. The meaning of the fourth depends on the
// format: decimals for Fixed and Number, least exponent digits for Exponent and General. That is
// why 1234567 at four digits ends in E6 with 0 and in E06 with 2.
TEST(FloatToStrFTest, Formats) {
    const FormatSettings br = brazilianFormatSettings();
    EXPECT_EQ(floatToStrF(1234.567L, FloatFormat::Fixed, 15, 2, br), QStringLiteral("1234,57"));
    // A tie with no decimals asked for goes away from zero, so -0.5 gives -1 and keeps its sign.
    EXPECT_EQ(floatToStrF(-0.5L, FloatFormat::Fixed, 15, 0, br), QStringLiteral("-1"));
    EXPECT_EQ(floatToStrF(1234567.891L, FloatFormat::Number, 15, 2, br), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(floatToStrF(0.0L, FloatFormat::Number, 15, 2, br), QStringLiteral("0,00"));
    EXPECT_EQ(floatToStrF(1234.5L, FloatFormat::Exponent, 4, 2, br), QStringLiteral("1,235E+03"));
    // Exponent format keeps trailing zeros to fill its three digits, giving 1,20, whereas the
    // general format drops them.
    EXPECT_EQ(floatToStrF(-0.0012L, FloatFormat::Exponent, 3, 0, br), QStringLiteral("-1,20E-3"));
    EXPECT_EQ(floatToStrF(1234.5678L, FloatFormat::General, 6, 0, br), QStringLiteral("1234,57"));
    EXPECT_EQ(floatToStrF(1234567.0L, FloatFormat::General, 4, 0, br), QStringLiteral("1,235E6"));
    EXPECT_EQ(floatToStrF(1234567.0L, FloatFormat::General, 4, 2, br), QStringLiteral("1,235E06"));
}
