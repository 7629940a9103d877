/*
 * Fixes how round, trunc and roundTo turn a long double into a whole or shortened number, and how
 * that differs from the text writers. The numeric functions send exact halves to the even
 * neighbour, while formatFloat sends them away from zero. A value shown on screen can therefore
 * differ from the same value rounded in a calculation.
 */
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include "rtl/errors.h"
#include "rtl/float_format.h"
#include "rtl/rounding.h"

using namespace qxs::rtl;

// Calls are written qxs::rtl::round because the C library may also declare a global round, which
// would make the plain name ambiguous.
TEST(RoundingTest, RoundTakesHalvesToEven) {
    const struct {
        long double value;
        qint64 expected;
    } cases[] = {
        {0.5L, 0},
        {1.5L, 2},
        {2.5L, 2},
        {3.5L, 4},
        {-0.5L, 0},
        {-1.5L, -2},
        {-2.5L, -2},
        {2.4999L, 2},
        {2.5001L, 3},
        {-2.6L, -3},
        {1e15L + 0.5L, 1000000000000000},
        {0.0L, 0},
        {-0.0L, 0},
    };
    for (const auto &c : cases) EXPECT_EQ(qxs::rtl::round(c.value), c.expected) << double(c.value);
}

TEST(RoundingTest, TruncGoesTowardZero) {
    EXPECT_EQ(qxs::rtl::trunc(2.9L), 2);
    EXPECT_EQ(qxs::rtl::trunc(-2.9L), -2);
    // 9.2e18 lies just under the qint64 limit of about 9.22e18, so it must still convert.
    EXPECT_EQ(qxs::rtl::trunc(9.2e18L), 9200000000000000000LL);
}

// Values past either end of qint64 raise an error instead of wrapping, and so do NaN and infinity,
// which have no integer value.
TEST(RoundingTest, OutOfRangeRaisesInvalidCast) {
    EXPECT_THROW(qxs::rtl::round(1e19L), EInvalidCast);
    EXPECT_THROW(qxs::rtl::trunc(-1e19L), EInvalidCast);
    EXPECT_THROW(qxs::rtl::round(std::numeric_limits<long double>::quiet_NaN()), EInvalidCast);
    EXPECT_THROW(qxs::rtl::round(std::numeric_limits<long double>::infinity()), EInvalidCast);
}

TEST(RoundingTest, RoundToUsesHalvesToEven) {
    EXPECT_EQ(roundTo(1234.5L, 0), 1234.0L);
    EXPECT_EQ(roundTo(1250.0L, 2), 1200.0L);
    EXPECT_EQ(roundTo(1350.0L, 2), 1400.0L);
    // The result is narrowed to double because 0.12 has no exact binary form, and its long double
    // value would not equal the double literal.
    EXPECT_EQ(double(roundTo(0.125L, -2)), 0.12);
    EXPECT_EQ(double(roundTo(0.375L, -2)), 0.38);
}

TEST(RoundingTest, WritersRoundHalvesAwayUnlikeRound) {
    FormatSettings s = brazilianFormatSettings();
    // Exact halves: Round goes to even, the writers go away from zero.
    EXPECT_EQ(qxs::rtl::round(2.5L), 2);
    EXPECT_EQ(formatFloat(QStringLiteral("0"), 2.5L, s), QStringLiteral("3"));
    EXPECT_EQ(formatFloat(QStringLiteral("0"), -2.5L, s), QStringLiteral("-3"));
    EXPECT_EQ(formatFloat(QStringLiteral("0.0"), 0.25L, s), QStringLiteral("0,3"));
    EXPECT_EQ(double(roundTo(0.25L, -1)), 0.2);
    EXPECT_EQ(formatFloat(QStringLiteral("0.00"), 0.125L, s), QStringLiteral("0,13"));
    EXPECT_EQ(double(roundTo(0.125L, -2)), 0.12);
}
