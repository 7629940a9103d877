#pragma once

#include <QString>

namespace qxs::db {

enum class ColumnType {
    SmallInt,
    Integer,
    BigInt,
    Decimal,  // exact number with a scale (NUMERIC, DECIMAL)
    Float,
    Boolean,
    FixedText,  // CHAR
    Text,       // VARCHAR
    Memo,       // text BLOB, CLOB, VARCHAR(MAX)
    Blob,       // binary BLOB
    Date,
    Time,
    Timestamp,
    Unknown,
};

// A result column. size: characters for texts, digits for numbers, 0 for BLOBs and dates.
struct Column {
    QString name;
    ColumnType type = ColumnType::Unknown;
    int size = 0;
    int scale = 0;  // digits after the decimal point
    bool nullable = true;
    QString baseTable;   // empty for an expression
    QString baseColumn;  // empty for an expression
};

}  // namespace qxs::db
