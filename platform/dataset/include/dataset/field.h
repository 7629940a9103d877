#pragma once

// Field definitions of a data set: what a column holds and how the server's resolver may use it.

#include <QList>
#include <QString>
#include <optional>

#include "db/column.h"

namespace qxs::dataset {

enum class FieldType {
    String,       // variable text, size in characters
    FixedString,  // fixed-length text, size in characters
    Memo,         // long text
    Blob,         // bytes
    SmallInt,
    Integer,
    LargeInt,
    Float,
    Decimal,  // exact number: precision digits, scale after the point
    Boolean,
    Date,
    Time,
    DateTime,
};

// The type's name in packets ("string", "integer", ...).
QString fieldTypeName(FieldType type);
std::optional<FieldType> fieldTypeFromName(const QString &name);
// Long texts and BLOBs: never used to find a row.
bool isLongType(FieldType type);
// Integers, floats and exact decimals.
bool isNumericType(FieldType type);

// How the server's resolver treats a column.
struct ProviderFlags {
    bool inKey = false;    // part of the row's key
    bool inWhere = true;   // used to find the row when every column finds it
    bool inUpdate = true;  // written by inserts and updates
    bool hidden = false;   // sent to the client only for the resolver
    friend bool operator==(const ProviderFlags &, const ProviderFlags &) = default;
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;       // characters for texts
    int precision = 0;  // digits of a decimal
    int scale = 0;      // digits after the point of a decimal
    bool required = false;
    ProviderFlags flags = {};
    // Where the column comes from, as the database describes it (empty for an expression).
    QString originTable = {};
    QString originColumn = {};
    // Client-only presentation and use (kept across loads, never sent in packets).
    QString displayFormat = {};
    int alignment = 0;     // Qt::Alignment flags; 0: the type's default
    QString displayLabel = {};  // the name shown for the field; empty: its name
    int tag = 0;           // a number the program attaches to the field
    bool calculated = false;  // computed on the client, not read from the database

    friend bool operator==(const FieldDef &, const FieldDef &) = default;
};

using FieldDefs = QList<FieldDef>;

// The field definition of a result column (flags at their defaults).
FieldDef fieldFromColumn(const db::Column &column);

// The field's display name: its label, or its name when it has none.
inline const QString &displayName(const FieldDef &field) {
    return field.displayLabel.isEmpty() ? field.name : field.displayLabel;
}

// Index of a field by name ignoring ASCII case; -1 when absent.
int fieldIndex(const FieldDefs &fields, const QString &name);

}  // namespace qxs::dataset
