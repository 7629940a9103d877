// Escutor: the listener service UEscutor. A widgets application only for "/install", whose dialog asks for
// the server and the dealer number when a display is there.
#include <QApplication>
#include <QCoreApplication>
#include <memory>

#include "escutor/svr_listener.h"
#include "files/file_version.h"
#include "services/config/configuracao_servico.h"

QXS_FILE_VERSION(1, 0, 0, 3);

int main(int argc, char **argv) {
    bool instalando = false;
    for (int i = 1; i < argc; ++i) {
        const QString argumento = QString::fromLocal8Bit(argv[i]);
        instalando |= argumento.compare(QLatin1String("/install"), Qt::CaseInsensitive) == 0 ||
                      argumento.compare(QLatin1String("-install"), Qt::CaseInsensitive) == 0;
    }
    std::unique_ptr<QCoreApplication> app;
    if (instalando && qxs::services::config::TemTela())
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    qxs::escutor::TUEscutor servico;
    return qxs::service::runService(qxs::escutor::definicaoServico(), servico);
}
