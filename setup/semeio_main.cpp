// Semeio: imports the seed it carries into the integration tables. "/AUT=S" runs unattended (the server
// installer starts it so and waits): no window, no display, exit status 1 when the import failed.
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include "setup/frm_semeio.h"
#include "utility/gui/apresentador_qt.h"
#include "widgets/application_setup.h"

namespace {

QByteArray semente() {
    QFile recurso(QStringLiteral(":/seed/Script"));
    return recurso.open(QIODevice::ReadOnly) ? recurso.readAll() : QByteArray();
}

}  // namespace

int main(int argc, char **argv) {
    using namespace qxs;
    const setup::LinhaComando linha = setup::LeLinhaComando(argc, argv);
    if (linha.bPvExecutaAut) {
        setup::DeixaSemTela();
        QCoreApplication aplicacao(argc, argv);
        utility::defineDesassistido(true);
        setup::ImportacaoSemente execucao(QCoreApplication::applicationDirPath(), linha, semente());
        if (!execucao.FormShow()) return 1;
        return execucao.btnExecutaClick() ? 0 : 1;
    }
    QApplication aplicacao(argc, argv);
    widgets::prepareApplication(aplicacao);
    utility::gui::instalaApresentadorQt();
    setup::ImportacaoSemente execucao(QCoreApplication::applicationDirPath(), linha, semente());
    setup::TfrmSemeio janela(execucao);
    if (!execucao.FormShow()) return 1;
    janela.mostraConexao();
    janela.show();
    return aplicacao.exec();
}
