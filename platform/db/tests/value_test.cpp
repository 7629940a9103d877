/*
 * Checks the exact text and arithmetic of Decimal, the way Timestamp turns into Qt's type and into
 * a day number and back, and which conversions Value makes or refuses. A Decimal is written as
 * units and scale, so {150, 2} is 1.50. The tests share no state, and those with many cases loop
 * over a table and print the case's text or name when one fails.
 */
#include "db/value.h"
#include "db/error.h"

#include <gtest/gtest.h>

using namespace qxs::db;

TEST(DecimalTest, WritesAndReadsExactText) {
    struct Case {
        const char *text;
        Decimal decimal;
    };
    // The sign lies in the units, so -0.05 is {-5, 2}, and zero keeps its scale: "0.000" is {0,
    // 3}. Each case is checked in both directions.
    const Case cases[] = {{"1.00", {100, 2}},   {"-0.05", {-5, 2}},
                          {"12", {12, 0}},      {"0.000", {0, 3}},
                          {"-12.5", {-125, 1}}, {"999999999999999.99", {99999999999999999, 2}}};
    for (const Case &c : cases) {
        EXPECT_EQ(c.decimal.toString(), c.text);
        EXPECT_EQ(Decimal::fromString(c.text), c.decimal) << c.text;
    }
    // The lowest qint64 has no positive counterpart, so writing it by negating first would
    // overflow.
    EXPECT_EQ(Decimal({std::numeric_limits<qint64>::min(), 0}).toString(), "-9223372036854775808");
}

TEST(DecimalTest, RejectsWhatIsNotAPlainNumber) {
    // The last text has nineteen digits but would still fit a qint64, so it is not overflow that
    // refuses it.
    for (const char *text : {"", "-", ".", "1e5", "1,5", "1.2.3", "12a", "1234567890123456789"})
        EXPECT_FALSE(Decimal::fromString(text)) << text;
    // Leading zeros are dropped, while zeros at the end of the fraction count in the scale.
    EXPECT_EQ(Decimal::fromString("007.50"), (Decimal{750, 2}));
}

