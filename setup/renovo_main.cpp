// Renovo: installs and updates the integration on a dealer machine. "/AUT=S /DN=<number>" runs unattended
// (the listener starts it so): no window, no display, exit status 1 when a step failed.
#include <QApplication>
#include <QCoreApplication>

#include "engine/message/qxc_modulos.h"
#include "setup/frm_atualiza_dn.h"
#include "utility/gui/apresentador_qt.h"
#include "widgets/application_setup.h"

int main(int argc, char **argv) {
    using namespace qxs;
    const setup::LinhaComando linha = setup::LeLinhaComando(argc, argv);
    if (linha.bPvExecutaAut) {
        setup::DeixaSemTela();
        QCoreApplication aplicacao(argc, argv);
        utility::defineDesassistido(true);
        const engine::TdmQxCModulos modulos;
        setup::AtualizacaoDN execucao(QCoreApplication::applicationDirPath(), linha);
        return execucao.btnExecutaClick() ? 0 : 1;
    }
    QApplication aplicacao(argc, argv);
    widgets::prepareApplication(aplicacao);
    utility::gui::instalaApresentadorQt();
    const engine::TdmQxCModulos modulos;
    setup::AtualizacaoDN execucao(QCoreApplication::applicationDirPath(), linha);
    setup::TfrmAtualizaDN janela(execucao);
    janela.show();
    return aplicacao.exec();
}
