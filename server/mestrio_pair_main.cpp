// qxs-mestrio-pair: the set-up's step for the installation's remote-call pair. Generates the server's
// password once when it is missing (the server's settings, mode 0600) and writes the client programs' copy
// ("conexaopar.dat", mode 0640) into each folder given. Prints nothing of the secrets.
//   qxs-mestrio-pair [client folder ...]
#include <QCoreApplication>
#include <cstdio>

#include "server/client_pair_file.h"
#include "server/server_secrets.h"

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    try {
        const qxs::server::SegredosServidor segredos = qxs::server::garanteSegredos();
        for (const QString &pasta : app.arguments().mid(1))
            qxs::server::gravaParCliente(pasta, segredos.usuarioRemoto, segredos.senhaRemota);
        return 0;
    } catch (const std::exception &erro) {
        std::fprintf(stderr, "qxs-mestrio-pair: %s\n", erro.what());
        return 1;
    }
}