TEST(DecimalTest, ExactSumsProductsAndRounding) {
    struct Case {
        Decimal result, expected;
        const char *name;
    };
    const Decimal d8735{8735, 2}, d15{15, 1};
    // A product multiplies the units and adds the scales: 8735 x 15 = 131025 with scale 2 + 1 = 3.
    // Rounding that to scale 2 drops a final 5, which takes 13102 up to 13103.
    const Case cases[] = {
        {d8735 * d15, {131025, 3}, "87.35 x 1.5 keeps every digit"},
        {(d8735 * d15).rounded(2), {13103, 2}, "131.025 rounds half away from zero to 131.03"},
        {Decimal{-131025, 3}.rounded(2), {-13103, 2}, "a negative half goes away from zero too"},
        {Decimal{131024, 3}.rounded(2), {13102, 2}, "below the half goes down"},
        {Decimal{5, 0}.rounded(2), {500, 2}, "more digits pad with zeros"},
        {Decimal{1250, 2} + Decimal{1, 0}, {1350, 2}, "a sum takes the larger scale"},
        {Decimal{1100, 2} - Decimal{1150, 2}, {-50, 2}, "a difference may go below zero"},
        {Decimal{1250, 2} * Decimal{2, 0}, {2500, 2}, "12.50 x 2"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
}

TEST(DecimalTest, AnOverflowIsAnErrorNeverAWrap) {
    // This is 2^62, so doubling it gives 2^63, just one more than the largest qint64.
    const Decimal big{std::numeric_limits<qint64>::max() / 2 + 1, 0};
    EXPECT_THROW(big + big, DbError);
    // The first difference is -2^63, which still fits; the second goes below the range.
    EXPECT_THROW(Decimal({-big.units, 0}) - big - big, DbError);
    EXPECT_THROW(big * Decimal({3, 0}), DbError);
    // Going to a larger scale multiplies the units by ten, so padding with zeros can overflow as
    // well.
    EXPECT_THROW(Decimal({std::numeric_limits<qint64>::max() / 10 + 1, 0}).rounded(1), DbError);
    EXPECT_EQ((Decimal{std::numeric_limits<qint64>::max(), 2}).rounded(0).units,
              std::numeric_limits<qint64>::max() / 100);  // .07 goes down
}

TEST(TimestampTest, KeepsTenthsOfMillisecondsInText) {
    const Timestamp t{QDate(2024, 3, 5), TimeOfDay::fromHms(23, 59, 58, 9999)};
    EXPECT_EQ(t.toString(), "2024-03-05 23:59:58.9999");
    // QTime holds whole milliseconds, so 999.9 is cut to 999 and not rounded into the next second.
    EXPECT_EQ(t.toQDateTime(), QDateTime(QDate(2024, 3, 5), QTime(23, 59, 58, 999)));
}

TEST(TimestampTest, ConvertsToThePlatformDateTimeNumber) {
    EXPECT_DOUBLE_EQ((Timestamp{QDate(1899, 12, 30), TimeOfDay::fromHms(12, 0, 0)}).toDateTime(), 0.5);
    // Before the epoch the whole part counts toward zero and the time stays a positive fraction.
    EXPECT_DOUBLE_EQ((Timestamp{QDate(1899, 12, 29), TimeOfDay::fromHms(6, 0, 0)}).toDateTime(), -1.25);
    // The whole part -1 names the day before 1899-12-30 and .25 is six hours into it, so the
    // number is -1.25 and not -0.75.
    EXPECT_EQ(Timestamp::fromDateTime(-1.25), (Timestamp{QDate(1899, 12, 29), TimeOfDay::fromHms(6, 0, 0)}));
    const Timestamp t{QDate(2024, 2, 29), TimeOfDay::fromHms(13, 14, 15, 1234)};
    // Near day 45000 a double steps by less than a microsecond, so rounding to tenths of a
    // millisecond gives back the exact time.
    EXPECT_EQ(Timestamp::fromDateTime(t.toDateTime()), t);
    // A hair below midnight rounds to the next day, never to a time of 24:00.
    EXPECT_EQ(Timestamp::fromDateTime(45000.99999999999),
              (Timestamp{QDate(1899, 12, 30).addDays(45001), {}}));
}

TEST(ValueTest, ConvertsBetweenTypes) {
    EXPECT_EQ(Value("42").toInt(), 42);
    EXPECT_EQ(Value("1.50").toDecimal(), (Decimal{150, 2}));
    // A double gives the decimals it holds (at most six), so that large amounts fit in 18 digits.
    EXPECT_EQ(Value(2.5).toDecimal(), (Decimal{25, 1}));
    EXPECT_EQ(Value(0.1234567).toDecimal(), (Decimal{123457, 6}));
    // Six fixed decimals would need nineteen digits here, so zeros at the end of the fraction must
    // not be kept.
    EXPECT_EQ(Value(5e12).toDecimal(), (Decimal{5000000000000, 0}));
    EXPECT_EQ(Value(9999999999999.5).toDecimal(), (Decimal{99999999999995, 1}));
    EXPECT_EQ(Value(-3.0).toDecimal(), (Decimal{-3, 0}));
    EXPECT_EQ(Value(Decimal{150, 2}).toString(), "1.50");
    EXPECT_EQ(Value(2.5).toString(), "2.5");
    EXPECT_EQ(Value(qint64(7)).toDouble(), 7.0);
    EXPECT_EQ(Value().toString(), "");
    EXPECT_TRUE(Value(nullptr).isNull());
    EXPECT_EQ(Value(QDate(2024, 1, 2)).toTimestamp(), (Timestamp{QDate(2024, 1, 2), {}}));
    EXPECT_EQ(Value("ação").toBytes(), QByteArray("ação"));
    // Text that is no number, and types with no meaning in each other, throw instead of giving a
    // zero or an empty date.
    EXPECT_THROW(Value("abc").toInt(), DbError);
    EXPECT_THROW(Value(QDate(2024, 1, 2)).toInt(), DbError);
    EXPECT_THROW(Value(qint64(1)).toDate(), DbError);
}
