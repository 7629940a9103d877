// Ajustor: the operator's configuration program.
#include <QApplication>
#include <QFileInfo>

#include "config/frm_menu_principal.h"
#include "widgets/application_setup.h"

int main(int argc, char *argv[]) {
    QApplication aplicacao(argc, argv);
    qxs::widgets::prepareApplication(aplicacao);
    QApplication::setApplicationDisplayName(qxs::config::kTituloAplicacao);
    qxs::config::instalaJanelasAjustor();

    qxs::config::OpcoesAjustor opcoes;
    // Needs the QApplication above to exist, as the path is asked of it.
    opcoes.pasta = QFileInfo(QApplication::applicationFilePath()).absolutePath();
    // Drops the program name, leaving only what the operator passed.
    opcoes.argumentos = QApplication::arguments().mid(1);
    qxs::config::TabelaMenu tabela;
    qxs::config::registraFormularios(tabela);

    qxs::config::TfrmMenuPrincipal janela(opcoes, tabela);
    // The code carried by fim becomes the process's exit code, since exec returns it; capturing
    // janela by reference holds because it outlives exec.
    QObject::connect(&janela, &qxs::config::TfrmMenuPrincipal::fim, &aplicacao, [&](int codigo) {
        janela.hide();
        QApplication::exit(codigo);
    });
    janela.showMaximized();
    return QApplication::exec();
}
