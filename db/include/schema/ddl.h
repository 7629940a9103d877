#pragma once

#include "schema/tables.h"

#include <QString>
#include <QStringList>

namespace qxs::schema {

enum class Dialect { Firebird, Oracle, SqlServer };

// The statements that create the tables (CREATE TABLE with its primary key, then CREATE INDEX), one
// per entry, without terminator.
QStringList createStatements(Dialect dialect, const std::vector<TableDef> &tables);

// A script for the database administrator: a heading, each table's note as a comment and the
// statements, each ended by ";" (SQL Server: "GO" lines).
QString createScript(Dialect dialect, const std::vector<TableDef> &tables, const QString &heading);

}  // namespace qxs::schema
