// Revivo: the recovery service RecorverZK of a dealer machine.
#include <QCoreApplication>

#include "files/file_version.h"
#include "supervision/revivo.h"

QXS_FILE_VERSION(1, 0, 0, 0);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    qxs::supervision::TRecorverZK servico;
    return qxs::service::runService(qxs::supervision::definicaoRevivo(), servico);
}
