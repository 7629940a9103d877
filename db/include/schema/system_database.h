#pragma once

#include "schema/ddl.h"

#include <QString>

namespace qxs::schema {

// Creates the system's embedded Firebird database at path: the integration tables, the DMS tables the
// system touches (a stand-in DMS) and the one row of GER_DBVERSAO that gives the database time. The
// folder is created when missing. Throws db::DbError, also when the file exists.
void createSystemDatabase(const QString &path);

// Creates the database unless the file exists; true when it was created.
bool ensureSystemDatabase(const QString &path);

// The scripts kept in db/ for the database administrator, as the generator writes them.
enum class TableSet { Integration, Dms };
QString tableScript(Dialect dialect, TableSet set);

}  // namespace qxs::schema
