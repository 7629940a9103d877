/*
 * Converts between the protocol's values and their text or CBOR forms, and checks that a CBOR
 * value suits a declared parameter type. Date-times are doubles counting days from kEpoch, with
 * the time as the fraction. On the way out, split turns the double into days and ticks for the
 * formatters; on the way in, the strict parsers produce days and ticks and join rebuilds the
 * double. Writers throw std::out_of_range for a number they cannot express, while readers return
 * nullopt for bad text, which valueMatches relies on.
 */
#include "rpc/values.h"

#include <QDate>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace qxs::rpc {

namespace {

struct TypeNameEntry {
    ParamType type;
    const char *name;
};

// The size is spelled out, so it must change with the rows: with fewer rows than 14 the leftover
// entries would have null names, and an empty name would match them.
constexpr std::array<TypeNameEntry, 14> kTypeNames{{
    {ParamType::Text, "string"},
    {ParamType::Boolean, "bool"},
    {ParamType::Int32, "int32"},
    {ParamType::Int64, "int64"},
    {ParamType::Double, "double"},
    {ParamType::Decimal, "bcd"},
    {ParamType::Date, "date"},
    {ParamType::Time, "time"},
    {ParamType::DateTime, "datetime"},
    {ParamType::Blob, "blob"},
    {ParamType::Stream, "stream"},
    {ParamType::Variant, "variant"},
    {ParamType::Object, "object"},
    {ParamType::DataSet, "dataset"},
}};

// Day 0 of the numbers: 2.0 is 1900-01-01 and -1.0 is 1899-12-29.
const QDate kEpoch(1899, 12, 30);
// A tick is a tenth of a millisecond, hence the four fraction digits in the text. split and join
// count with kTimeTicksPerDay instead, so the two constants must agree.
constexpr qint64 kTicksPerSecond = 10'000;

// A date-time number split into whole days from the epoch and ticks since midnight.
struct Stamp {
    qint64 days;
    // Counts forward from midnight even when days is negative.
    qint64 ticks;
};

Stamp split(double dateTime) {
    if (!std::isfinite(dateTime)) throw std::out_of_range("date-time is not a finite number");
    const double whole = std::trunc(dateTime);
    qint64 days = static_cast<qint64>(whole);
    // The fraction is taken without its sign: -1.25 is day -1 at 06:00, that is 1899-12-29 06:00,
    // not six hours before that day.
    qint64 ticks = std::llround(std::fabs(dateTime - whole) * kTimeTicksPerDay);
    if (ticks >= kTimeTicksPerDay) {  // rounded up to the next midnight
        ticks -= kTimeTicksPerDay;
        days += dateTime < 0 ? -1 : 1;
    }
    return {days, ticks};
}

double join(qint64 days, qint64 ticks) {
    const double fraction = static_cast<double>(ticks) / kTimeTicksPerDay;
    return days < 0 ? static_cast<double>(days) - fraction : static_cast<double>(days) + fraction;
}

// The limits keep the year within the four digits that formatDate writes and calendarDateFromText
// reads.
QDate dateOf(qint64 days) {
    const QDate date = kEpoch.addDays(days);
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        throw std::out_of_range("date-time outside the years 1 to 9999");
    return date;
}

QString formatDate(const QDate &date) {
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

QString formatTime(qint64 ticks) {
    const qint64 seconds = ticks / kTicksPerSecond;
    return QString::asprintf("%02d:%02d:%02d.%04d", int(seconds / 3600), int(seconds / 60 % 60),
                             int(seconds % 60), int(ticks % kTicksPerSecond));
}

// Reads exactly `count` digits at `pos`.
std::optional<int> digits(QStringView text, qsizetype pos, int count) {
    if (pos + count > text.size()) return std::nullopt;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text[pos + i];
        // Compared by range so that only ASCII digits pass; Unicode has other decimal digits,
        // which the subtraction below would turn into wrong numbers.
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

std::optional<qint64> parseDays(QStringView text) {
    const auto date = calendarDateFromText(text);
    if (!date) return std::nullopt;
    return kEpoch.daysTo(*date);
}

}  // namespace

// Takes exactly yyyy-mm-dd with leading zeros; QDate's own check then refuses days such as
// 2023-02-29.
std::optional<QDate> calendarDateFromText(QStringView text) {
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-') return std::nullopt;
    const auto y = digits(text, 0, 4), m = digits(text, 5, 2), d = digits(text, 8, 2);
    if (!y || !m || !d || *y < 1) return std::nullopt;
    const QDate date(*y, *m, *d);
    if (!date.isValid()) return std::nullopt;
    return date;
}

// Takes hh:mm:ss with an optional fraction of one to four digits. 24:00:00 and a second of 60 are
// refused, so the result stays below one day.
std::optional<qint64> timeTicksFromText(QStringView text) {
    if (text.size() < 8 || text[2] != u':' || text[5] != u':') return std::nullopt;
    const auto h = digits(text, 0, 2), n = digits(text, 3, 2), s = digits(text, 6, 2);
    if (!h || !n || !s || *h > 23 || *n > 59 || *s > 59) return std::nullopt;
    qint64 fraction = 0;
    if (text.size() > 8) {
        const qsizetype count = text.size() - 9;
        if (text[8] != u'.' || count < 1 || count > 4) return std::nullopt;
        const auto f = digits(text, 9, int(count));
        if (!f) return std::nullopt;
        fraction = *f;
        // Scales a short fraction to ticks: ".5" is read as 5 and becomes 5000, half a second.
        for (qsizetype i = count; i < 4; ++i) fraction *= 10;
    }
    return ((qint64(*h) * 60 + *n) * 60 + *s) * kTicksPerSecond + fraction;
}

// A type without a row in the table gives a null string, not an error.
QString typeName(ParamType type) {
    for (const auto &entry : kTypeNames)
        if (entry.type == type) return QString::fromLatin1(entry.name);
    return {};
}

std::optional<ParamType> typeFromName(QStringView name) {
    for (const auto &entry : kTypeNames)
        if (name == QLatin1String(entry.name)) return entry.type;
    return std::nullopt;
}

bool valueMatches(ParamType type, const QCborValue &value) {
    switch (type) {
        case ParamType::Text:
            return value.isString();
        case ParamType::Boolean:
            return value.isBool();
        case ParamType::Int32:
            return value.isInteger() && value.toInteger() >= std::numeric_limits<qint32>::min() &&
                   value.toInteger() <= std::numeric_limits<qint32>::max();
        case ParamType::Int64:
            return value.isInteger();
        case ParamType::Double:
            // A whole number may come as a CBOR integer, so both kinds pass for a double.
            return value.isDouble() || value.isInteger();
        case ParamType::Decimal:
            return value.isString() && isDecimalText(value.toString());
        case ParamType::Date:
            return value.isString() && dateFromText(value.toString()).has_value();
        case ParamType::Time:
            return value.isString() && timeFromText(value.toString()).has_value();
        case ParamType::DateTime:
            return value.isString() && dateTimeFromText(value.toString()).has_value();
        case ParamType::Blob:
        case ParamType::Stream:
            return value.isByteArray();
        case ParamType::Variant:
        case ParamType::Object:
        case ParamType::DataSet:
            // These three accept whatever arrives, the unchanged marker included, so a handler
            // must check the content itself.
            return true;
    }
    return false;
}

// Undefined is distinct from CBOR null, which leaves null free to be a real value. A key absent
// from a QCborMap also reads as undefined, so isUnchanged is true for it too.
QCborValue unchangedValue() {
    return QCborValue(QCborSimpleType::Undefined);
}

bool isUnchanged(const QCborValue &value) {
    return value.isUndefined();
}

QCborValue embeddedCbor(const QByteArray &encoded) {
    return QCborValue(QCborKnownTags::EncodedCbor, QCborValue(encoded));
}

// Checks the tag and that it holds a byte string; whether the bytes decode as CBOR is left to the
// caller.
std::optional<QByteArray> embeddedCborBytes(const QCborValue &value) {
    if (!value.isTag() || value.tag() != QCborTag(QCborKnownTags::EncodedCbor) ||
        !value.taggedValue().isByteArray())
        return std::nullopt;
    return value.taggedValue().toByteArray();
}

// A digit is required on both sides of the point: "-12.50" passes, while "+1", ".5", "5.", "1e3"
// and empty text do not.
bool isDecimalText(QStringView text) {
    qsizetype pos = text.startsWith(u'-') ? 1 : 0;
    const auto run = [&] {
        const qsizetype start = pos;
        while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') ++pos;
        return pos > start;
    };
    if (!run()) return false;
    if (pos < text.size() && text[pos] == u'.') {
        ++pos;
        if (!run()) return false;
    }
    return pos == text.size();
}

QString dateTimeText(double dateTime) {
    const Stamp stamp = split(dateTime);
    return formatDate(dateOf(stamp.days)) + u'T' + formatTime(stamp.ticks);
}

// Goes through split rather than cutting the fraction off, so its day agrees with dateTimeText:
// 1.99999999999 rounds to the next midnight and gives 1900-01-01.
QString dateText(double dateTime) {
    return formatDate(dateOf(split(dateTime).days));
}

// The day is dropped: 1.25 and 0.25 both give 06:00:00.0000.
QString timeText(double dateTime) {
    return formatTime(split(dateTime).ticks);
}

std::optional<double> dateTimeFromText(QStringView text) {
    // 19 is the shortest form, ten characters of date, the T and eight of time; checking it first
    // keeps the index and the slices below within the text.
    if (text.size() < 19 || text[10] != u'T') return std::nullopt;
    const auto days = parseDays(text.first(10));
    const auto ticks = timeTicksFromText(text.sliced(11));
    if (!days || !ticks) return std::nullopt;
    return join(*days, *ticks);
}

std::optional<double> dateFromText(QStringView text) {
    const auto days = parseDays(text);
    if (!days) return std::nullopt;
    return double(*days);
}

std::optional<double> timeFromText(QStringView text) {
    const auto ticks = timeTicksFromText(text);
    if (!ticks) return std::nullopt;
    return join(0, *ticks);
}

}  // namespace qxs::rpc
