/*
 * Forwards the server's literal and dialect routines to the sqltext library, naming the Server
 * build for dates and for the converter; the date-time literal takes no build.
 */
#include "engine/server_sql.h"

#include "sqltext/compat_banco.h"

namespace qxs::engine {

QString dataPSql(rtl::DateTime value, const QString &kind) {
    return sqltext::dataPSql(value, kind, sqltext::LiteralBuild::Server);
}

QString dataHoraPSql(rtl::DateTime value, const QString &kind) {
    return sqltext::dataHoraPSql(value, kind);
}

QString compatBanco(const QString &statement, const QString &kind, int branch, bool colonAllowed) {
    return sqltext::compatBanco(statement, kind, branch, colonAllowed, sqltext::ConverterBuild::Server);
}

}  // namespace qxs::engine
