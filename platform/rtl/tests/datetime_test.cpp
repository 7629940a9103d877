/*
 * Checks the numeric date-time type: its day count and fraction, the limits of the calendar, and
 * the conversion to and from QDateTime. Most tests encode known dates or decode known numbers and
 * compare both sides, with special care for negative values, where day and time do not simply add
 * up. The last two tests replace the process's clock source and must give it back, because later
 * reads of the current time depend on it.
 */
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <limits>

#include "rtl/clock.h"
#include "rtl/datetime.h"
#include "rtl/errors.h"

using namespace qxs::rtl;

TEST(DateTimeTest, EncodesAndDecodesDaysSince18991230) {
    // 1900 is not a leap year, so 1 March is 2 + 31 + 28 = 61. 1600 is divisible by 400 and does
    // have a 29 February. The rows for years 1 and 9999 are the two ends of the range.
    const struct {
        int y, m, d;
        double serial;
    } cases[] = {
        {1899, 12, 30, 0},      {1899, 12, 31, 1},   {1900, 1, 1, 2},         {1900, 3, 1, 61},
        {1899, 12, 29, -1},     {2000, 1, 1, 36526}, {2000, 2, 29, 36585},    {2024, 2, 29, 45351},
        {2025, 1, 1, 45658},    {1, 1, 1, -693593},  {9999, 12, 31, 2958465}, {1600, 2, 29, -109512},
        {1800, 12, 31, -36158},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1-%2-%3").arg(c.y).arg(c.m).arg(c.d).toStdString());
        EXPECT_EQ(encodeDate(c.y, c.m, c.d), c.serial);
        int y = 0, m = 0, d = 0;
        decodeDate(c.serial, y, m, d);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
    }
}

