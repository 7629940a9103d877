/*
 * Reads the connection file of a folder and turns it into a connection module and the arguments to
 * open it. The path starts at LeArquivoConexao, goes through ConexaoMonitor::de, and ends with
 * argumentos() being given to the module that moduloMonitor builds.
 */
#include "monitor/arquivo_conexao.h"

#include <QDir>

#include "utility/dialogs.h"

namespace qxs::monitor {

std::optional<client::ArquivoConexao> LeArquivoConexao(const QString &pasta) {
    auto conexao = client::leConexaoDat(pasta, client::LeituraLinhas::ComoEscritas);
    // The failure is shown here, with the absolute path, and an empty result is still returned, so
    // a caller needs to stop but not to report it again.
    if (!conexao)
        utility::mostraErro(QStringLiteral("Arquivo \r\n[") +
                            QDir(pasta).absoluteFilePath(QString::fromLatin1(client::kArquivoConexaoCliente)) +
                            QStringLiteral("]\r\nnão foi localizado."));
    return conexao;
}

std::unique_ptr<client::TdmConexaoQxSZK> moduloMonitor(const QString &pasta, bool mostraErro,
                                                       const std::optional<client::TIdIPWatch::Opcoes> &ip) {
    client::OpcoesConexaoQxSZK o;
    o.par = client::leParArquivo(pasta);
    o.mostraErroConexao = mostraErro;
    if (ip) o.ip = *ip;
    return std::make_unique<client::TdmConexaoQxSZK>(std::move(o));
}

ConexaoMonitor ConexaoMonitor::de(const client::ArquivoConexao &arquivo) {
    // The values are matched by position, so their order must follow the members of
    // ConexaoMonitor.
    return {arquivo.Host, arquivo.BancoDados, arquivo.DataBase, arquivo.Usuario, arquivo.Senha, arquivo.Porta};
}

client::ArgumentosConexao ConexaoMonitor::argumentos() const {
    // The two names cross over: DataBase goes to pBanco, while BancoDados goes to pDataBase.
    return {.pBanco = DataBase, .pHost = Host, .pDataBase = BancoDados, .pUsuario = UsuarioBD, .pSenha = SenhaBD,
            .pPorta = Porta};
}

QString ConexaoMonitor::textoPainel(const QString &databaseRemoto, bool conexaoAberta) const {
    return QStringLiteral("Banco -> [") + DataBase + QLatin1Char('/') + databaseRemoto +
           QStringLiteral("]   Usuário -> [") + UsuarioBD + QStringLiteral("]") +
           (conexaoAberta ? QStringLiteral("  [Conexão OK]") : QString());
}

}  // namespace qxs::monitor
