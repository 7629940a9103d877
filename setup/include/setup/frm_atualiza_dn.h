#pragma once

// `TfrmAtualizaDN`, Renovo's window "Instalação / Atualização Integração ZK (DN)": its button runs the
// dealer installation; the input boxes of the run are the window's.

#include "setup/atualizacao_dn.h"
#include "setup/janela_instalacao.h"

namespace qxs::setup {

inline const QString kTituloRenovo = QStringLiteral("Instalação / Atualização Integração ZK (DN)");

class TfrmAtualizaDN : public JanelaInstalacao {
    Q_OBJECT
public:
    explicit TfrmAtualizaDN(AtualizacaoDN &execucao, QWidget *parent = nullptr);
    // The run with the window disabled; its result.
    bool btnExecutaClick();

private:
    AtualizacaoDN &execucao_;
};

}  // namespace qxs::setup
