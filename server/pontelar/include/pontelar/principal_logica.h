#pragma once

// The main form's logic without widgets: the form's creation steps on the windowed host (configuration,
// transport, log line, first heartbeat, the application-level connection), the per-session trace switches
// and the trace file's viewer, and the log lines of failed actions.

#include <QString>
#include <exception>
#include <functional>

#include "server/conexao_mestrio.h"
#include "server/mestrio_service.h"

namespace qxs::pontelar {

// The transport's port before it is started.
inline constexpr int kPortaPadraoTransporte = 211;

class PrincipalLogica {
public:
    PrincipalLogica(server::TMestrioService &host, server::TdmConexaoMestrio &aplicacao);

    // Steps 1 to 4 of the form's creation. A missing ConexaoServidor.dat shows its error dialog; the
    // transport then does not listen. Returns the text of lblPorta.
    QString inicia();
    // Step 5: the application-level connection configured, not opened. Throws without a configuration.
    void configuraConexao();

    // "Habilita Monitor" / "Desabilita Monitor": the trace of that session's TdmConexaoMestrio (nothing for
    // a session that is gone or has no instance yet).
    void habilitaMonitor(qint64 id, bool ativar);
    // "Visualiza Monitor": opens the session's trace file with the viewer; the dialogs "Arquivo não
    // encontrado!" (no file) and "Erro ao abrir o arquivo " + name (the viewer did not start).
    void visualizaMonitor(qint64 id);

    // Writes "TfrmPrincipal." + action + " " + the error's text to ServerQxS.log.
    void registraErro(const char *acao, const std::exception &erro) const;

    // The viewer of a local file, started from an argument list (by default the desktop's viewer for it);
    // false when it did not start.
    std::function<bool(const QString &arquivo)> abreArquivo;

    server::TMestrioService &host() { return host_; }

private:
    server::TMestrioService &host_;
    server::TdmConexaoMestrio &aplicacao_;
};

// lblConexao's text for a number of sessions.
QString textoConexao(int quantidade);

}  // namespace qxs::pontelar