TEST(DateTimeTest, InvalidDatesAndTimesRaiseConversionErrors) {
    const int badDates[][3] = {{2023, 2, 29}, {1900, 2, 29}, {2024, 13, 1}, {2024, 0, 1},
                               {2024, 4, 31}, {0, 1, 1},     {10000, 1, 1}, {2024, 1, 0}};
    for (const auto &b : badDates) {
        // The marker 123 shows that a refused date leaves the output alone.
        DateTime out = 123;
        EXPECT_FALSE(tryEncodeDate(b[0], b[1], b[2], out));
        EXPECT_EQ(out, 123);
        EXPECT_THROW(encodeDate(b[0], b[1], b[2]), EConvertError);
    }
    const int badTimes[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
    for (const auto &b : badTimes) {
        DateTime out = 0;
        EXPECT_FALSE(tryEncodeTime(b[0], b[1], b[2], b[3], out));
        EXPECT_THROW(encodeTime(b[0], b[1], b[2], b[3]), EConvertError);
    }
}

TEST(DateTimeTest, TimeIsTheFractionWithMilliseconds) {
    EXPECT_EQ(encodeTime(12, 0, 0, 0), 0.5);
    EXPECT_EQ(encodeTime(6, 0, 0, 0), 0.25);
    EXPECT_DOUBLE_EQ(encodeTime(23, 59, 59, 999), 86399999.0 / 86400000.0);
    // Adding a day number such as 45351 costs the fraction some of its low bits; rounding to whole
    // milliseconds is what still brings back 08:05:09.007 exactly.
    const struct {
        double value;
        int h, n, s, z;
    } cases[] = {
        {0.5, 12, 0, 0, 0},
        {encodeTime(13, 45, 30, 250), 13, 45, 30, 250},
        {45351 + encodeTime(8, 5, 9, 7), 8, 5, 9, 7},
        {1.0 / 86400000.0 * 0.6, 0, 0, 0, 1},  // rounded to the nearest millisecond
        {1.0 / 86400000.0 * 0.4, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        int h, n, s, z;
        decodeTime(c.value, h, n, s, z);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(n, c.n);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(z, c.z) << c.value;
    }
}

TEST(DateTimeTest, TimeThatRoundsToAFullDayMovesToTheNextDay) {
    const DateTime almost = 45351 + 0.9999999999;  // about 9 microseconds before midnight
    int y, m, d, h, n, s, z;
    // The time rounds to 86400000 ms, a full day. Date and time must both follow that rounding: 29
    // February with 00:00 would be almost a day too early.
    decodeDateTime(almost, y, m, d, h, n, s, z);
    EXPECT_EQ(QDate(y, m, d), QDate(2024, 3, 1));
    EXPECT_EQ(QTime(h, n, s, z), QTime(0, 0, 0, 0));
}

TEST(DateTimeTest, NegativeValuesTruncateTheDayAndTakeTheAbsoluteFraction) {
    // -1.25 is 1899-12-29 06:00, not 1899-12-28 18:00.
    EXPECT_EQ(encodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
    // The day is -1 and 18:00 is 0.75, so the result is -1 - 0.75. A later hour on a negative day
    // therefore gives a smaller number.
    EXPECT_EQ(encodeDateTime(1899, 12, 29, 18, 0, 0, 0), -1.75);
    EXPECT_EQ(encodeDateTime(1899, 12, 30, 6, 0, 0, 0), 0.25);
    // -0.5 truncates to day 0 and its absolute fraction is noon, so it names the same moment as
    // 0.5.
    const struct {
        double value;
        int y, m, d, h;
    } cases[] = {
        {-1.25, 1899, 12, 29, 6},
        {-1.75, 1899, 12, 29, 18},
        {-0.5, 1899, 12, 30, 12},
        {-2.0, 1899, 12, 28, 0},
    };
    for (const auto &c : cases) {
        int y, m, d, h, n, s, z;
        decodeDateTime(c.value, y, m, d, h, n, s, z);
        EXPECT_EQ(QDate(y, m, d), QDate(c.y, c.m, c.d)) << c.value;
        EXPECT_EQ(h, c.h) << c.value;
    }
    EXPECT_EQ(dateOf(-1.25), -1.0);
    EXPECT_EQ(timeOf(-1.25), 0.25);
    EXPECT_EQ(timeOf(45351.75), 0.75);
}

TEST(DateTimeTest, ValuesOutsideTheCalendarRaiseConversionErrors) {
    int y, m, d, h, n, s, z;
    // The first two values lie one day outside each end of the calendar. The huge ones, NaN and
    // infinity have no day number at all and must be refused before any conversion to an integer.
    for (const double bad : {-693594.0, 2958466.0, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(decodeDate(bad, y, m, d), EConvertError) << bad;
        EXPECT_THROW(decodeTime(bad, h, n, s, z), EConvertError) << bad;
        EXPECT_THROW(dayOfWeek(bad), EConvertError) << bad;
    }
    // Smaller than the first day's number, yet valid: it truncates to -693593, and the fraction
    // 0.75 is 18:00.
    decodeDateTime(-693593.75, y, m, d, h, n, s, z);  // the first day of year 1, 18:00
    EXPECT_EQ(QDate(y, m, d), QDate(1, 1, 1));
    EXPECT_EQ(h, 18);
    // 0.999 of a day is about 23:58:34, too early to round up into year 10000.
    decodeDate(2958465.999, y, m, d);
    EXPECT_EQ(QDate(y, m, d), QDate(9999, 12, 31));
}

TEST(DateTimeTest, CalendarHelpers) {
    EXPECT_TRUE(isLeapYear(2000));
    EXPECT_TRUE(isLeapYear(2024));
    EXPECT_FALSE(isLeapYear(1900));
    EXPECT_FALSE(isLeapYear(2023));
    EXPECT_EQ(daysInMonth(2024, 2), 29);
    EXPECT_EQ(daysInMonth(2023, 2), 28);
    EXPECT_EQ(daysInMonth(2023, 4), 30);
    // A month that does not exist gives 0 and raises no error, so callers have to test for it.
    EXPECT_EQ(daysInMonth(2023, 13), 0);
    EXPECT_EQ(dayOfWeek(0), 7);                       // 1899-12-30 was a Saturday
    EXPECT_EQ(dayOfWeek(encodeDate(2024, 3, 3)), 1);  // Sunday
    EXPECT_EQ(dayOfWeek(encodeDate(2024, 3, 4) + 0.9), 2);
    // Truncation toward zero gives day -1; rounding down would give -2, a Thursday.
    EXPECT_EQ(dayOfWeek(-1.5), 6);                 // 1899-12-29, Friday
    EXPECT_EQ(dayOfWeek(encodeDate(1, 1, 1)), 2);  // Monday in the proleptic calendar
}

TEST(DateTimeTest, ConvertsToAndFromQDateTimeOnTheWallClock) {
    const QDateTime wall(QDate(2024, 2, 29), QTime(23, 59, 58, 123), Qt::LocalTime);
    const DateTime value = fromQDateTime(wall);
    EXPECT_DOUBLE_EQ(value, 45351 + encodeTime(23, 59, 58, 123));
    // The way back can be compared exactly, since decoding rounds to the millisecond, the
    // resolution of QDateTime.
    EXPECT_EQ(toQDateTime(value), wall);
    EXPECT_THROW(fromQDateTime(QDateTime()), EConvertError);
}

TEST(ClockTest, ScopedClockReplacesAndRestoresTheSource) {
    const DateTime fixed = encodeDateTime(2025, 6, 15, 14, 30, 0, 0);
    {
        // The lambda refers to a local variable, which is fine because that variable outlives the
        // clock.
        ScopedClock clock([&] { return fixed; });
        EXPECT_EQ(now(), fixed);
        EXPECT_EQ(date(), encodeDate(2025, 6, 15));
        // The qualified name keeps it apart from the C library's time(). The fraction is cut from
        // a number above 45000 and has lost low bits, hence the tolerant comparison.
        EXPECT_DOUBLE_EQ(qxs::rtl::time(), encodeTime(14, 30, 0, 0));
        {
            // Scopes nest: the end of the inner one must bring back the outer clock, not the
            // system clock.
            ScopedClock inner([] { return 1.0; });
            EXPECT_EQ(now(), 1.0);
        }
        EXPECT_EQ(now(), fixed);
    }
    // Back on the system clock: within a day of what Qt reads.
    const DateTime system = fromQDateTime(QDateTime::currentDateTime());
    EXPECT_NEAR(now(), system, 1.0);
}

TEST(ClockTest, SetClockAndResetClock) {
    setClock([] { return 100.5; });
    EXPECT_EQ(now(), 100.5);
    EXPECT_EQ(date(), 100.0);
    // setClock has no scope to undo it, so without this call later tests would keep reading 100.5.
    resetClock();
    EXPECT_NEAR(now(), fromQDateTime(QDateTime::currentDateTime()), 1.0);
}
