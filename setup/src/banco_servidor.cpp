/*
 * Opens the server's own database and later writes that same connection into the registered rows.
 * AbreConexaoBanco has to run first, since it fills the configuration that ApontaRegistros reads.
 * A problem with the configuration files or the database type is raised as ErroInstalacao, which
 * ends the run.
 */
#include "setup/banco_servidor.h"

#include "server/connection_settings.h"
#include "server/source_password.h"
#include "setup/atualizacao_servidor.h"
#include "setup/lista_pacote.h"
#include "utility/dialogs.h"

namespace qxs::setup {
namespace {

// There is no where clause, so every row of the table receives the same connection.
const QString kSqlRegistros = QStringLiteral(
    "update QXS_REGISTROS set BANCO = :BANCO, CONEXAO = :CONEXAO, USUARIO = :USUARIO, SENHA = :SENHA");

}  // namespace

db::Connection AbreConexaoBanco(server::ConfiguracaoServidor &config, const server::SegredosServidor &segredos) {
    config.AbreArqIni();
    if (!config.AbreArqDat()) {
        // The detailed reason is shown in a dialog at once; the exception carries only the general
        // text into the failure list.
        utility::mostraErro(config.mensagemErro());
        throw ErroInstalacao(QStringLiteral("Erro ao abrir arquivo INI/DAT."));
    }
    const auto parametros = server::parametrosBanco(config.BancoDados, config, segredos);
    if (!parametros)
        throw ErroInstalacao(QStringLiteral("Nenhum driver atende o tipo de banco [") + config.BancoDados +
                             QStringLiteral("]."));
    return db::Connection::open(*parametros);
}

void ApontaRegistros(db::Connection &conexao, const server::ConfiguracaoServidor &config) {
    db::Params valores;
    valores.set(QStringLiteral("BANCO"), LetraBanco(config.BancoDados));
    valores.set(QStringLiteral("CONEXAO"), config.DataBase);
    valores.set(QStringLiteral("USUARIO"), config.sPbUsuarioOracle);
    // The password goes into the table in the form made by cifraSenhaOrigem, not as it stands in
    // the configuration.
    valores.set(QStringLiteral("SENHA"), server::cifraSenhaOrigem(config.SenhadoBanco));
    conexao.begin();
    conexao.execute(kSqlRegistros, valores);
    conexao.commit();
}

}  // namespace qxs::setup
