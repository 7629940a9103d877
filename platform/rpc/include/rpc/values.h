#pragma once

// How values travel inside frames. Every value is a QCborValue:
//   text: CBOR text; Boolean: CBOR bool; 32- and 64-bit integers: CBOR integers (exact);
//   double: CBOR float64; decimal (BCD): its text ("-123.4500"), so that no binary rounding happens;
//   date "yyyy-MM-dd", time "HH:mm:ss.ffff", date-time "yyyy-MM-ddTHH:mm:ss.ffff": local wall-clock text with
//   no zone, to a tenth of a millisecond (the database's own precision); blob and stream: CBOR byte string;
//   data packets and deltas: whatever CBOR value the data-set layer builds (carried untouched);
//   null: CBOR null; "unchanged" (a delta's column that was not written): CBOR undefined.
// Date-time numbers are the platform's: days since 1899-12-30, the fraction being the time of day; for
// negative numbers the whole part counts the days back and the fraction's magnitude is the time.

#include <QCborValue>
#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>

namespace qxs::rpc {

enum class ParamType {
    Text,
    Boolean,
    Int32,
    Int64,
    Double,
    Decimal,
    Date,
    Time,
    DateTime,
    Blob,
    Stream,
    Variant,  // data packets, deltas: any CBOR value
    Object,   // platform objects; only on methods that are not published
    DataSet,  // idem
};

// The type's name on the wire and in provider parameters ("string", "bool", "int32", ...).
QString typeName(ParamType type);
std::optional<ParamType> typeFromName(QStringView name);

// True when the value has the encoding of the type. Null and undefined match only Variant, Object and
// DataSet.
bool valueMatches(ParamType type, const QCborValue &value);

// "Unchanged", distinct from null.
QCborValue unchangedValue();
bool isUnchanged(const QCborValue &value);

// A value already encoded as CBOR, carried as a byte string under CBOR's tag for embedded CBOR data (24):
// the transport copies its bytes without building or walking a value tree. Large data packets streamed by
// the data-set layer travel this way; a QCborValue tree of ten thousand rows costs far more to encode and
// decode than the bytes cost to send (see bench/README.md).
QCborValue embeddedCbor(const QByteArray &encoded);
// The bytes of an embedded CBOR value; nullopt for any other value.
std::optional<QByteArray> embeddedCborBytes(const QCborValue &value);

// A decimal number as text: an optional minus, digits, and optionally a point followed by digits.
bool isDecimalText(QStringView text);

// Tenths of a millisecond in a day: the finest unit of the time texts.
inline constexpr qint64 kTimeTicksPerDay = 864'000'000;

// Text forms of a date-time number; throw std::out_of_range outside the years 1 to 9999. The time is
// rounded to the nearest tenth of a millisecond.
QString dateTimeText(double dateTime);
QString dateText(double dateTime);
QString timeText(double dateTime);
// Readers of the three forms; the fraction of a second may have 0 to 4 digits ("12:30:00", "12:30:00.5").
std::optional<double> dateTimeFromText(QStringView text);
std::optional<double> dateFromText(QStringView text);
std::optional<double> timeFromText(QStringView text);
// The same forms read as a calendar date and as tenths of a millisecond since midnight.
std::optional<QDate> calendarDateFromText(QStringView text);
std::optional<qint64> timeTicksFromText(QStringView text);

}  // namespace qxs::rpc
