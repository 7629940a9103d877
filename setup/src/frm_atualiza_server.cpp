/*
 * Connects the server installation's run to its window. The run asks for its parameters through a
 * callback that opens a modal dialog, and the button starts the run inside the base window's busy
 * state.
 */
#include "setup/frm_atualiza_server.h"

#include <QPushButton>

#include "setup/frm_mnt_parametro.h"

namespace qxs::setup {

TfrmAtualizaServer::TfrmAtualizaServer(AtualizacaoServidor &execucao, QWidget *parent)
    : JanelaInstalacao(kTituloRenovix, execucao, parent), execucao_(execucao) {
    setObjectName(QStringLiteral("frmAtualizaServer"));
    execucao_.mostraParametros = [this](ParametrosServidor &p) {
        TfrmMntParametro dialogo(p, this);
        // On rejection p stays as the run passed it.
        if (dialogo.exec() != QDialog::Accepted) return false;
        p = dialogo.valores();
        return true;
    };
    connect(btnExecuta, &QPushButton::clicked, this, [this] { btnExecutaClick(); });
}

bool TfrmAtualizaServer::btnExecutaClick() {
    return executaNaJanela([this] { return execucao_.btnExecutaClick(); });
}

}  // namespace qxs::setup
