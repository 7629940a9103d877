/*
 * Translates between configured names and DatabaseKind. Matching is exact, so "firebird" gives
 * nullopt, and aliases are not kept: "IB" comes back as "FIREBIRD".
 */
#include "db/kind.h"

namespace qxs::db {

std::optional<DatabaseKind> databaseKindFromName(const QString &name) {
    if (name == "FIREBIRD" || name == "INTERBASE" || name == "IB" || name == "F")
        return DatabaseKind::Firebird;
    if (name == "ORACLE" || name == "O") return DatabaseKind::Oracle;
    if (name == "SQLSERVER" || name == "S") return DatabaseKind::SqlServer;
    return std::nullopt;
}

QString databaseKindName(DatabaseKind kind) {
    switch (kind) {
        case DatabaseKind::Firebird:
            return "FIREBIRD";
        case DatabaseKind::Oracle:
            return "ORACLE";
        case DatabaseKind::SqlServer:
            return "SQLSERVER";
    }
    return {};
}

}  // namespace qxs::db
