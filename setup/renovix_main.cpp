// Renovix: installs and updates the integration on the server machine, from the folder that holds the
// delivered packages. It has a window only.
#include <QApplication>

#include "engine/message/qxc_modulos.h"
#include "setup/frm_atualiza_server.h"
#include "utility/gui/apresentador_qt.h"
#include "widgets/application_setup.h"

int main(int argc, char **argv) {
    using namespace qxs;
    QApplication aplicacao(argc, argv);
    widgets::prepareApplication(aplicacao);
    utility::gui::instalaApresentadorQt();
    const engine::TdmQxCModulos modulos;
    setup::AtualizacaoServidor execucao(QCoreApplication::applicationDirPath());
    setup::TfrmAtualizaServer janela(execucao);
    janela.show();
    return aplicacao.exec();
}
