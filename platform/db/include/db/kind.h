#pragma once

#include <QString>
#include <optional>

namespace qxs::db {

enum class DatabaseKind { Firebird, Oracle, SqlServer };

// The kind a configured name stands for, exactly as the system writes it: "INTERBASE", "FIREBIRD",
// "IB" and "F" mean Firebird; "ORACLE" and "O" Oracle; "SQLSERVER" and "S" SQL Server. Anything else
// (lower case, "I" for Informix…) has no driver and gives no kind.
std::optional<DatabaseKind> databaseKindFromName(const QString &name);

// "FIREBIRD", "ORACLE", "SQLSERVER".
QString databaseKindName(DatabaseKind kind);

}  // namespace qxs::db
