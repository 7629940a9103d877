/*
 * Builds ColumnDef values so that a table description reads as a plain list of columns. Fields
 * that a function leaves out keep the defaults of ColumnDef: width 0, scale 0, no identity.
 */
#pragma once

#include "schema/tables.h"

// Short constructors for the table descriptions.
namespace qxs::schema::columns {

inline ColumnDef text(const char *name, int width) {
    return {name, ColumnType::Text, width};
}
inline ColumnDef flag(const char *name) {
    return {name, ColumnType::Text, 1};
}  // "S" or "N"
inline ColumnDef integer(const char *name) {
    return {name, ColumnType::Integer};
}
inline ColumnDef bigint(const char *name) {
    return {name, ColumnType::BigInt};
}
// digits counts both sides of the point: 15 digits with scale 2 leave 13 before it.
inline ColumnDef numeric(const char *name, int digits, int scale = 0) {
    return {name, ColumnType::Numeric, digits, scale};
}
inline ColumnDef timestamp(const char *name) {
    return {name, ColumnType::Timestamp};
}
inline ColumnDef date(const char *name) {
    return {name, ColumnType::Date};
}
inline ColumnDef longText(const char *name) {
    return {name, ColumnType::LongText};
}
inline ColumnDef identity(const char *name) {
    return {name, ColumnType::Integer, 0, 0, true};
}

}  // namespace qxs::schema::columns
