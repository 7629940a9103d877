// Guardio: the operator's monitor of the application server's sessions.
#include <cstdio>

#include "config/janelas_qt.h"
#include "files/file_version.h"
#include "monitor/aplicacao_monitor.h"
#include "monitor/guardio_janela.h"
#include "settings/format_settings_key.h"
#include "utility/dialogs.h"
#include "widgets/application_setup.h"

QXS_FILE_VERSION(1, 0, 0, 1);

int main(int argc, char **argv) {
    // An error of a refresh or a menu action is shown, and the timer goes on.
    qxs::monitor::AplicacaoMonitor app(argc, argv, [](const QString &mensagem) { qxs::utility::mostraErro(mensagem); });
    qxs::widgets::prepareApplication(app);
    if (const QString erro = qxs::settings::applyMachineFormatSettings(); !erro.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(erro));
    qxs::config::instalaJanelasQt();
    qxs::monitor::OpcoesGuardio opcoes;
    opcoes.argumentos = QCoreApplication::arguments().mid(1);
    qxs::monitor::GuardioLogica logica(opcoes);
    qxs::monitor::TfrmPrincipal frmPrincipal(logica);
    frmPrincipal.show();
    if (!frmPrincipal.FormShow()) return 1;
    return app.exec();
}
