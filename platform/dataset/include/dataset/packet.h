#pragma once

// The data packet and the delta that travel between client data sets and server providers, and their
// CBOR form (the transport carries them as opaque values).
//
// Packet:  {fields: [field...], rows: bytes}, the bytes holding one CBOR array of rows, each an array of
//          cells (embedded, so that a large packet is neither built nor parsed as a tree of values)
// Delta:   {fields: [field...], changes: [{k: "i"|"m"|"d", o: [cell...], v: [cell...]}...]}
//          o: the values the row had when read (modify, delete); v: the new values (insert, modify),
//          where a cell that was not written is "unchanged" (CBOR undefined) and a cell set to NULL is null.
// Field:   {n: name, t: type name, s: size, p: precision, c: scale, r: required, f: flag bits,
//           ot: origin table, oc: origin column}
// Cells follow the transport's value forms: text, integers, float64, decimals as text ("-12.50"),
// dates "yyyy-MM-dd", times "HH:mm:ss.ffff", date-times "yyyy-MM-ddTHH:mm:ss.ffff" (tenths of a
// millisecond, the database's precision), Booleans as CBOR bool, BLOBs as byte strings.

#include <QByteArray>
#include <QCborValue>
#include <QList>
#include <memory>
#include <optional>
#include <vector>

#include "dataset/errors.h"
#include "dataset/field.h"
#include "db/params.h"
#include "db/value.h"
#include "rpc/provider.h"

class QCborStreamWriter;

namespace qxs::dataset {

using Cells = std::vector<db::Value>;

// A cell of a delta: a value, or "unchanged".
struct DeltaCell {
    bool unchanged = true;
    db::Value value;
    friend bool operator==(const DeltaCell &, const DeltaCell &) = default;
};

enum class ChangeKind { Insert, Modify, Delete };

struct Change {
    ChangeKind kind = ChangeKind::Insert;
    Cells original;                // modify, delete: one value per field
    std::vector<DeltaCell> cells;  // insert, modify: one cell per field
};

struct Packet {
    FieldDefs fields;
    std::vector<Cells> rows;
};

struct Delta {
    FieldDefs fields;
    std::vector<Change> changes;
};

// Encoders and decoders; decoders throw PacketError for anything of another layout, a cell that does not
// match its field's type, or a row of the wrong length.
QCborValue encodeValue(const db::Value &value, FieldType type);
db::Value decodeValue(const QCborValue &cell, FieldType type);
QCborValue encodeFields(const FieldDefs &fields);
FieldDefs decodeFields(const QCborValue &value);
QCborValue encodePacket(const Packet &packet);
// Writes a packet row by row (a provider streaming the rows of a query).
class PacketWriter {
public:
    explicit PacketWriter(FieldDefs fields);
    PacketWriter(const PacketWriter &) = delete;
    PacketWriter &operator=(const PacketWriter &) = delete;
    ~PacketWriter();

    const FieldDefs &fields() const { return fields_; }
    // Throws PacketError for a row of another width or after finish().
    void addRow(const Cells &row);
    QCborValue finish();

private:
    FieldDefs fields_;
    QByteArray rows_;
    std::unique_ptr<QCborStreamWriter> writer_;
    bool finished_ = false;
};
Packet decodePacket(const QCborValue &value);
QCborValue encodeDelta(const Delta &delta);
Delta decodeDelta(const QCborValue &value);

// A value converted to a field's type (texts read without locale, as db::Value does); throws
// DataSetError when it cannot be.
db::Value coerceValue(const db::Value &value, FieldType type);
// Idem for a field: decimals also take at least the field's scale ("2.5" into scale 2 is 2.50).
db::Value coerceToField(const db::Value &value, const FieldDef &field);

// Provider parameters (transport form) as database parameters, bound by name; throws PacketError for a
// value that does not match its declared type.
db::Value paramValue(const rpc::ProviderParam &param);
db::Params paramsFrom(const QList<rpc::ProviderParam> &params);

}  // namespace qxs::dataset
