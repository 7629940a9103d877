/*
 * Shows the import of the seed script: a header with the connection, a list of progress lines and
 * the button that starts the run. The import runs in the button's click handler, and its progress
 * signal appends to the list meanwhile.
 */
#include "setup/frm_semeio.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "utility/gui/cursor_espera.h"

namespace qxs::setup {

TfrmSemeio::TfrmSemeio(ImportacaoSemente &execucao, QWidget *parent) : QWidget(parent), execucao_(execucao) {
    setObjectName(QStringLiteral("frmSemeio"));
    setWindowTitle(QStringLiteral("Semeio"));
    PnlCabecalho = new QLabel(this);
    PnlCabecalho->setObjectName(QStringLiteral("PnlCabecalho"));
    PnlCabecalho->setFrameShape(QFrame::Panel);
    lstExecucao = new QListWidget(this);
    lstExecucao->setObjectName(QStringLiteral("lstExecucao"));
    lstExecucao->setMinimumSize(480, 240);
    btnExecuta = new QPushButton(QStringLiteral("Executar"), this);
    btnExecuta->setObjectName(QStringLiteral("btnExecuta"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PnlCabecalho);
    layout->addWidget(lstExecucao);
    layout->addWidget(btnExecuta, 0, Qt::AlignRight);
    connect(&execucao_, &ImportacaoSemente::linhaProgresso, this, [this](const QString &linha) {
        lstExecucao->addItem(linha);
        lstExecucao->scrollToBottom();
        // The import keeps the event loop busy, so pending paint events are handled here. User
        // input is left out, which stops a second click from starting another import inside the
        // first.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    connect(btnExecuta, &QPushButton::clicked, this, [this] { btnExecutaClick(); });
}

// Copies the texts that ImportacaoSemente::FormShow sets, so it has to be called after it to show
// the connection's state.
void TfrmSemeio::mostraConexao() {
    setWindowTitle(execucao_.legenda());
    PnlCabecalho->setText(execucao_.situacao());
}

bool TfrmSemeio::btnExecutaClick() {
    const utility::gui::CursorEspera espera;
    return execucao_.btnExecutaClick();
}

}  // namespace qxs::setup
