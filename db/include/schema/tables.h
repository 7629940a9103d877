#pragma once

#include <vector>

namespace qxs::schema {

// Column types, mapped to each database kind by the DDL generator.
enum class ColumnType {
    Text,       // VARCHAR(width)
    Integer,    // 32-bit whole number
    BigInt,     // 64-bit whole number
    Numeric,    // exact number: width digits, scale after the point
    Timestamp,  // date and time
    Date,       // date only (DATETIME on SQL Server)
    LongText,   // text BLOB, CLOB, VARCHAR(MAX)
};

struct ColumnDef {
    const char *name;
    ColumnType type;
    int width = 0;
    int scale = 0;
    bool identity = false;  // filled by the database (identity column) where the kind has one
};

struct TableDef {
    const char *name;
    std::vector<ColumnDef> columns;          // in the order of the seed and the export
    std::vector<const char *> key;           // primary key (its columns are NOT NULL); empty for none
    std::vector<const char *> indexes = {};  // one-column secondary indexes
    const char *note = nullptr;              // written as a comment above the table
};

// The integration tables (names beginning QXS_), in the order their scripts create them.
const std::vector<TableDef> &integrationTables();

// The width of a text column of an integration table (names as written in the definitions); 0 when the
// table or the column is unknown or the column is no text of a fixed width.
int integrationTextWidth(const char *table, const char *column);

// The DMS tables and the columns of them that the system reads and writes. They belong to the DMS:
// the system never creates them in a real installation; the embedded default and the tests do, so
// that the system runs against a stand-in DMS.
const std::vector<TableDef> &dmsTables();

}  // namespace qxs::schema
