/*
 * Checks that dates, times, decimals, nulls and large numbers keep their exact value when written
 * as text or CBOR and read back. The date tests turn day numbers into text and back, the type
 * tests pair values with a declared ParamType, and the last test sends a row through a whole
 * frame. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <QCborArray>
#include <QCborMap>
#include <cmath>
#include <limits>

#include "rpc/frame.h"
#include "rpc/values.h"

using namespace qxs::rpc;

TEST(RpcValues, DateTimeTextKeepsTenthsOfAMillisecond) {
    struct Case {
        double value;
        const char *text;
    };
    // One tick is a tenth of a millisecond, 864,000,000 to a day. The fourth case shows it:
    // 10:20:34.5678 is 37,234.5678 seconds, so 372,345,678 ticks are added to day 46008.
    const double tick = 1.0 / kTimeTicksPerDay;
    const Case cases[] = {
        {0.0, "1899-12-30T00:00:00.0000"},
        {1.5, "1899-12-31T12:00:00.0000"},
        {-1.25, "1899-12-29T06:00:00.0000"},  // negative: days back, the fraction's magnitude is the time
        {46008.0 + 372'345'678 * tick, "2025-12-17T10:20:34.5678"},
        {2958465.0 + (kTimeTicksPerDay - 1) * tick, "9999-12-31T23:59:59.9999"},
        {-693593.0, "0001-01-01T00:00:00.0000"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(dateTimeText(c.value), QString::fromLatin1(c.text)) << c.text;
        const auto back = dateTimeFromText(QString::fromLatin1(c.text));
        // Ends the test on an empty result, because the next check dereferences it.
        ASSERT_TRUE(back.has_value()) << c.text;
        // Compares texts and not doubles: a day plus a fraction may differ in its last bits and
        // still name the same tick.
        EXPECT_EQ(dateTimeText(*back), QString::fromLatin1(c.text)) << "round trip of " << c.text;
    }
}

TEST(RpcValues, EveryTickOfADayRoundTripsThroughText) {
    // A where-all update finds its row only if the stored fraction comes back exactly.
    const double day = 46008.0;
    // Samples 87 ticks spread over the day; the uneven step changes the low digits from one sample
    // to the next, so the fraction of the second varies too.
    for (qint64 ticks = 0; ticks < kTimeTicksPerDay; ticks += 9'999'991) {
        const double value = day + double(ticks) / kTimeTicksPerDay;
        const QString text = dateTimeText(value);
        const auto back = dateTimeFromText(text);
        ASSERT_TRUE(back.has_value());
        // Subtracting the day leaves noise far below one tick, so the difference is rounded to
        // whole ticks before it is compared.
        EXPECT_EQ(std::llround((*back - day) * kTimeTicksPerDay), ticks) << text.toStdString();
    }
}

TEST(RpcValues, RoundingUpToMidnightMovesTheDay) {
    EXPECT_EQ(dateTimeText(1.0 - 1e-12), QStringLiteral("1899-12-31T00:00:00.0000"));
    // The value is -1.999999999999: day -1 with a time just short of midnight. Rounding carries it
    // to -2.0, so the date moves back to the 28th and not on to the 30th.
    EXPECT_EQ(dateTimeText(-1.0 - (1.0 - 1e-12)), QStringLiteral("1899-12-28T00:00:00.0000"));
}

TEST(RpcValues, DateAndTimeForms) {
    EXPECT_EQ(dateText(46008.75), QStringLiteral("2025-12-17"));
    EXPECT_EQ(timeText(46008.75), QStringLiteral("18:00:00.0000"));
    EXPECT_EQ(dateFromText(u"2025-12-17"), 46008.0);
    EXPECT_EQ(timeFromText(u"18:00:00"), 0.75);
    EXPECT_EQ(timeFromText(u"18:00:00.5"), 0.75 + 0.5 / 86400);
    // Neither value has a date: one is not a number, the other lies past day 2958465, which is
    // 9999-12-31.
    EXPECT_THROW(dateTimeText(std::numeric_limits<double>::quiet_NaN()), std::out_of_range);
    EXPECT_THROW(dateTimeText(3e6), std::out_of_range);
}

TEST(RpcValues, BadTimeTextsAreRejected) {
    for (const char *text :
         {"", "2025-12-18", "2025-12-18 10:00:00", "2025-13-01T00:00:00", "2025-02-29T00:00:00",
          "2025-12-18T24:00:00", "2025-12-18T10:60:00", "2025-12-18T10:00:00.", "2025-12-18T10:00:00.12345",
          "2025-12-18T10:00:00,5", "0000-01-01T00:00:00", "2025-12-18T1:00:00"})
        EXPECT_FALSE(dateTimeFromText(QString::fromLatin1(text)).has_value()) << text;
}

TEST(RpcValues, DecimalText) {
    // Only a minus sign is accepted, a point needs digits on both sides, and exponents are
    // refused. The last text has 22 digits, more than a double can hold, and still passes.
    for (const char *good : {"0", "-1", "123.4500", "-0.001", "99999999999999999999.99"})
        EXPECT_TRUE(isDecimalText(QString::fromLatin1(good))) << good;
    for (const char *bad : {"", "-", "1.", ".5", "1,5", "1e5", "+1", "1.2.3", " 1"})
        EXPECT_FALSE(isDecimalText(QString::fromLatin1(bad))) << bad;
}

TEST(RpcValues, TypesMatchTheirEncodingOnly) {
    struct Case {
        ParamType type;
        QCborValue value;
        bool matches;
    };
    // Null matches Variant but not Text. A whole 2 passes as Double while 1.0 is refused as Int64,
    // and a Decimal has to be text so that its digits stay exact. Int32 is checked for range:
    // 2147483647 passes, one more fails.
    const Case cases[] = {
        {ParamType::Text, QCborValue(QStringLiteral("a")), true},
        {ParamType::Text, QCborValue(nullptr), false},
        {ParamType::Boolean, QCborValue(false), true},
        {ParamType::Boolean, QCborValue(0), false},
        {ParamType::Int32, QCborValue(qint64(std::numeric_limits<qint32>::max())), true},
        {ParamType::Int32, QCborValue(qint64(std::numeric_limits<qint32>::max()) + 1), false},
        {ParamType::Int64, QCborValue(std::numeric_limits<qint64>::min()), true},
        {ParamType::Int64, QCborValue(1.0), false},
        {ParamType::Double, QCborValue(2), true},
        {ParamType::Decimal, QCborValue(QStringLiteral("1.50")), true},
        {ParamType::Decimal, QCborValue(1.5), false},
        {ParamType::DateTime, QCborValue(QStringLiteral("2025-12-18T10:00:00.0000")), true},
        {ParamType::DateTime, QCborValue(QStringLiteral("18/12/2025 10:00:00")), false},
        {ParamType::Date, QCborValue(QStringLiteral("2025-12-18")), true},
        {ParamType::Time, QCborValue(QStringLiteral("10:00")), false},
        {ParamType::Blob, QCborValue(QByteArray("\0x", 2)), true},
        {ParamType::Stream, QCborValue(QStringLiteral("x")), false},
        {ParamType::Variant, unchangedValue(), true},
        {ParamType::Variant, QCborValue(nullptr), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(valueMatches(c.type, c.value), c.matches)
            << typeName(c.type).toStdString() << " " << c.value.toDiagnosticNotation().toStdString();
}

TEST(RpcValues, TypeNamesRoundTrip) {
    // Walks the numeric values from 0 to DataSet, so a type numbered after DataSet would not be
    // checked here.
    for (int i = 0; i <= int(ParamType::DataSet); ++i) {
        const auto type = ParamType(i);
        EXPECT_EQ(typeFromName(typeName(type)), type);
    }
    EXPECT_FALSE(typeFromName(u"String").has_value());
}

TEST(RpcValues, NullUnchangedAndExactNumbersSurviveAFrame) {
    QCborArray row{QCborValue(nullptr),
                   unchangedValue(),
                   QCborValue(std::numeric_limits<qint64>::max()),
                   QCborValue(std::numeric_limits<qint64>::min()),
                   QCborValue(0.1),
                   QCborValue(QStringLiteral("123.4500")),
                   QCborValue(QByteArray("\0\1\2", 3))};
    QCborMap message;
    message.insert(QStringLiteral("row"), row);
    const QByteArray frame = encodeFrame(message);
    QCborMap decoded;
    // The payload starts after the header, so kFrameHeaderSize bytes are cut off first. The view
    // does not own the bytes; the frame must outlive it.
    ASSERT_TRUE(decodePayload(QByteArrayView(frame).sliced(kFrameHeaderSize), decoded));
    const QCborArray back = decoded.value(QStringLiteral("row")).toArray();
    ASSERT_EQ(back.size(), row.size());
    EXPECT_TRUE(back.at(0).isNull());
    EXPECT_TRUE(isUnchanged(back.at(1)));
    EXPECT_FALSE(isUnchanged(back.at(0)));
    EXPECT_EQ(back.at(2).toInteger(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(back.at(3).toInteger(), std::numeric_limits<qint64>::min());
    EXPECT_TRUE(back.at(4).isDouble());
    EXPECT_EQ(back.at(4).toDouble(), 0.1);
    EXPECT_EQ(back.at(5).toString(), QStringLiteral("123.4500"));
    EXPECT_EQ(back.at(6).toByteArray(), QByteArray("\0\1\2", 3));
}
