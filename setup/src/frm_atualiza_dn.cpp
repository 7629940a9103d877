#include "setup/frm_atualiza_dn.h"

#include <QInputDialog>
#include <QPushButton>

namespace qxs::setup {

TfrmAtualizaDN::TfrmAtualizaDN(AtualizacaoDN &execucao, QWidget *parent)
    : JanelaInstalacao(kTituloRenovo, execucao, parent), execucao_(execucao) {
    setObjectName(QStringLiteral("frmAtualizaDN"));
    execucao_.pergunta = [this](const QString &titulo, const QString &rotulo, const QString &padrao) {
        QInputDialog caixa(this);
        caixa.setWindowTitle(titulo);
        caixa.setLabelText(rotulo);
        caixa.setTextValue(padrao);
        caixa.setOkButtonText(QStringLiteral("OK"));
        caixa.setCancelButtonText(QStringLiteral("Cancelar"));
        return caixa.exec() == QDialog::Accepted ? std::optional<QString>(caixa.textValue()) : std::nullopt;
    };
    connect(btnExecuta, &QPushButton::clicked, this, [this] { btnExecutaClick(); });
}

bool TfrmAtualizaDN::btnExecutaClick() {
    return executaNaJanela([this] { return execucao_.btnExecutaClick(); });
}

}  // namespace qxs::setup
