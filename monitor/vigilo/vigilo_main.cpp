// Vigilo: the monitor of the integration services' heartbeats, with alerts by e-mail or internal messages.
#include <cstdio>

#include "files/file_version.h"
#include "monitor/aplicacao_monitor.h"
#include "monitor/vigilo_janela.h"
#include "settings/format_settings_key.h"
#include "utility/gui/apresentador_qt.h"
#include "widgets/application_setup.h"

// Starts the monitor: application, format settings and message presenter are set up before the
// window exists, then the event loop runs.
QXS_FILE_VERSION(1, 0, 0, 1);

int main(int argc, char **argv) {
    qxs::monitor::AplicacaoMonitor app(argc, argv, &qxs::monitor::reiniciaPrograma);
    qxs::widgets::prepareApplication(app);
    // A failure here is only printed; the start goes on.
    if (const QString erro = qxs::settings::applyMachineFormatSettings(); !erro.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(erro));
    qxs::utility::gui::instalaApresentadorQt();
    // Declared before the window that takes it by reference, so it is destroyed after it.
    qxs::monitor::VigiloLogica logica;
    qxs::monitor::TfrmVigilo frmVigilo(logica);
    frmVigilo.show();
    if (!frmVigilo.FormShow()) return 1;
    return app.exec();
}
