// Probador: the watchdog service Probador3Camadas of a server machine, installed in the servers' folder.
#include <QCoreApplication>

#include "files/file_version.h"
#include "supervision/probador.h"

QXS_FILE_VERSION(1, 0, 0, 0);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    qxs::supervision::TProbador3Camadas servico;
    return qxs::service::runService(qxs::supervision::definicaoProbador(), servico);
}
