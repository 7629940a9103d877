#pragma once

// `TfrmAtualizaServer`, Renovix's window "Instalação / Atualização Integração ZK (Server)": its button runs
// the server installation, whose parameters the dialog `TfrmMntParametro` asks (a new dialog each run).

#include "setup/atualizacao_servidor.h"
#include "setup/janela_instalacao.h"

namespace qxs::setup {

inline const QString kTituloRenovix = QStringLiteral("Instalação / Atualização Integração ZK (Server)");

class TfrmAtualizaServer : public JanelaInstalacao {
    Q_OBJECT
public:
    explicit TfrmAtualizaServer(AtualizacaoServidor &execucao, QWidget *parent = nullptr);
    bool btnExecutaClick();

private:
    AtualizacaoServidor &execucao_;
};

}  // namespace qxs::setup
