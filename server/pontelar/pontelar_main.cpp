// Pontelar: the application server run as a program with a window in the notification area.
#include <QApplication>
#include <QCoreApplication>
#include <cstdio>

#include "engine/message/qxc_modulos.h"
#include "files/file_version.h"
#include "pontelar/frm_principal.h"
#include "pontelar/principal_logica.h"
#include "server/conexao_mestrio.h"
#include "server/mestrio_service.h"
#include "service/service_signals.h"
#include "settings/format_settings_key.h"
#include "utility/gui/apresentador_qt.h"
#include "widgets/application_setup.h"

QXS_FILE_VERSION(1, 0, 0, 3);

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    qxs::widgets::prepareApplication(app);
    // Hiding to the tray leaves the program with no open window, and that must not end it; the
    // event loop ends through `terminou`, connected to `quit` below.
    app.setQuitOnLastWindowClosed(false);
    // SIGTERM (and SIGINT) end the program as "Sair" does.
    qxs::service::ServiceSignals sinais;
    if (const QString erro = qxs::settings::applyMachineFormatSettings(); !erro.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(erro));
    qxs::utility::gui::instalaApresentadorQt();
    // The order of these objects matters: `logica` keeps references to `host` and `aplicacao`, and
    // the form keeps one to `logica`. Being declared last of the four, the form is destroyed
    // first, while the users module it detaches from can still be reached.
    qxs::server::TMestrioService host(QCoreApplication::applicationDirPath(), qxs::server::ModoHost::Janela);
    host.preparaJanela();
    qxs::server::TdmConexaoMestrio aplicacao(host.ambiente(), 0);
    qxs::pontelar::PrincipalLogica logica(host, aplicacao);
    qxs::pontelar::TfrmPrincipal frmPrincipal(logica);
    QObject::connect(&frmPrincipal, &qxs::pontelar::TfrmPrincipal::terminou, &app, &QCoreApplication::quit);
    // The signal goes to `SairClick` and not to `close()`, because `closeEvent` refuses a close as
    // long as `sair_` is false.
    QObject::connect(&sinais, &qxs::service::ServiceSignals::stopRequested, &frmPrincipal,
                     &qxs::pontelar::TfrmPrincipal::SairClick);
    const qxs::engine::TdmQxCModulos modulos;
    frmPrincipal.show();
    return app.exec();
}
