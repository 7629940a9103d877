/*
 * Converts rows, changes and call parameters between memory and CBOR. A packet is a map of field
 * definitions plus a byte string of rows, which PacketWriter and decodePacket stream without
 * building a value tree; a delta keeps its cells as ordinary CBOR arrays. Both forms meet in
 * CellItem, so a cell follows the same type rules either way. Writing coerces a value to the field
 * type, while reading refuses a cell of the wrong kind. The field definitions are decoded first,
 * because they give the width and types of the cells.
 */
#include "dataset/packet.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <limits>

#include "db/error.h"
#include "rpc/values.h"

namespace qxs::dataset {

namespace {

// Packets and deltas share the "fields" key and differ in the other one, so a packet handed to
// decodeDelta fails for want of "changes".
const QString kFields = QStringLiteral("fields");
const QString kRows = QStringLiteral("rows");
const QString kChanges = QStringLiteral("changes");

// These bits travel combined in the "f" entry: a field in the key and in the update has 1 + 4 = 5.
// Each must stay a separate power of two, and its value must stay the same at both ends.
enum FlagBits { kInKey = 1, kInWhere = 2, kInUpdate = 4, kHidden = 8 };

// Being noreturn, it lets callers go on after a failed check as if the check had held.
[[noreturn]] void bad(const QString &what) {
    throw PacketError(QStringLiteral("Pacote de dados inválido: %1").arg(what));
}

// Dates and times are read as the transport reads them; both count tenths of a millisecond.
static_assert(rpc::kTimeTicksPerDay == db::TimeOfDay::ticksPerDay);

std::optional<db::TimeOfDay> timeFromText(QStringView text) {
    if (const auto ticks = rpc::timeTicksFromText(text)) return db::TimeOfDay{*ticks};
    return std::nullopt;
}

// Digits written straight into a buffer: the format parsers cost more than the rest of a packet.
void putDigits(char16_t *out, qint64 value, int count) {
    // Fills from the right and pads with zeros, so 7 in two places gives 07. Digits beyond count
    // are dropped, and the value must not be negative.
    for (int i = count - 1; i >= 0; --i, value /= 10) out[i] = char16_t(u'0' + value % 10);
}

// Writes exactly 10 characters, as in 2024-03-05, and no terminator.
void putDate(char16_t *out, const QDate &date) {
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    putDigits(out, y, 4);
    out[4] = u'-';
    putDigits(out + 5, m, 2);
    out[7] = u'-';
    putDigits(out + 8, d, 2);
}

void putTime(char16_t *out, const db::TimeOfDay &time) {
    // With 10000 ticks to the second, 471092500 ticks are 47109 seconds and 2500 ticks, written as
    // 13:05:09.2500. That is 13 characters, again with no terminator.
    const qint64 seconds = time.ticks / db::TimeOfDay::ticksPerSecond;
    putDigits(out, seconds / 3600, 2);
    out[2] = u':';
    putDigits(out + 3, seconds / 60 % 60, 2);
    out[5] = u':';
    putDigits(out + 6, seconds % 60, 2);
    out[8] = u'.';
    putDigits(out + 9, time.ticks % db::TimeOfDay::ticksPerSecond, 4);
}

QString dateText(const QDate &date) {
    char16_t text[10];
    putDate(text, date);
    return QString(reinterpret_cast<const QChar *>(text), 10);
}

QString timeText(const db::TimeOfDay &time) {
    char16_t text[13];
    putTime(text, time);
    return QString(reinterpret_cast<const QChar *>(text), 13);
}

QString timestampText(const db::Timestamp &t) {
    // Ten characters of date, the T and thirteen of time make 24. The length is passed to QString
    // because the buffer is not terminated.
    char16_t text[24];
    putDate(text, t.date);
    text[10] = u'T';
    putTime(text + 11, t.time);
    return QString(reinterpret_cast<const QChar *>(text), 24);
}

std::optional<db::Timestamp> timestampFromText(QStringView text) {
    const qsizetype t = text.indexOf(u'T');
    // A date alone is refused here; coerceValue tries that form itself afterwards.
    if (t < 0) return std::nullopt;
    const auto date = rpc::calendarDateFromText(text.left(t));
    const auto time = timeFromText(text.mid(t + 1));
    if (!date || !time) return std::nullopt;
    return db::Timestamp{*date, *time};
}

// Zero, false and empty attributes are left out to keep packets small, and decodeFields reads a
// missing key as that same default. The name, type and flags are written in every case.
QCborValue fieldValue(const FieldDef &f) {
    QCborMap m;
    m.insert(QStringLiteral("n"), f.name);
    m.insert(QStringLiteral("t"), fieldTypeName(f.type));
    if (f.size) m.insert(QStringLiteral("s"), f.size);
    if (f.precision) m.insert(QStringLiteral("p"), f.precision);
    if (f.scale) m.insert(QStringLiteral("c"), f.scale);
    if (f.required) m.insert(QStringLiteral("r"), true);
    const int bits = (f.flags.inKey ? kInKey : 0) | (f.flags.inWhere ? kInWhere : 0) |
                     (f.flags.inUpdate ? kInUpdate : 0) | (f.flags.hidden ? kHidden : 0);
    m.insert(QStringLiteral("f"), bits);
    if (!f.originTable.isEmpty()) m.insert(QStringLiteral("ot"), f.originTable);
    if (!f.originColumn.isEmpty()) m.insert(QStringLiteral("oc"), f.originColumn);
    return m;
}

// A missing key counts as 0. The upper bound 0x7fffffff is the largest 32-bit int, so the cast at
// the end cannot change the number.
int intOf(const QCborMap &m, const QString &key) {
    const QCborValue v = m.value(key);
    if (v.isUndefined()) return 0;
    if (!v.isInteger() || v.toInteger() < 0 || v.toInteger() > 0x7fffffff)
        bad(QStringLiteral("campo %1").arg(key));
    return int(v.toInteger());
}

// A missing key gives an empty text, which decodeFields then refuses for the name and the type but
// accepts for the origin.
QString textOf(const QCborMap &m, const QString &key) {
    const QCborValue v = m.value(key);
    if (v.isUndefined()) return {};
    if (!v.isString()) bad(QStringLiteral("campo %1").arg(key));
    return v.toString();
}

// Does not check the row length: cells must hold at least as many values as there are fields,
// which encodeDelta tests before the call.
QCborArray encodeCells(const Cells &cells, const FieldDefs &fields) {
    QCborArray a;
    for (qsizetype i = 0; i < fields.size(); ++i) a.append(encodeValue(cells[size_t(i)], fields[i].type));
    return a;
}

Cells decodeCells(const QCborValue &value, const FieldDefs &fields) {
    if (!value.isArray()) bad(QStringLiteral("linha"));
    const QCborArray a = value.toArray();
    // The equal count is what keeps fields[i] in range in the loop below.
    if (a.size() != fields.size())
        bad(QStringLiteral("linha com %1 valores para %2 campos").arg(a.size()).arg(fields.size()));
    Cells cells;
    cells.reserve(size_t(a.size()));
    for (qsizetype i = 0; i < a.size(); ++i) cells.push_back(decodeValue(a.at(i), fields[i].type));
    return cells;
}

// toMap returns a temporary, so the map is kept in the caller's holder. The returned reference is
// to that holder and is valid as long as it lives and is not refilled.
const QCborMap &mapOf(const QCborValue &value, QCborMap &holder) {
    if (!value.isMap()) bad(QStringLiteral("não é um mapa"));
    holder = value.toMap();
    return holder;
}

}  // namespace

// Brings a value to the storage type of a field type. NULL passes through for every type, and a
// value that already has the right type is mostly returned as it is. A case that cannot read its
// text breaks out to the error at the end, and database conversion errors are turned into
// DataSetError, so callers see one kind of failure.
db::Value coerceValue(const db::Value &value, FieldType type) {
    if (value.isNull()) return value;
    using T = db::Value::Type;
    try {
        switch (type) {
            case FieldType::String:
            case FieldType::FixedString:
            case FieldType::Memo:
                return value.type() == T::Text ? value : db::Value(value.toString());
            case FieldType::Blob:
                return value.type() == T::Bytes ? value : db::Value(value.toBytes());
            case FieldType::SmallInt:
            case FieldType::Integer:
            case FieldType::LargeInt:
                return value.type() == T::Int ? value : db::Value(value.toInt());
            case FieldType::Boolean:
                // A boolean is stored as the integer 0 or 1. The words true and false are read in
                // any letter case; other values go through toInt, where 5 becomes 1.
                if (value.type() == T::Text) {
                    const QString t = value.toString();
                    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return db::Value(1);
                    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return db::Value(0);
                }
                return db::Value(value.toInt() != 0 ? 1 : 0);
            case FieldType::Float:
                return value.type() == T::Double ? value : db::Value(value.toDouble());
            case FieldType::Decimal:
                return value.toDecimal();
            case FieldType::Date:
                if (value.type() == T::Text) {
                    if (auto d = rpc::calendarDateFromText(value.toString())) return *d;
                    break;
                }
                return value.toDate();
            case FieldType::Time:
                if (value.type() == T::Text) {
                    if (auto t = timeFromText(value.toString())) return *t;
                    break;
                }
                return value.toTime();
            case FieldType::DateTime:
                if (value.type() == T::Text) {
                    QString text = value.toString();
                    // Text may part date and time with a blank, but timestampFromText looks for a
                    // T. If that fails, a plain date is accepted and gets the default time of day.
                    text.replace(u' ', u'T');
                    if (auto t = timestampFromText(text)) return *t;
                    if (auto d = rpc::calendarDateFromText(text)) return db::Timestamp{*d, {}};
                    break;
                }
                return value.toTimestamp();
        }
    } catch (const db::DbError &e) {
        throw DataSetError(e.text());
    }
    throw DataSetError(QStringLiteral("Valor '%1' não pode ser convertido para %2")
                           .arg(value.toString(), fieldTypeName(type)));
}

// Also pads a decimal with zeros up to the field's scale, so that values of one field share a
// scale and compareValues can compare their units exactly. With scale 4, 1.5 goes from 15 at scale
// 1 to 15000 at scale 4. Extra decimals are not cut: 1.23456 keeps scale 5.
db::Value coerceToField(const db::Value &value, const FieldDef &field) {
    db::Value v = coerceValue(value, field.type);
    if (field.type != FieldType::Decimal || v.isNull()) return v;
    db::Decimal d = v.toDecimal();
    // Units strictly inside this limit can be multiplied by ten without overflowing 64 bits.
    // Beyond it the loop stops and the value keeps its smaller scale.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 10;
    while (d.scale < field.scale && d.units < limit && d.units > -limit) {
        d.units *= 10;
        ++d.scale;
    }
    return d;
}

namespace {

// One CBOR item of a cell, written to or read from a value or a stream.
struct CellItem {
    // The kind tells which member counts; Bool uses integer as 0 or 1. An item starts as Other,
    // which valueOfItem refuses for every field type, so an unrecognised cell cannot pass for a
    // value.
    enum Kind { Null, Bool, Integer, Double, Text, Bytes, Other } kind = Other;
    qint64 integer = 0;
    double real = 0;
    QString text;
    QByteArray bytes;
};

CellItem itemOfValue(const db::Value &value, FieldType type) {
    // NULL is settled before the type matters, so the cases below have a real value to convert.
    if (value.isNull()) return {CellItem::Null, 0, 0, {}, {}};
    const db::Value v = coerceValue(value, type);
    switch (type) {
        case FieldType::String:
        case FieldType::FixedString:
        case FieldType::Memo:
            return {CellItem::Text, 0, 0, v.toString(), {}};
        case FieldType::Blob:
            return {CellItem::Bytes, 0, 0, {}, v.toBytes()};
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt:
            return {CellItem::Integer, v.toInt(), 0, {}, {}};
        case FieldType::Boolean:
            return {CellItem::Bool, v.toInt() != 0 ? 1 : 0, 0, {}, {}};
        case FieldType::Float:
            return {CellItem::Double, 0, v.toDouble(), {}, {}};
        case FieldType::Decimal:
            // Sent as text so that the digits and the scale arrive exactly, which a binary double
            // could not promise for a value such as 0.1.
            return {CellItem::Text, 0, 0, v.toDecimal().toString(), {}};
        case FieldType::Date:
            return {CellItem::Text, 0, 0, dateText(v.toDate()), {}};
        case FieldType::Time:
            return {CellItem::Text, 0, 0, timeText(v.toTime()), {}};
        case FieldType::DateTime:
            return {CellItem::Text, 0, 0, timestampText(v.toTimestamp()), {}};
    }
    // Reached only by a type outside the enumeration, which is written as null.
    return {CellItem::Null, 0, 0, {}, {}};
}

// Must map kinds as encodeValue does, because readers apply the same rules to packet rows and
// delta cells. Null and Other both come out as null, which keeps the number of cells in the row
// right.
void writeItem(QCborStreamWriter &writer, const CellItem &item) {
    switch (item.kind) {
        case CellItem::Bool:
            writer.append(item.integer != 0);
            break;
        case CellItem::Integer:
            writer.append(item.integer);
            break;
        case CellItem::Double:
            writer.append(item.real);
            break;
        case CellItem::Text:
            writer.append(item.text);
            break;
        case CellItem::Bytes:
            writer.append(item.bytes);
            break;
        default:
            writer.append(nullptr);
            break;
    }
}

}  // namespace

// The tree form of a cell, used for deltas; packet rows take the same item to writeItem instead.
QCborValue encodeValue(const db::Value &value, FieldType type) {
    const CellItem item = itemOfValue(value, type);
    switch (item.kind) {
        case CellItem::Bool:
            return item.integer != 0;
        case CellItem::Integer:
            return item.integer;
        case CellItem::Double:
            return item.real;
        case CellItem::Text:
            return item.text;
        case CellItem::Bytes:
            return item.bytes;
        default:
            return QCborValue(nullptr);
    }
}

namespace {

// Undefined values, arrays and maps match no branch and stay Other, to be refused later with the
// name of the field type.
CellItem itemOf(const QCborValue &cell) {
    CellItem item;
    if (cell.isNull())
        item.kind = CellItem::Null;
    else if (cell.isBool())
        item = {CellItem::Bool, cell.toBool() ? 1 : 0, 0, {}, {}};
    else if (cell.isInteger())
        item = {CellItem::Integer, cell.toInteger(), 0, {}, {}};
    else if (cell.isDouble())
        item = {CellItem::Double, 0, cell.toDouble(), {}, {}};
    else if (cell.isString())
        item = {CellItem::Text, 0, 0, cell.toString(), {}};
    else if (cell.isByteArray())
        item = {CellItem::Bytes, 0, 0, {}, cell.toByteArray()};
    return item;
}

template <class Chunk, class Read>
bool readChunks(Chunk &into, Read read) {
    // A CBOR string may arrive in several chunks. Reading goes on until EndOfString, since that
    // last call is what moves the reader past the string; any other ending is a stream error and
    // gives false.
    auto r = read();
    while (r.status == QCborStreamReader::Ok) {
        into += r.data;
        r = read();
    }
    return r.status == QCborStreamReader::EndOfString;
}

// The next item of the stream; Other (and the item skipped) for anything but a cell's kinds.
CellItem readItem(QCborStreamReader &reader) {
    CellItem item;
    switch (reader.type()) {
        case QCborStreamReader::UnsignedInteger:
        case QCborStreamReader::NegativeInteger:
            // CBOR integers reach 64 unsigned bits, but a value holds a signed 64-bit one. A
            // number above 9223372036854775807 is skipped and comes back as Other rather than
            // wrapping to a negative.
            if (reader.isNegativeInteger() ||
                reader.toUnsignedInteger() <= quint64(std::numeric_limits<qint64>::max())) {
                item = {CellItem::Integer, reader.toInteger(), 0, {}, {}};
                reader.next();
                return item;
            }
            break;
        case QCborStreamReader::Float16:
        case QCborStreamReader::Float:
        case QCborStreamReader::Double:
            item.kind = CellItem::Double;
            // Half and single floats widen to double without loss, so a sender may use the shorter
            // forms.
            item.real = reader.isDouble()  ? reader.toDouble()
                        : reader.isFloat() ? double(reader.toFloat())
                                           : double(float(reader.toFloat16()));
            reader.next();
            return item;
        case QCborStreamReader::SimpleType:
            // The other simple types, undefined among them, fall through and are skipped as Other.
            if (reader.isNull() || reader.isBool()) {
                item.kind = reader.isNull() ? CellItem::Null : CellItem::Bool;
                item.integer = reader.isTrue() ? 1 : 0;
                reader.next();
                return item;
            }
            break;
        case QCborStreamReader::String:
            // No next() after a string: readChunks has already moved the reader on, and another
            // step would swallow the following cell. The same holds for byte strings below.
            item.kind =
                readChunks(item.text, [&] { return reader.readString(); }) ? CellItem::Text : CellItem::Other;
            return item;
        case QCborStreamReader::ByteArray:
            item.kind = readChunks(item.bytes, [&] { return reader.readByteArray(); }) ? CellItem::Bytes
                                                                                       : CellItem::Other;
            return item;
        default:
            break;
    }
    // Steps over the refused item; for an array or map that includes its contents.
    reader.next();
    return item;
}

// Strict where coerceValue is lenient: a number in a text field or text in an integer field is an
// error, so a damaged or mismatched packet does not turn quietly into other data. NULL fits every
// type; required fields are not checked here.
db::Value valueOfItem(const CellItem &cell, FieldType type) {
    if (cell.kind == CellItem::Null) return {};
    // The lambda has a return type so that it can stand in the conditional expressions below;
    // bad() throws before a value is due.
    const auto mismatch = [&]() -> db::Value {
        bad(QStringLiteral("valor de tipo diferente do campo %1").arg(fieldTypeName(type)));
    };
    const bool text = cell.kind == CellItem::Text;
    switch (type) {
        case FieldType::String:
        case FieldType::FixedString:
        case FieldType::Memo:
            return text ? db::Value(cell.text) : mismatch();
        case FieldType::Blob:
            return cell.kind == CellItem::Bytes ? db::Value(cell.bytes) : mismatch();
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt:
            return cell.kind == CellItem::Integer ? db::Value(cell.integer) : mismatch();
        case FieldType::Boolean:
            return cell.kind == CellItem::Bool ? db::Value(int(cell.integer)) : mismatch();
        case FieldType::Float:
            // The one widening allowed: an integer cell is taken for a float field, so 3 reads as
            // 3.0.
            if (cell.kind == CellItem::Double) return db::Value(cell.real);
            return cell.kind == CellItem::Integer ? db::Value(double(cell.integer)) : mismatch();
        case FieldType::Decimal:
            // The text must pass the transport's own decimal check before the database type parses
            // it.
            if (text && rpc::isDecimalText(cell.text))
                if (auto d = db::Decimal::fromString(cell.text)) return *d;
            return mismatch();
        case FieldType::Date:
            if (text)
                if (auto d = rpc::calendarDateFromText(cell.text)) return *d;
            return mismatch();
        case FieldType::Time:
            if (text)
                if (auto t = timeFromText(cell.text)) return *t;
            return mismatch();
        case FieldType::DateTime:
            if (text)
                if (auto t = timestampFromText(cell.text)) return *t;
            return mismatch();
    }
    return mismatch();
}

}  // namespace

// Reads a cell from a value tree, as deltas and parameters hold it, under the same rules as a
// streamed packet row.
db::Value decodeValue(const QCborValue &cell, FieldType type) {
    return valueOfItem(itemOf(cell), type);
}

QCborValue encodeFields(const FieldDefs &fields) {
    QCborArray a;
    for (const FieldDef &f : fields) a.append(fieldValue(f));
    return a;
}

// Rebuilds the definitions in the order sent, which matters because cells are matched to fields by
// position.
FieldDefs decodeFields(const QCborValue &value) {
    if (!value.isArray()) bad(QStringLiteral("campos"));
    FieldDefs fields;
    for (const QCborValue &item : value.toArray()) {
        QCborMap holder;
        const QCborMap &m = mapOf(item, holder);
        FieldDef f;
        f.name = textOf(m, QStringLiteral("n"));
        if (f.name.isEmpty()) bad(QStringLiteral("campo sem nome"));
        // Checked against the fields read so far, since a repeated name would make lookup by name
        // find just the first.
        if (fieldIndex(fields, f.name) >= 0) bad(QStringLiteral("campo %1 repetido").arg(f.name));
        const auto type = fieldTypeFromName(textOf(m, QStringLiteral("t")));
        if (!type) bad(QStringLiteral("tipo do campo %1").arg(f.name));
        f.type = *type;
        f.size = intOf(m, QStringLiteral("s"));
        f.precision = intOf(m, QStringLiteral("p"));
        f.scale = intOf(m, QStringLiteral("c"));
        const QCborValue required = m.value(QStringLiteral("r"));
        // A missing entry means not required; toBool on the undefined value gives false.
        if (!required.isUndefined() && !required.isBool()) bad(QStringLiteral("campo r"));
        f.required = required.toBool();
        const int bits = intOf(m, QStringLiteral("f"));
        // Bits other than the four known ones are ignored. The braces follow the member order of
        // flags, so reordering that struct would mix them up.
        f.flags = {bool(bits & kInKey), bool(bits & kInWhere), bool(bits & kInUpdate), bool(bits & kHidden)};
        f.originTable = textOf(m, QStringLiteral("ot"));
        f.originColumn = textOf(m, QStringLiteral("oc"));
        fields.append(f);
    }
    return fields;
}

PacketWriter::PacketWriter(FieldDefs fields)
    : fields_(std::move(fields)), writer_(std::make_unique<QCborStreamWriter>(&rows_)) {
    // The outer array is opened without a length, because the number of rows is not known yet;
    // finish() closes it. The stream writer holds the address of rows_, which must therefore not
    // move while the writer is in use.
    writer_->startArray();
}

// Destroying the unique_ptr needs the complete QCborStreamWriter type, which is included here.
PacketWriter::~PacketWriter() = default;

void PacketWriter::addRow(const Cells &row) {
    // Both checks come before anything is written, so a refused row leaves the stream as it was.
    // After finish() the outer array is closed, and a further row would land outside it.
    if (finished_) bad(QStringLiteral("linha depois do fim do pacote"));
    if (row.size() != size_t(fields_.size())) bad(QStringLiteral("linha com número errado de valores"));
    // The row is announced with a fixed length, so exactly that many items must follow; the check
    // above guarantees it.
    writer_->startArray(quint64(row.size()));
    for (qsizetype i = 0; i < fields_.size(); ++i)
        writeItem(*writer_, itemOfValue(row[size_t(i)], fields_[i].type));
    writer_->endArray();
}

QCborValue PacketWriter::finish() {
    // The flag lets finish() be called again: the array is closed once, and later calls build the
    // same map.
    if (!finished_) {
        writer_->endArray();
        finished_ = true;
    }
    QCborMap m;
    m.insert(kFields, encodeFields(fields_));
    // The rows go in as one byte string that itself holds CBOR, so decoding the outer map does not
    // create a value for each cell.
    m.insert(kRows, rows_);
    return m;
}

QCborValue encodePacket(const Packet &packet) {
    PacketWriter writer(packet.fields);
    for (const Cells &row : packet.rows) writer.addRow(row);
    return writer.finish();
}

// Accepts a packet only whole: an error in a row throws, and no partly filled packet is returned.
Packet decodePacket(const QCborValue &value) {
    QCborMap holder;
    const QCborMap &m = mapOf(value, holder);
    Packet packet;
    packet.fields = decodeFields(m.value(kFields));
    const QCborValue rows = m.value(kRows);
    // A missing "rows" entry is undefined, not a byte string, so it is refused; a packet without
    // rows carries an empty array instead.
    if (!rows.isByteArray()) bad(QStringLiteral("linhas"));
    const QByteArray bytes = rows.toByteArray();
    QCborStreamReader reader(bytes);
    if (!reader.isArray() || !reader.enterContainer()) bad(QStringLiteral("linhas"));
    const qsizetype width = packet.fields.size();
    // hasNext() turns false at the end of the array. The error test is needed as well, because a
    // broken stream must end the loop and reach the common check below.
    while (reader.lastError() == QCborError::NoError && reader.hasNext()) {
        if (!reader.isArray() || !reader.enterContainer()) bad(QStringLiteral("linha"));
        Cells cells;
        cells.reserve(size_t(width));
        for (qsizetype i = 0; i < width; ++i) {
            // A row of 2 values for 3 fields stops here with i = 2, before a cell is read past the
            // end of the row.
            if (!reader.hasNext())
                bad(QStringLiteral("linha com %1 valores para %2 campos").arg(i).arg(width));
            const CellItem cell = readItem(reader);
            // Tested before the cell is converted, otherwise broken CBOR would be reported as a
            // value of the wrong type.
            if (reader.lastError() != QCborError::NoError) break;
            cells.push_back(valueOfItem(cell, packet.fields[i].type));
        }
        if (reader.lastError() != QCborError::NoError) break;
        // The row must be used up at this point, both to refuse extra values and because
        // leaveContainer() requires it.
        if (reader.hasNext()) bad(QStringLiteral("linha com mais valores que campos"));
        reader.leaveContainer();
        packet.rows.push_back(std::move(cells));
    }
    if (reader.lastError() == QCborError::NoError) reader.leaveContainer();
    // The offset must equal the size of the byte string, so bytes left over after the outer array
    // are refused too.
    if (reader.lastError() != QCborError::NoError || reader.currentOffset() != bytes.size())
        bad(QStringLiteral("linhas mal formadas"));
    return packet;
}

// An insert carries new values only, a delete original values only, and a modification both.
// decodeDelta expects the same parts for each kind.
QCborValue encodeDelta(const Delta &delta) {
    QCborArray changes;
    const size_t width = size_t(delta.fields.size());
    for (const Change &c : delta.changes) {
        QCborMap m;
        m.insert(QStringLiteral("k"), c.kind == ChangeKind::Insert   ? QStringLiteral("i")
                                      : c.kind == ChangeKind::Modify ? QStringLiteral("m")
                                                                     : QStringLiteral("d"));
        if (c.kind != ChangeKind::Insert) {
            // encodeCells indexes by field without a check, so a short row has to be caught here.
            if (c.original.size() != width) bad(QStringLiteral("valores originais"));
            m.insert(QStringLiteral("o"), encodeCells(c.original, delta.fields));
        }
        if (c.kind != ChangeKind::Delete) {
            if (c.cells.size() != width) bad(QStringLiteral("valores novos"));
            QCborArray cells;
            // An untouched cell is sent as a marker of its own, not as null, so the receiver can
            // tell "leave it" from "set it to NULL".
            for (size_t i = 0; i < width; ++i)
                cells.append(c.cells[i].unchanged
                                 ? rpc::unchangedValue()
                                 : encodeValue(c.cells[i].value, delta.fields[qsizetype(i)].type));
            m.insert(QStringLiteral("v"), cells);
        }
        changes.append(m);
    }
    QCborMap m;
    m.insert(kFields, encodeFields(delta.fields));
    m.insert(kChanges, changes);
    return m;
}

Delta decodeDelta(const QCborValue &value) {
    QCborMap holder;
    const QCborMap &m = mapOf(value, holder);
    Delta delta;
    delta.fields = decodeFields(m.value(kFields));
    const QCborValue changes = m.value(kChanges);
    if (!changes.isArray()) bad(QStringLiteral("alterações"));
    for (const QCborValue &item : changes.toArray()) {
        QCborMap changeHolder;
        const QCborMap &cm = mapOf(item, changeHolder);
        Change c;
        // A missing kind reads as an empty text, matches no branch below and is refused.
        const QString kind = textOf(cm, QStringLiteral("k"));
        if (kind == u"i")
            c.kind = ChangeKind::Insert;
        else if (kind == u"m")
            c.kind = ChangeKind::Modify;
        else if (kind == u"d")
            c.kind = ChangeKind::Delete;
        else
            bad(QStringLiteral("tipo de alteração"));
        if (c.kind != ChangeKind::Insert)
            c.original = decodeCells(cm.value(QStringLiteral("o")), delta.fields);
        if (c.kind != ChangeKind::Delete) {
            const QCborValue v = cm.value(QStringLiteral("v"));
            // The equal count keeps fields[i] in range in the loop below.
            if (!v.isArray() || v.toArray().size() != delta.fields.size())
                bad(QStringLiteral("valores novos"));
            const QCborArray cells = v.toArray();
            // The marker is tested before decoding, since it is no value of the field's type. It
            // becomes a default cell, while a real value, NULL included, is stored with the
            // unchanged flag false.
            for (qsizetype i = 0; i < cells.size(); ++i) {
                const QCborValue cell = cells.at(i);
                if (rpc::isUnchanged(cell))
                    c.cells.push_back({});
                else
                    c.cells.push_back({false, decodeValue(cell, delta.fields[i].type)});
            }
        }
        delta.changes.push_back(std::move(c));
    }
    return delta;
}

// NULL is accepted for every parameter type, even one not supported below, because it returns
// before the type is looked at.
db::Value paramValue(const rpc::ProviderParam &param) {
    const QCborValue &v = param.value;
    if (v.isNull() || v.isUndefined()) return {};
    // The QCborValue conversions below give a default such as 0 or an empty text when the kind is
    // wrong, so a mismatch has to be caught first.
    if (!rpc::valueMatches(param.type, v))
        throw PacketError(QStringLiteral("Parâmetro %1 com valor de outro tipo").arg(param.name));
    using P = rpc::ParamType;
    switch (param.type) {
        case P::Text:
            return v.toString();
        case P::Boolean:
            return db::Value(v.toBool() ? 1 : 0);
        case P::Int32:
        case P::Int64:
            return db::Value(qint64(v.toInteger()));
        case P::Double:
            return v.toDouble();
        case P::Decimal:
            // Decimals, dates and times arrive as text and share the cell decoder, so badly formed
            // text raises a PacketError here as well.
            return decodeValue(v, FieldType::Decimal);
        case P::Date:
            return decodeValue(v, FieldType::Date);
        case P::Time:
            return decodeValue(v, FieldType::Time);
        case P::DateTime:
            return decodeValue(v, FieldType::DateTime);
        case P::Blob:
        case P::Stream:
            return v.toByteArray();
        case P::Variant:
            // A variant takes its type from the CBOR item itself. A date sent as text therefore
            // stays text, and a boolean becomes the integer 0 or 1; arrays and maps end in the
            // error below.
            if (v.isString()) return v.toString();
            if (v.isInteger()) return db::Value(qint64(v.toInteger()));
            if (v.isDouble()) return v.toDouble();
            if (v.isBool()) return db::Value(v.toBool() ? 1 : 0);
            if (v.isByteArray()) return v.toByteArray();
            break;
        default:
            break;
    }
    throw PacketError(QStringLiteral("Parâmetro %1 de tipo não suportado").arg(param.name));
}

db::Params paramsFrom(const QList<rpc::ProviderParam> &params) {
    db::Params result;
    // Parameters are set by name in the order received; the first one that cannot be converted
    // throws, and no list is returned.
    for (const rpc::ProviderParam &p : params) result.set(p.name, paramValue(p));
    return result;
}

}  // namespace qxs::dataset
