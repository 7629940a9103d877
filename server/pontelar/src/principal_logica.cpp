/*
 * Carries out the form's actions on the host and keeps no state besides references and the
 * replaceable viewer function. `inicia` and `configuraConexao` are called once in that order by
 * the form's creation; the trace actions then take a session id from the grid. Errors are left to
 * the caller, which passes them to `registraErro`.
 */
#include "pontelar/principal_logica.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <mutex>

#include "server/sql_trace.h"
#include "utility/dialogs.h"

namespace qxs::pontelar {

QString textoConexao(int quantidade) {
    return QString::number(quantidade) + QStringLiteral(" usuário(s) conectado(s)");
}

PrincipalLogica::PrincipalLogica(server::TMestrioService &host, server::TdmConexaoMestrio &aplicacao)
    : abreArquivo(
          [](const QString &arquivo) { return QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo)); }),
      host_(host),
      aplicacao_(aplicacao) {}

QString PrincipalLogica::inicia() {
    // A missing configuration is reported but does not stop the steps below. The port then stays 0
    // and the label shows 211, the default.
    if (!host_.leConfiguracaoEInicia(aplicacao_))
        utility::mostraErro(aplicacao_.configuracao().mensagemErro());
    host_.GravaLog(QStringLiteral("Iniciando aplicação."));
    host_.ligaMonitor();
    const quint16 porta = host_.porta();
    return QStringLiteral("Porta de Conexão: ") +
           QString::number(porta != 0 ? int(porta) : kPortaPadraoTransporte);
}

void PrincipalLogica::configuraConexao() {
    aplicacao_.ConectaBanco(false);
}

void PrincipalLogica::habilitaMonitor(qint64 id, bool ativar) {
    server::TdmMestrioInterface *usuarios = host_.usuarios();
    if (!usuarios) return;
    // Under the users lock the session's instance cannot go away (its disconnect removes it under the lock).
    std::lock_guard trava(usuarios->csPbAtulizaTela);
    // Both lookups stay under the lock taken above, so the pointer remains valid until
    // `HabilitaMonitor` returns.
    if (!host_.registro().temSessao(id)) return;
    if (server::TdmConexaoMestrio *instancia = host_.registro().conexaoServer(id))
        instancia->HabilitaMonitor(ativar);
}

void PrincipalLogica::visualizaMonitor(qint64 id) {
    const QString arquivo = server::arquivoMonitor(host_.ambiente().pastaPrograma, id);
    if (!QFileInfo::exists(arquivo)) {
        utility::mostraErro(QStringLiteral("Arquivo não encontrado!"));
        return;
    }
    // A viewer that throws is not handled here; only a false result leads to the dialog.
    if (!abreArquivo(arquivo)) utility::mostraErro(QStringLiteral("Erro ao abrir o arquivo ") + arquivo);
}

void PrincipalLogica::registraErro(const char *acao, const std::exception &erro) const {
    // For a failure in "FormCreate" the line begins "TfrmPrincipal.FormCreate " and goes on with
    // the error's text.
    host_.GravaLog(QStringLiteral("TfrmPrincipal.") + QString::fromLatin1(acao) + u' ' +
                   server::textoDoErro(erro));
}

}  // namespace qxs::pontelar
