/*
 * Holds the arithmetic and conversions behind database values: exact decimals kept as units and a
 * scale, times in ticks of a tenth of a millisecond, timestamps as day-number doubles, and the
 * text form of each. The conversions of Value switch on the type held: null gives zero or an empty
 * value, and a type with no conversion ends in cannotConvert, which throws DbError. Decimal
 * arithmetic runs in 128 bits and comes back to 64 through narrow, which throws where the result
 * does not fit.
 */
#include "db/value.h"

#include "db/error.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

namespace qxs::db {

namespace {

// Day zero of the double form of a timestamp: 1900-01-01 is day 2.
const QDate dateTimeEpoch(1899, 12, 30);

// Zero or a negative exponent gives 1. The largest power of ten that fits in 64 bits is 10^18, so
// the exponent must not exceed 18.
qint64 powerOfTen(int exponent) {
    qint64 p = 1;
    for (int i = 0; i < exponent; ++i) p *= 10;
    return p;
}

QString twoDigits(qint64 n) {
    return QString::number(n).rightJustified(2, '0');
}

__extension__ typedef __int128 Wide;

qint64 narrow(Wide units) {
    if (units > Wide(std::numeric_limits<qint64>::max()) || units < Wide(std::numeric_limits<qint64>::min()))
        throw DbError(QStringLiteral("Estouro de capacidade em um valor decimal"));
    return qint64(units);
}

// The units at a larger scale.
Wide scaledUp(const Decimal &d, int scale) {
    Wide units = d.units;
    // 1.5 is 15 at scale 1, and at scale 3 it becomes 1500. A scale at or below the present one
    // leaves the units as they are.
    for (int i = d.scale; i < scale; ++i) {
        units *= 10;
        // Called only for its throw. With the check at each step, the next multiplication starts
        // from a value that fits in 64 bits, so the 128-bit one cannot overflow however large the
        // scale.
        narrow(units);
    }
    return units;
}

[[noreturn]] void cannotConvert(const Value &v, const char *to) {
    // Both texts go into one arg() call, so a "%2" inside the value's own text is not taken for a
    // placeholder. toString must keep accepting every type, since a throw from there would come
    // back here.
    throw DbError(
        QString("Valor '%1' não pode ser convertido para %2").arg(v.toString(), QString::fromUtf8(to)));
}

}  // namespace

QString Decimal::toString() const {
    const bool negative = units < 0;
    // Through unsigned arithmetic so that the smallest int64 keeps its digits.
    const quint64 magnitude = negative ? quint64(0) - quint64(units) : quint64(units);
    QString digits = QString::number(magnitude);
    if (scale > 0) {
        // Keeps at least one digit before the point: 5 units at scale 2 become "005", then "0.05".
        if (digits.size() <= scale) digits = digits.rightJustified(scale + 1, '0');
        digits.insert(digits.size() - scale, '.');
    }
    return negative ? "-" + digits : digits;
}

double Decimal::toDouble() const {
    // A negative scale multiplies: 5 units at scale -2 are 500.
    return scale > 0 ? double(units) / double(powerOfTen(scale)) : double(units) * double(powerOfTen(-scale));
}

// Both sides go to the larger scale first: 1.5 + 0.25 is 150 + 25, or 175 units at scale 2. The
// sum is taken in 128 bits, so narrow sees its true value.
Decimal Decimal::operator+(const Decimal &other) const {
    const int s = std::max(scale, other.scale);
    return {narrow(scaledUp(*this, s) + scaledUp(other, s)), s};
}

Decimal Decimal::operator-(const Decimal &other) const {
    const int s = std::max(scale, other.scale);
    return {narrow(scaledUp(*this, s) - scaledUp(other, s)), s};
}

Decimal Decimal::operator*(const Decimal &other) const {
    // The scales add up and trailing zeros stay: 1.5 * 0.25 is 15 * 25, or 375 units at scale 3.
    return {narrow(Wide(units) * Wide(other.units)), scale + other.scale};
}

// Rounds halves away from zero; asking for more digits than there are only appends zeros.
Decimal Decimal::rounded(int digits) const {
    if (digits >= scale) return {narrow(scaledUp(*this, digits)), digits};
    Wide divisor = 1;
    for (int i = digits; i < scale; ++i) divisor *= 10;
    // Works on the magnitude because integer division cuts toward zero. For -2.345 at two digits,
    // 2345 + 5 divided by 10 gives 235, and the sign returns as -2.35.
    const Wide magnitude = units < 0 ? -Wide(units) : Wide(units);
    const Wide whole = (magnitude + divisor / 2) / divisor;
    return {narrow(units < 0 ? -whole : whole), digits};
}

// Reads an optional sign, digits and at most one point. Blanks, exponents and thousands separators
// give nullopt, as does a number of more than 18 digits; that limit keeps the units within 64
// bits.
std::optional<Decimal> Decimal::fromString(const QString &text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    quint64 magnitude = 0;
    int digits = 0, scale = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        // Zeros before the first other digit do not use up the 18, but zeros after the point
        // count, since they set the scale: "0.05" gives 5 units at scale 2, with two digits
        // counted.
        if (digits == 0 && c == '0' && !point) continue;  // leading zeros
        if (++digits > 18) return std::nullopt;
        magnitude = magnitude * 10 + quint64(c.unicode() - '0');
        if (point) ++scale;
    }
    // Texts such as "", "-" and "." pass the loop without a digit and are refused here, while
    // "000" is a valid zero.
    if (!std::any_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const qint64 units = negative ? -qint64(magnitude) : qint64(magnitude);
    return Decimal{units, scale};
}

// The parts are added up without a range check; tenthsOfMs runs from 0 to 9999 within a second.
TimeOfDay TimeOfDay::fromHms(int hour, int minute, int second, int tenthsOfMs) {
    return {((qint64(hour) * 60 + minute) * 60 + second) * ticksPerSecond + tenthsOfMs};
}

TimeOfDay TimeOfDay::fromQTime(const QTime &time) {
    return {qint64(time.msecsSinceStartOfDay()) * 10};
}

QTime TimeOfDay::toQTime() const {
    // A QTime has whole milliseconds, so the last digit of the ticks is dropped: 9999 ticks become
    // 999 ms.
    return QTime::fromMSecsSinceStartOfDay(int(ticks / 10));
}

QString TimeOfDay::toString() const {
    const qint64 seconds = ticks / ticksPerSecond;
    return twoDigits(seconds / 3600) + ":" + twoDigits(seconds / 60 % 60) + ":" + twoDigits(seconds % 60) +
           "." + QString::number(ticks % ticksPerSecond).rightJustified(4, '0');
}

Timestamp Timestamp::fromQDateTime(const QDateTime &dateTime) {
    return {dateTime.date(), TimeOfDay::fromQTime(dateTime.time())};
}

QDateTime Timestamp::toQDateTime() const {
    return QDateTime(date, time.toQTime());
}

double Timestamp::toDateTime() const {
    const double days = double(dateTimeEpoch.daysTo(date));
    const double fraction = double(time.ticks) / double(TimeOfDay::ticksPerDay);
    // The fraction is the time of day as a magnitude, so before day zero it is subtracted: 06:00
    // on 1899-12-29 is -1.25, not -0.75.
    return days >= 0 ? days + fraction : days - fraction;
}

Timestamp Timestamp::fromDateTime(double dateTime) {
    double whole = std::trunc(dateTime);
    // Undoes toDateTime: -1.25 splits into day -1 and a fraction of 0.25, taken without its sign,
    // which is 06:00. Rounding to the nearest tick absorbs the error of the double.
    qint64 ticks = std::llround(std::fabs(dateTime - whole) * double(TimeOfDay::ticksPerDay));
    if (ticks >= TimeOfDay::ticksPerDay) {  // a hair below midnight rounds into the next day
        ticks = 0;
        whole += dateTime < 0 ? -1 : 1;
    }
    return {dateTimeEpoch.addDays(qint64(whole)), {ticks}};
}

QString Timestamp::toString() const {
    return date.toString("yyyy-MM-dd") + " " + time.toString();
}

// Fractions round to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
// Dates, times and bytes are refused.
qint64 Value::toInt() const {
    switch (type()) {
        case Type::Null:
            return 0;
        case Type::Int:
            return std::get<qint64>(data_);
        case Type::Decimal:
            return std::llround(std::get<Decimal>(data_).toDouble());
        case Type::Double:
            return std::llround(std::get<double>(data_));
        case Type::Text: {
            bool ok = false;
            const qint64 v = std::get<QString>(data_).toLongLong(&ok);
            if (ok) return v;
            // A text with decimals fails as an integer and is read again as a decimal, so "2.5"
            // gives 3.
            if (auto d = Decimal::fromString(std::get<QString>(data_))) return Value(*d).toInt();
            break;
        }
        default:
            break;
    }
    cannotConvert(*this, "inteiro");
}

Decimal Value::toDecimal() const {
    switch (type()) {
        case Type::Null:
            return {};
        case Type::Int:
            return {std::get<qint64>(data_), 0};
        case Type::Decimal:
            return std::get<Decimal>(data_);
        case Type::Double: {
            // Six decimals at most, and only the ones that count: a large amount keeps its digits within
            // the 18 of a decimal.
            QString text = QString::number(std::get<double>(data_), 'f', 6);
            while (text.endsWith('0')) text.chop(1);
            // The fixed format always writes a point, which stops the loop above before it reaches
            // the zeros of the whole part: "100.000000" becomes "100." and then "100".
            if (text.endsWith('.')) text.chop(1);
            // Infinity, NaN and numbers of more than 18 digits do not parse, so they end in
            // cannotConvert.
            if (auto d = Decimal::fromString(text)) return *d;
            break;
        }
        case Type::Text:
            if (auto d = Decimal::fromString(std::get<QString>(data_))) return *d;
            break;
        default:
            break;
    }
    cannotConvert(*this, "decimal");
}

double Value::toDouble() const {
    switch (type()) {
        case Type::Null:
            return 0;
        case Type::Int:
            return double(std::get<qint64>(data_));
        case Type::Decimal:
            return std::get<Decimal>(data_).toDouble();
        case Type::Double:
            return std::get<double>(data_);
        case Type::Text: {
            bool ok = false;
            // Accepts exponents, unlike toDecimal: "1e3" is 1000 here and an error there.
            const double v = std::get<QString>(data_).toDouble(&ok);
            if (ok) return v;
            break;
        }
        default:
            break;
    }
    cannotConvert(*this, "número");
}

// Accepts every type. A null and an empty text both come out empty, so a caller that must tell
// them apart has to ask isNull().
QString Value::toString() const {
    switch (type()) {
        case Type::Null:
            return {};
        case Type::Int:
            return QString::number(std::get<qint64>(data_));
        case Type::Decimal:
            return std::get<Decimal>(data_).toString();
        case Type::Double:
            // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 prints as
            // 0.3.
            return QString::number(std::get<double>(data_), 'g', 15);
        case Type::Text:
            return std::get<QString>(data_);
        case Type::Date:
            return std::get<QDate>(data_).toString("yyyy-MM-dd");
        case Type::Time:
            return std::get<TimeOfDay>(data_).toString();
        case Type::Timestamp:
            return std::get<Timestamp>(data_).toString();
        case Type::Bytes:
            return QString::fromUtf8(std::get<QByteArray>(data_));
    }
    return {};
}

// Null gives an invalid QDate, and a timestamp loses its time. A text is refused rather than
// parsed.
QDate Value::toDate() const {
    switch (type()) {
        case Type::Null:
            return {};
        case Type::Date:
            return std::get<QDate>(data_);
        case Type::Timestamp:
            return std::get<Timestamp>(data_).date;
        default:
            break;
    }
    cannotConvert(*this, "data");
}

TimeOfDay Value::toTime() const {
    switch (type()) {
        case Type::Null:
            return {};
        case Type::Time:
            return std::get<TimeOfDay>(data_);
        case Type::Timestamp:
            return std::get<Timestamp>(data_).time;
        default:
            break;
    }
    cannotConvert(*this, "hora");
}

// A date alone gets an empty time part; a time alone is refused, since it has no day.
Timestamp Value::toTimestamp() const {
    switch (type()) {
        case Type::Null:
            return {};
        case Type::Date:
            return {std::get<QDate>(data_), {}};
        case Type::Timestamp:
            return std::get<Timestamp>(data_);
        default:
            break;
    }
    cannotConvert(*this, "data e hora");
}

QByteArray Value::toBytes() const {
    // Bytes are returned as held. Going through toString would replace those that are not valid
    // UTF-8.
    if (type() == Type::Bytes) return std::get<QByteArray>(data_);
    return toString().toUtf8();
}

std::ostream &operator<<(std::ostream &out, const Value &value) {
    // Indexed by the number of the type, so the order must follow Value::Type; a new type needs
    // its name here at the same place.
    static const char *const names[] = {"Null", "Int",  "Decimal",   "Double", "Text",
                                        "Date", "Time", "Timestamp", "Bytes"};
    out << names[int(value.type())];
    if (value.type() == Value::Type::Text) return out << " '" << value.toString().toStdString() << "'";
    if (value.type() == Value::Type::Bytes) return out << " (" << value.toBytes().size() << " bytes)";
    if (!value.isNull()) out << " " << value.toString().toStdString();
    return out;
}

std::ostream &operator<<(std::ostream &out, const Decimal &value) {
    return out << value.toString().toStdString();
}

std::ostream &operator<<(std::ostream &out, const TimeOfDay &value) {
    return out << value.toString().toStdString();
}

std::ostream &operator<<(std::ostream &out, const Timestamp &value) {
    return out << value.toString().toStdString();
}

}  // namespace qxs::db
