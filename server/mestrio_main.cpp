// Mestrio: the application server, run as the service MestrioService ("/install" registers it).
#include <QCoreApplication>
#include <cstdio>

#include "common/module_info.h"
#include "files/file_version.h"
#include "server/mestrio_service.h"
#include "settings/format_settings_key.h"

QXS_FILE_VERSION(1, 0, 0, 3);

int main(int argc, char **argv) {
    qxs::common::LimitaArenasDeMemoria();  // one thread per session
    QCoreApplication app(argc, argv);
    if (const QString erro = qxs::settings::applyMachineFormatSettings(); !erro.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(erro));
    qxs::server::TMestrioService servico(QCoreApplication::applicationDirPath());
    return qxs::service::runService(qxs::server::definicaoServico(), servico);
}
