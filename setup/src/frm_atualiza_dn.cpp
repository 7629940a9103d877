#include "setup/frm_atualiza_dn.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace qxs::setup {
namespace {
// The input box's field: its least width in average characters of its font.
constexpr int kLarguraCampoCaracteres = 40;
}  // namespace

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
        // The field shows its default whole (the web server's address), and is at least 40 characters of its
        // font wide.
        if (auto *campo = caixa.findChild<QLineEdit *>()) {
            const QFontMetrics medida = campo->fontMetrics();
            campo->setMinimumWidth(
                std::max(kLarguraCampoCaracteres * medida.averageCharWidth(),
                         medida.horizontalAdvance(padrao) + 2 * medida.averageCharWidth()));
        }
        return caixa.exec() == QDialog::Accepted ? std::optional<QString>(caixa.textValue()) : std::nullopt;
    };
    connect(btnExecuta, &QPushButton::clicked, this, [this] { btnExecutaClick(); });
}

bool TfrmAtualizaDN::btnExecutaClick() {
    return executaNaJanela([this] { return execucao_.btnExecutaClick(); });
}

}  // namespace qxs::setup
