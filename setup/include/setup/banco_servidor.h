#pragma once

// The server installer's own connection to the database: the server's configuration files and settings,
// read as the server reads them, and the step that points every configured record at that database.

#include "db/connection.h"
#include "server/server_config.h"
#include "server/server_secrets.h"

namespace qxs::setup {

// AbreConexaoBanco: locates and reads ConexaoServidor.dat (and senhabd.dat) and opens the database with the
// driver of its kind. A missing file shows "[Erro 2001] …" and raises "Erro ao abrir arquivo INI/DAT."; a
// kind without a driver or a failed open raises with the driver's text (ErroInstalacao, db::DbError).
db::Connection AbreConexaoBanco(server::ConfiguracaoServidor &config, const server::SegredosServidor &segredos);

// Sets, in every QXS_REGISTROS row, BANCO to the kind's letter, CONEXAO to "[DATABASE]", USUARIO to the Oracle
// user and SENHA to the database password sealed with the server's key, with bound values, in one
// transaction.
void ApontaRegistros(db::Connection &conexao, const server::ConfiguracaoServidor &config);

}  // namespace qxs::setup
