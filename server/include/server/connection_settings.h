#pragma once

// The settings of a session's database connection for each database kind, and the statements that run
// right after it opens.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "db/connection.h"
#include "server/server_config.h"
#include "server/server_secrets.h"

namespace qxs::server {

// Driver choices of `DriverBanco` (the vendor drivers; empty means the stock driver of the kind).
inline constexpr const char *kDriverOracleFornecedor = "dbexpoda40.dll";
inline constexpr const char *kDriverInterBaseFornecedor = "dbexpida40.dll";
inline constexpr const char *kDriverSqlServerFornecedor = "dbexpsda40.dll";

// The driver of a kind: its name ("DevartSQLServer", "Firebird"…) and whether it is the vendor's.
struct DriverEscolhido {
    QString nome;
    bool fornecedor = false;
};

// What ConectaBanco chooses for a kind: ORACLE and SQLSERVER their vendor drivers; any other kind keeps
// the current choice.
QString escolheDriver(const QString &bancoDados, const QString &driverAtual);

// The driver that a kind and a choice give; nullopt for a kind the table does not know (compared
// exactly, case and blanks included).
std::optional<DriverEscolhido> driverDoTipo(const QString &bancoDados, const QString &driverBanco);

// The connection's settings as "Name=Value" pairs in their order, for the kind and driver; empty for a
// kind the table does not know. The passwords appear as they are: never log the list.
QStringList parametrosConexao(const QString &bancoDados, const QString &driverBanco,
                              const ConfiguracaoServidor &config, const SegredosServidor &segredos);

// The data-access layer's parameters for the same settings; nullopt for a kind the table does not know.
// INTERBASE and FIREBIRD open the Firebird driver; SQLSERVER splits [DATABASE] at its first ":" into host
// and database.
std::optional<db::ConnectionParams> parametrosBanco(const QString &bancoDados,
                                                    const ConfiguracaoServidor &config,
                                                    const SegredosServidor &segredos);

// The statement that the vendor SQL Server driver runs after every connect.
inline constexpr const char *kComandoIdiomaSqlServer = "SET LANGUAGE 'Brazilian'";
// Statements run right after a connection of that driver opens (empty for most).
QStringList comandosAposConectar(const DriverEscolhido &driver);

// The Oracle sequence that the server creates when it is missing.
inline constexpr const char *kConsultaSequenciaOracle =
    "select SEQUENCE_NAME from USER_SEQUENCES where SEQUENCE_NAME = 'QXS_CONTADOR_SEQ'";
inline constexpr const char *kCriaSequenciaOracle =
    "CREATE SEQUENCE QXS_CONTADOR_SEQ START WITH 1 INCREMENT BY 1 MINVALUE 1 MAXVALUE 99999999999999 "
    "NOCYCLE CACHE 20 NOORDER";

// The check that runs on every ConectaBanco that finds an open Oracle connection: the sequence query
// (`temLinha` answers whether it returned a row) and, when it returned none, the creation as a statement
// of ExecutaDML (`executaDML`, which records its own failure).
void garanteSequenciaOracle(const std::function<bool(const QString &)> &temLinha,
                            const std::function<bool(const QString &)> &executaDML);

}  // namespace qxs::server
