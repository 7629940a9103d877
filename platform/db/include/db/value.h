#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <variant>

namespace qxs::db {

// An exact decimal: units × 10^-scale ("1.00" is {100, 2}).
struct Decimal {
    qint64 units = 0;
    int scale = 0;

    // "-12.34"; the scale's digits are always written ("1.00").
    QString toString() const;
    double toDouble() const;
    // Reads "12", "-0.5", "1.00" (a point as separator, no exponent); empty when the text is
    // not such a number or does not fit in 18 digits.
    static std::optional<Decimal> fromString(const QString &text);
    bool operator==(const Decimal &) const = default;

    // Exact arithmetic through a 128-bit intermediate; a result whose units do not fit in 64 bits throws
    // DbError, it never wraps. A sum has the larger scale of both, a product the sum of both scales.
    Decimal operator+(const Decimal &other) const;
    Decimal operator-(const Decimal &other) const;
    Decimal operator*(const Decimal &other) const;
    // The value at `digits` decimals, halves away from zero (131.025 → 131.03, -0.005 → -0.01); more
    // digits than the scale pad with zeros.
    Decimal rounded(int digits) const;
};

// A time of day at the database's full precision: ticks of 100 microseconds since midnight.
struct TimeOfDay {
    static constexpr qint64 ticksPerSecond = 10000;
    static constexpr qint64 ticksPerDay = 86400 * ticksPerSecond;

    qint64 ticks = 0;

    static TimeOfDay fromHms(int hour, int minute, int second, int tenthsOfMs = 0);
    static TimeOfDay fromQTime(const QTime &time);
    QTime toQTime() const;  // milliseconds, truncated
    // "hh:mm:ss.zzzz" (four digits: tenths of a millisecond).
    QString toString() const;
    bool operator==(const TimeOfDay &) const = default;
};

struct Timestamp {
    QDate date;
    TimeOfDay time;

    static Timestamp fromQDateTime(const QDateTime &dateTime);  // wall clock, no time zone maths
    QDateTime toQDateTime() const;                              // milliseconds, truncated
    // Days since 1899-12-30 with the time as fraction (the platform's date-time number); before that
    // day the whole part counts toward zero and the time is the absolute fraction.
    double toDateTime() const;
    static Timestamp fromDateTime(double dateTime);
    QString toString() const;  // "yyyy-MM-dd hh:mm:ss.zzzz"
    bool operator==(const Timestamp &) const = default;
};

// One database value: null, integer, exact decimal, double, text, date, time, timestamp or bytes (a
// binary BLOB). Text BLOBs read as text.
class Value {
public:
    enum class Type { Null, Int, Decimal, Double, Text, Date, Time, Timestamp, Bytes };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : data_(qint64{v}) {}
    Value(qint64 v) : data_(v) {}
    Value(Decimal v) : data_(v) {}
    Value(double v) : data_(v) {}
    Value(const QString &v) : data_(v) {}
    Value(const char *utf8) : data_(QString::fromUtf8(utf8)) {}
    Value(const QDate &v) : data_(v) {}
    Value(TimeOfDay v) : data_(v) {}
    Value(const Timestamp &v) : data_(v) {}
    Value(const QByteArray &v) : data_(v) {}

    Type type() const { return static_cast<Type>(data_.index()); }
    bool isNull() const { return type() == Type::Null; }

    // Conversions; a null gives 0, an empty text, an invalid date. A value that cannot be converted
    // (a text that is not a number, a date asked as integer…) throws DbError.
    qint64 toInt() const;
    Decimal toDecimal() const;
    double toDouble() const;
    // Numbers without locale ("12.5"), dates as toString() of their type, bytes as UTF-8.
    QString toString() const;
    QDate toDate() const;
    TimeOfDay toTime() const;
    Timestamp toTimestamp() const;
    QByteArray toBytes() const;

    bool operator==(const Value &) const = default;

private:
    std::variant<std::monostate, qint64, Decimal, double, QString, QDate, TimeOfDay, Timestamp, QByteArray>
        data_;
};

// Readable values in test failures and logs: "Int 12", "Text 'ação'", "Null".
std::ostream &operator<<(std::ostream &out, const Value &value);
std::ostream &operator<<(std::ostream &out, const Decimal &value);
std::ostream &operator<<(std::ostream &out, const TimeOfDay &value);
std::ostream &operator<<(std::ostream &out, const Timestamp &value);

}  // namespace qxs::db
