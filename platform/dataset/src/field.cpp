/*
 * Describes the columns of a data set: what type a database column becomes, which of its
 * attributes are kept, and the text name by which a type travels in a packet. One table serves the
 * name lookup in both directions. The lookups report a miss through their result, an empty string,
 * nullopt or -1, and leave the error to the caller.
 */
#include "dataset/field.h"

#include <array>
#include <utility>

#include "rtl/text.h"

namespace qxs::dataset {

namespace {

// These names are written into packets and read back from them, so changing one breaks the
// exchange with a peer that has the old name. The length must equal the number of entries, as
// spare slots would hold null names.
constexpr std::array<std::pair<FieldType, const char *>, 13> kTypeNames{{
    {FieldType::String, "string"},
    {FieldType::FixedString, "fixedstring"},
    {FieldType::Memo, "memo"},
    {FieldType::Blob, "blob"},
    {FieldType::SmallInt, "smallint"},
    {FieldType::Integer, "integer"},
    {FieldType::LargeInt, "largeint"},
    {FieldType::Float, "float"},
    {FieldType::Decimal, "decimal"},
    {FieldType::Boolean, "boolean"},
    {FieldType::Date, "date"},
    {FieldType::Time, "time"},
    {FieldType::DateTime, "datetime"},
}};

// There is no default case, so a compiler can warn when a column type is added; the last return
// covers a value outside the enumeration. An unknown column type reads as a string.
FieldType typeOfColumn(db::ColumnType type) {
    switch (type) {
        case db::ColumnType::SmallInt:
            return FieldType::SmallInt;
        case db::ColumnType::Integer:
            return FieldType::Integer;
        case db::ColumnType::BigInt:
            return FieldType::LargeInt;
        case db::ColumnType::Decimal:
            return FieldType::Decimal;
        case db::ColumnType::Float:
            return FieldType::Float;
        case db::ColumnType::Boolean:
            return FieldType::Boolean;
        case db::ColumnType::FixedText:
            return FieldType::FixedString;
        case db::ColumnType::Text:
        case db::ColumnType::Unknown:
            return FieldType::String;
        case db::ColumnType::Memo:
            return FieldType::Memo;
        case db::ColumnType::Blob:
            return FieldType::Blob;
        case db::ColumnType::Date:
            return FieldType::Date;
        case db::ColumnType::Time:
            return FieldType::Time;
        case db::ColumnType::Timestamp:
            return FieldType::DateTime;
    }
    return FieldType::String;
}

}  // namespace

QString fieldTypeName(FieldType type) {
    for (const auto &[t, name] : kTypeNames)
        if (t == type) return QString::fromLatin1(name);
    return {};
}

// The match is exact: "integer" is found, "Integer" is not.
std::optional<FieldType> fieldTypeFromName(const QString &name) {
    for (const auto &[t, n] : kTypeNames)
        if (name == QLatin1String(n)) return t;
    return std::nullopt;
}

bool isLongType(FieldType type) {
    return type == FieldType::Memo || type == FieldType::Blob;
}

bool isNumericType(FieldType type) {
    switch (type) {
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::Float:
        case FieldType::Decimal:
            return true;
        default:
            return false;
    }
}

FieldDef fieldFromColumn(const db::Column &column) {
    FieldDef field;
    field.name = column.name;
    field.type = typeOfColumn(column.type);
    // A decimal column's size is its digit count, so size 10 with scale 2 gives precision 10 and
    // scale 2 and leaves field.size alone. Memos and blobs get no size.
    switch (field.type) {
        case FieldType::String:
        case FieldType::FixedString:
            field.size = column.size;
            break;
        case FieldType::Decimal:
            field.precision = column.size;
            field.scale = column.scale;
            break;
        default:
            break;
    }
    field.originTable = column.baseTable;
    field.originColumn = column.baseColumn;
    // Only a column of a table can demand a value; expressions are nullable by nature.
    field.required = !column.nullable && !column.baseTable.isEmpty();
    return field;
}

// Takes the first match in field order; decodeFields uses a result of 0 or more to refuse a
// repeated name.
int fieldIndex(const FieldDefs &fields, const QString &name) {
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (rtl::sameTextAscii(fields[i].name, name)) return int(i);
    return -1;
}

}  // namespace qxs::dataset
