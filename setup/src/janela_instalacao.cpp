/*
 * Gives the installers a common window: two progress bars fed by the run's signals, a start button
 * and an exit button. The base class leaves the start button unconnected; a derived window
 * connects it and passes its work to executaNaJanela, which blocks the window until the work
 * returns. The work runs in the window's own event handler, so the progress handlers must repaint
 * by themselves.
 */
#include "setup/janela_instalacao.h"

#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "setup/execucao_instalacao.h"
#include "utility/gui/cursor_espera.h"

namespace qxs::setup {
namespace {

// File progress is shown in thousandths because byte counts can exceed the bar's int range:
// 3,000,000,000 of 4,000,000,000 bytes becomes 750.
constexpr int kEscalaArquivo = 1000;
// The bars' width in average characters of their font: room for the longest phase (62 characters, the server
// package's copy) and for a file's name after "Copiando o arquivo "; 420 pixels at the 6-pixel characters of
// a 9-point font, wider on a display with a larger font.
constexpr int kLarguraBarraCaracteres = 70;

QProgressBar *barra(const char *nome, QWidget *pai) {
    auto *b = new QProgressBar(pai);
    b->setObjectName(QLatin1String(nome));
    // A range of 0 to 0 would make Qt show a moving busy indicator, so an idle bar gets 0 to 1.
    b->setRange(0, 1);
    b->setValue(0);
    b->setTextVisible(true);
    b->setFormat(QString());
    b->setMinimumWidth(kLarguraBarraCaracteres * b->fontMetrics().averageCharWidth());
    return b;
}

}  // namespace

JanelaInstalacao::JanelaInstalacao(const QString &titulo, ExecucaoInstalacao &execucao, QWidget *parent)
    : QWidget(parent) {
    setWindowTitle(titulo);
    pbAndamentoGeral = barra("pbAndamentoGeral", this);
    pbAndamentoArquivo = barra("pbAndamentoArquivo", this);
    btnExecuta = new QPushButton(QStringLiteral("Instalar/Atualizar"), this);
    btnExecuta->setObjectName(QStringLiteral("btnExecuta"));
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnExecuta);
    botoes->addWidget(btnSair);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pbAndamentoGeral);
    layout->addWidget(pbAndamentoArquivo);
    layout->addLayout(botoes);
    connect(btnSair, &QPushButton::clicked, this, &QWidget::close);

    connect(&execucao, &ExecucaoInstalacao::fase, this, [this](const QString &texto) {
        pbAndamentoGeral->setFormat(texto);
        // Paints at once, since a phase may last long before events are handled again.
        pbAndamentoGeral->repaint();
    });
    connect(&execucao, &ExecucaoInstalacao::andamentoGeral, this, [this](int posicao, int maximo) {
        // A maximum of 0 is raised to 1 for the same reason as in barra.
        pbAndamentoGeral->setRange(0, std::max(maximo, 1));
        pbAndamentoGeral->setValue(posicao);
    });
    connect(&execucao, &ExecucaoInstalacao::arquivoAtual, this, [this](const QString &texto) {
        pbAndamentoArquivo->setFormat(texto);
    });
    connect(&execucao, &ExecucaoInstalacao::andamentoArquivo, this, [this](qint64 copiado, qint64 total) {
        pbAndamentoArquivo->setRange(0, kEscalaArquivo);
        // An empty file has a total of 0; the test avoids dividing by it.
        pbAndamentoArquivo->setValue(total > 0 ? int(copiado * kEscalaArquivo / total) : 0);
        // Keeps the window painted during a copy, while clicks and keys stay queued.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}

void JanelaInstalacao::moveParaCanto() {
    const QList<QScreen *> telas = QGuiApplication::screens();
    if (telas.isEmpty()) return;
    const QRect area = telas.last()->geometry();
    // Puts the window, frame included, in the top right corner of the last screen: with a screen
    // at x 1920, 1920 wide, and a 500-pixel frame, x is 3340.
    move(area.x() + area.width() - frameGeometry().width(), area.y());
}

bool JanelaInstalacao::executaNaJanela(const std::function<bool()> &execucao) {
    moveParaCanto();
    // A disabled window accepts no clicks, so the run can't be started twice or left through the
    // exit button.
    setEnabled(false);
    bool ok = false;
    {
        const utility::gui::CursorEspera espera;
        ok = execucao();
    }
    setEnabled(true);
    return ok;
}

}  // namespace qxs::setup
