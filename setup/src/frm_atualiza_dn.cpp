#include "setup/frm_atualiza_dn.h"

#include <QInputDialog>
#include <QPushButton>

namespace qxs::setup {

TfrmAtualizaDN::TfrmAtualizaDN(AtualizacaoDN &execucao, QWidget *parent)
    : JanelaInstalacao(kTituloRenovo, execucao, parent), execucao_(execucao) {
    setObjectName(QStringLiteral("frmAtualizaDN"));
    execucao_.pergunta = [this](const QString &titulo, const QString &rotulo, const QString &padrao) {
        bool ok = false;
        const QString texto = QInputDialog::getText(this, titulo, rotulo, QLineEdit::Normal, padrao, &ok);
        return ok ? std::optional<QString>(texto) : std::nullopt;
    };
    connect(btnExecuta, &QPushButton::clicked, this, [this] { btnExecutaClick(); });
}

bool TfrmAtualizaDN::btnExecutaClick() {
    return executaNaJanela([this] { return execucao_.btnExecutaClick(); });
}

}  // namespace qxs::setup
