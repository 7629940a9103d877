/*
 * Checks the readers that turn text into dates, times, whole numbers and decimals, and the writers
 * that go the other way. The readers are driven by tables of accepted and refused texts, and the
 * throwing form is compared with the non-throwing one. Date tests run under a fixture that fixes
 * the clock, because a missing or short year is completed from the current one. Brazilian settings
 * are passed explicitly in most places; the last test replaces the process-wide settings and has
 * to put them back.
 */
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include "rtl/clock.h"
#include "rtl/convert.h"
#include "rtl/errors.h"

using namespace qxs::rtl;

namespace {

QString q(const char16_t *s) {
    return QString::fromUtf16(s);
}

// The readers look at the current year; every test here runs on a fixed clock.
class ConvertTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so the fixed clock is installed before
    // the test body and removed after it. A test may lay another ScopedClock over it for a while.
    ScopedClock clock_{[] { return encodeDateTime(2025, 6, 15, 10, 0, 0, 0); }};
    FormatSettings br_ = brazilianFormatSettings();
};

}  // namespace

TEST_F(ConvertTest, DateReaderAcceptsShortFields) {
    // The number of year digits decides the path: one or two go through the century window, so 0
    // gives 2000 and 7 gives 2007, while 099 has three and stays year 99.
    const struct {
        const char16_t *text;
        int y, m, d;
    } cases[] = {
        {u"01/02/2024", 2024, 2, 1},
        {u"1/2/2024", 2024, 2, 1},
        {u"29/2/2024", 2024, 2, 29},
        {u"01/02/24", 2024, 2, 1},
        {u"1/2/0", 2000, 2, 1},
        {u"1/2/7", 2007, 2, 1},
        {u"15/06/70", 2070, 6, 15},  // within current year - 50 .. + 49
        {u"15/06/75", 1975, 6, 15},  // 2025 - 50 is the first year of the window
        {u"15/06/74", 2074, 6, 15},
        {u"15/06/80", 1980, 6, 15},
        {u"15/06/99", 1999, 6, 15},
        {u"15/06/0099", 99, 6, 15},  // three or four digits are taken as written
        {u"15/06/099", 99, 6, 15},
        {u"15/06/1", 2001, 6, 15},
        {u"5/6", 2025, 6, 5},        // no year: the current one
        {u"5/6/2024/", 2024, 6, 5},  // a closing separator is allowed
        {u" 5 / 6 / 2024 ", 2024, 6, 5},
        {u"31/12/9999", 9999, 12, 31},
        {u"1/1/0001", 1, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(q(c.text).toStdString());
        DateTime value = 0;
        ASSERT_TRUE(tryStrToDate(q(c.text), value, br_));
        // Dates without a time are whole numbers of days, which a double holds exactly, so plain
        // equality is enough.
        EXPECT_EQ(value, encodeDate(c.y, c.m, c.d));
        EXPECT_EQ(strToDate(q(c.text), br_), value);
    }
}

TEST_F(ConvertTest, DateReaderRefusesOtherTexts) {
    // Near misses of the accepted forms. A closing separator is allowed after the year but not
    // after the month ("5/6/"), blanks are skipped but a tab is not, a year has at most four
    // digits, and a time after the date is refused here although strToDateTime takes it.
    const char16_t *bad[] = {u"",         u"2024",       u"31/02/2024", u"1/13/2024",      u"0/1/2024",
                             u"1-2-2024", u"1/2/2024x",  u"1/2/20245",  u"1/2/2024 10:00", u"a/b/c",
                             u"1/2/0000", u"\t1/2/2024", u"1/2/-5",     u"+1/2/2024",      u"/1/2",
                             u"5/6/"};
    for (const char16_t *text : bad) {
        SCOPED_TRACE(q(text).toStdString());
        // The 7 is a marker: a failed read must leave the caller's variable as it was.
        DateTime value = 7;
        EXPECT_FALSE(tryStrToDate(q(text), value, br_));
        EXPECT_EQ(value, 7);
        EXPECT_THROW(strToDate(q(text), br_), EConvertError);
    }
    // The message quotes the refused text. It is compared through errorText because what() holds
    // UTF-8 and the sentence has accented letters.
    try {
        strToDate(QStringLiteral("31/02/2024"), br_);
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(errorText(e), QStringLiteral("'31/02/2024' não é uma data válida"));
    }
}

TEST_F(ConvertTest, TwoDigitYearWindowFollowsTheClock) {
    {
        // The window opens at 2090 - 50 = 2040, so 40 is its first year and 39 has to wait until
        // 2139. The inner clock ends with the block, which brings back the fixture's clock.
        ScopedClock later([] { return encodeDate(2090, 1, 1); });
        EXPECT_EQ(strToDate(QStringLiteral("1/1/40"), br_), encodeDate(2040, 1, 1));
        EXPECT_EQ(strToDate(QStringLiteral("1/1/39"), br_), encodeDate(2139, 1, 1));
        EXPECT_EQ(strToDate(QStringLiteral("1/1"), br_), encodeDate(2090, 1, 1));
    }
    {
        // Here the window opens at 1990 - 50 = 1940, so the same two texts land a century earlier
        // than under the later clock.
        ScopedClock earlier([] { return encodeDate(1990, 7, 1); });
        EXPECT_EQ(strToDate(QStringLiteral("1/1/40"), br_), encodeDate(1940, 1, 1));
        EXPECT_EQ(strToDate(QStringLiteral("1/1/39"), br_), encodeDate(2039, 1, 1));
    }
    // Runs on the fixture's 2025 again. With the usual window of 50 the year 99 reads as 1999; a
    // window of 0 makes it 2099.
    FormatSettings noWindow = br_;
    noWindow.twoDigitYearCenturyWindow = 0;  // the current century
    EXPECT_EQ(strToDate(QStringLiteral("1/1/99"), noWindow), encodeDate(2099, 1, 1));
}

TEST_F(ConvertTest, DateReaderFollowsTheOrderAndSeparatorOfTheSettings) {
    // The order of the fields comes from the order of the letters in shortDateFormat, whatever
    // their case: with "M/d/yyyy" the text 2/1/2024 is the first of February.
    FormatSettings us = br_;
    us.shortDateFormat = QStringLiteral("M/d/yyyy");
    EXPECT_EQ(strToDate(QStringLiteral("2/1/2024"), us), encodeDate(2024, 2, 1));
    EXPECT_EQ(strToDate(QStringLiteral("12/31"), us), encodeDate(2025, 12, 31));
    // With the year first in the pattern, two fields still mean month and day, and the year comes
    // from the clock. The separator must be the one in the settings, so slashes are refused.
    FormatSettings iso = br_;
    iso.shortDateFormat = QStringLiteral("yyyy-mm-dd");
    iso.dateSeparator = QLatin1Char('-');
    EXPECT_EQ(strToDate(QStringLiteral("2024-2-1"), iso), encodeDate(2024, 2, 1));
    EXPECT_EQ(strToDate(QStringLiteral("24-2-1"), iso), encodeDate(2024, 2, 1));
    EXPECT_EQ(strToDate(QStringLiteral("2-1"), iso), encodeDate(2025, 2, 1));  // month and day
    EXPECT_THROW(strToDate(QStringLiteral("2024/2/1"), iso), EConvertError);
}

TEST_F(ConvertTest, TimeReader) {
    // With a marker the hour is on the twelve-hour dial: 12:30 am is 0:30, 12:30 PM stays 12:30
    // and 1:00 PM becomes 13:00. The marker may stand before or after the time, in either case.
    const struct {
        const char16_t *text;
        int h, n, s, z;
    } cases[] = {
        {u"10", 10, 0, 0, 0},
        {u"10:5", 10, 5, 0, 0},
        {u"10:05:07", 10, 5, 7, 0},
        {u"10:05:07,123", 10, 5, 7, 123},
        {u"1:00 PM", 13, 0, 0, 0},
        {u"PM 1:00", 13, 0, 0, 0},
        {u"12:30 am", 0, 30, 0, 0},
        {u"12:30 PM", 12, 30, 0, 0},
        {u" 23 : 59 : 59 ", 23, 59, 59, 0},
        {u"0:0:0", 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(q(c.text).toStdString());
        // Starts at -1 so that the zero expected for "0:0:0" shows that the reader really wrote
        // the result.
        DateTime value = -1;
        ASSERT_TRUE(tryStrToTime(q(c.text), value, br_));
        EXPECT_EQ(value, encodeTime(c.h, c.n, c.s, c.z));
    }
    // A marker limits the hour to 1..12, which rules out both 13:00 PM and 0:30 AM. Milliseconds
    // follow the decimal separator of the settings, a comma here, so "10:30:00.5" fails.
    const char16_t *bad[] = {u"",        u"24:00", u"10:60", u"10:00:60",   u"13:00 PM",
                             u"0:30 AM", u"10:",   u"10h30", u"10:30:00.5", u"10:30 XM"};
    for (const char16_t *text : bad) {
        DateTime value = 0;
        EXPECT_FALSE(tryStrToTime(q(text), value, br_)) << q(text).toStdString();
        EXPECT_THROW(strToTime(q(text), br_), EConvertError);
    }
}

TEST_F(ConvertTest, DateTimeReader) {
    EXPECT_DOUBLE_EQ(strToDateTime(QStringLiteral("01/02/2024 10:30"), br_),
                     encodeDateTime(2024, 2, 1, 10, 30, 0, 0));
    EXPECT_DOUBLE_EQ(strToDateTime(QStringLiteral("1/2/24  10:30:15"), br_),
                     encodeDateTime(2024, 2, 1, 10, 30, 15, 0));
    // Either part may be missing: a date alone is midnight of that day, and a time alone is a bare
    // fraction on day zero.
    EXPECT_EQ(strToDateTime(QStringLiteral("01/02/2024"), br_), encodeDate(2024, 2, 1));
    EXPECT_DOUBLE_EQ(strToDateTime(QStringLiteral("10:30"), br_), encodeTime(10, 30, 0, 0));
    // The day is -1 and the time is taken away from it, not added: -1 - 0.25 = -1.25. Adding would
    // give -0.75, which decodes to another day.
    EXPECT_DOUBLE_EQ(strToDateTime(QStringLiteral("29/12/1899 06:00"), br_), -1.25);
    for (const QString &bad : {QStringLiteral("01/02/2024x10:30"), QStringLiteral("01/02/2024 25:00"),
                               QStringLiteral("01/02/2024 10:30 x"), QStringLiteral("x")}) {
        DateTime value = 0;
        EXPECT_FALSE(tryStrToDateTime(bad, value, br_)) << bad.toStdString();
        EXPECT_THROW(strToDateTime(bad, br_), EConvertError);
    }
}

TEST(WholeNumberReaderTest, AcceptsBlanksSignDigitsAndHexPrefixes) {
    // Decimal text must fit the signed range, but hexadecimal digits may fill all 32 bits and are
    // taken as two's complement, so $FFFFFFFF is -1 while 2147483648 is refused. The lowest value
    // is written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
    const struct {
        const char16_t *text;
        int expected;
    } cases[] = {
        {u"0", 0},
        {u"12", 12},
        {u"  12", 12},
        {u"+5", 5},
        {u"-5", -5},
        {u"007", 7},
        {u"$FF", 255},
        {u"$ff", 255},
        {u"0x1f", 31},
        {u"0X1F", 31},
        {u"-$10", -16},
        {u"2147483647", 2147483647},
        {u"-2147483648", -2147483647 - 1},
        {u"$7FFFFFFF", 2147483647},
        {u"$FFFFFFFF", -1},
        {u"0x80000000", -2147483647 - 1},
    };
    for (const auto &c : cases) {
        int value = 0;
        EXPECT_TRUE(tryStrToInt(q(c.text), value)) << q(c.text).toStdString();
        EXPECT_EQ(value, c.expected) << q(c.text).toStdString();
        EXPECT_EQ(strToInt(q(c.text)), c.expected);
    }
    // Blanks are accepted before the number only, not after it or between sign and digits.
    // "$100000000" needs 33 bits, and the full-width digit one is not taken as a digit although
    // Unicode classes it as such.
    const char16_t *bad[] = {u"",    u" ",   u"12 ", u"1.0",        u"1,0",         u"0x",
                             u"$",   u"-",   u"+-1", u"2147483648", u"-2147483649", u"$100000000",
                             u"1e3", u"\t1", u"１",  u"0xG",        u"- 1"};
    for (const char16_t *text : bad) {
        // The marker 99 must survive the failure, and the Def form must give its fallback for
        // exactly the texts that make the others fail.
        int value = 99;
        EXPECT_FALSE(tryStrToInt(q(text), value)) << q(text).toStdString();
        EXPECT_EQ(value, 99);
        EXPECT_THROW(strToInt(q(text)), EConvertError);
        EXPECT_EQ(strToIntDef(q(text), -3), -3);
    }
}

TEST(WholeNumberReaderTest, SixtyFourBits) {
    EXPECT_EQ(strToInt64(QStringLiteral("9223372036854775807")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(strToInt64(QStringLiteral("-9223372036854775808")), std::numeric_limits<qint64>::min());
    // One more than the largest 32-bit value, which strToInt refuses.
    EXPECT_EQ(strToInt64(QStringLiteral("2147483648")), 2147483648LL);
    EXPECT_EQ(strToInt64(QStringLiteral("$FFFFFFFFFFFFFFFF")), -1);
    // One past the largest 64-bit value must raise an error instead of wrapping to a negative
    // number.
    EXPECT_THROW(strToInt64(QStringLiteral("9223372036854775808")), EConvertError);
    EXPECT_EQ(strToInt64Def(QStringLiteral("x"), 4), 4);
    try {
        strToInt(QStringLiteral("abc"));
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(errorText(e), QStringLiteral("'abc' não é um valor inteiro válido"));
    }
}

TEST(DecimalReaderTest, UsesTheDecimalSeparatorOfTheSettings) {
    const FormatSettings br = brazilianFormatSettings();
    // Unlike the whole-number reader, this one accepts blanks at both ends. Digits may be missing
    // on one side of the separator, but not on both.
    const struct {
        const char16_t *text;
        double expected;
    } cases[] = {
        {u"1,5", 1.5},
        {u" -1,5E3 ", -1500},
        {u",5", 0.5},
        {u"5,", 5},
        {u"+2", 2},
        {u"1e-2", 0.01},
        {u"1E+2", 100},
        {u"0", 0},
        {u"123456789012345678", 123456789012345678.0},
        {u"0,1", 0.1},
    };
    for (const auto &c : cases) {
        double value = -1;
        EXPECT_TRUE(tryStrToFloat(q(c.text), value, br)) << q(c.text).toStdString();
        EXPECT_EQ(value, c.expected) << q(c.text).toStdString();
    }
    // Grouping marks are not skipped, so "1.000,5" fails even though the point is the thousand
    // separator. A value too large for a double, such as 1e999, is an error and not infinity.
    const char16_t *bad[] = {u"",    u"1.5", u"1.000,5", u",",   u"1E",  u"E5",  u"1,5,0",
                             u"--1", u"1 5", u"1e999",   u"inf", u"nan", u"R$ 1"};
    for (const char16_t *text : bad) {
        double value = 9;
        EXPECT_FALSE(tryStrToFloat(q(text), value, br)) << q(text).toStdString();
        EXPECT_EQ(value, 9);
        EXPECT_THROW(strToFloat(q(text), br), EConvertError);
    }
    FormatSettings point = br;
    point.decimalSeparator = QLatin1Char('.');
    EXPECT_EQ(strToFloat(QStringLiteral("1.5"), point), 1.5);
    EXPECT_THROW(strToFloat(QStringLiteral("1,5"), point), EConvertError);
    // The extended reader keeps the precision of the long double.
    long double wide = 0;
    // Where long double is wider than double, 0.1 read through a double and then widened would
    // differ from 0.1L, so this comparison catches a detour through the narrower type.
    ASSERT_TRUE(tryStrToFloat(QStringLiteral("0,1"), wide, br));
    EXPECT_EQ(wide, 0.1L);
}

TEST_F(ConvertTest, Writers) {
    EXPECT_EQ(intToStr(-1234567890123LL), QStringLiteral("-1234567890123"));
    const DateTime value = encodeDateTime(2024, 2, 1, 9, 5, 7, 0);
    EXPECT_EQ(dateToStr(value, br_), QStringLiteral("01/02/2024"));
    EXPECT_EQ(timeToStr(value, br_), QStringLiteral("09:05:07"));
    EXPECT_EQ(dateTimeToStr(value, br_), QStringLiteral("01/02/2024 09:05:07"));
    // A value with no time of day is written as the date alone.
    EXPECT_EQ(dateTimeToStr(encodeDate(2024, 2, 1), br_), QStringLiteral("01/02/2024"));
    // What the writers produce, the readers read back.
    EXPECT_EQ(strToDateTime(dateTimeToStr(value, br_), br_), value);
}

TEST(FormatSettingsTest, BrazilianByDefaultAndReplaceable) {
    // Relies on the process's settings still being the defaults, so a test that changes them must
    // restore them before it ends.
    const FormatSettings &s = formatSettings();
    EXPECT_EQ(s.dateSeparator, QLatin1Char('/'));
    EXPECT_EQ(s.timeSeparator, QLatin1Char(':'));
    EXPECT_EQ(s.shortDateFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(s.longTimeFormat, QStringLiteral("hh:nn:ss"));
    EXPECT_EQ(s.decimalSeparator, QLatin1Char(','));
    EXPECT_EQ(s.thousandSeparator, QLatin1Char('.'));
    EXPECT_EQ(s.longMonthNames.size(), 12);
    // The lists count from 0, so index 2 is March, and index 0 of the day names is Sunday.
    EXPECT_EQ(s.longMonthNames.at(2), QStringLiteral("março"));
    EXPECT_EQ(s.shortDayNames.size(), 7);
    EXPECT_EQ(s.longDayNames.at(0), QStringLiteral("domingo"));

    FormatSettings point = brazilianFormatSettings();
    point.decimalSeparator = QLatin1Char('.');
    setFormatSettings(point);
    EXPECT_EQ(strToFloat(QStringLiteral("2.5")), 2.5);  // the readers use the process's settings by default
    // The settings are shared by the whole process; left with a point, they would change the
    // result of later tests that rely on the defaults.
    setFormatSettings(brazilianFormatSettings());
    EXPECT_EQ(strToFloat(QStringLiteral("2,5")), 2.5);
}
