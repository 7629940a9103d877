// qxs-services-setup: the set-up's step for the sender and the listener on this machine. Writes the values
// their installation asks for (Servidor, Porta, Numero_DN of Software\Qorv\QxS) and the installation's
// remote-call pair, read from the client programs' copy (conexaopar.dat) in the folder given. Prints nothing
// of the secrets.
//   qxs-services-setup SERVER PORT DEALER CLIENT_FOLDER
#include <QCoreApplication>
#include <cstdio>

#include "client/parametros_conexao.h"
#include "services/config/configuracao_servico.h"

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList argumentos = app.arguments().mid(1);
    if (argumentos.size() != 4) {
        std::fprintf(stderr, "usage: qxs-services-setup SERVER PORT DEALER CLIENT_FOLDER\n");
        return 2;
    }
    try {
        const qxs::client::ParRemoto par = qxs::client::leParArquivo(argumentos[3]);
        if (par.senha.isEmpty()) {
            std::fprintf(stderr, "qxs-services-setup: no remote-call pair in %s\n",
                         qPrintable(argumentos[3]));
            return 1;
        }
        qxs::services::config::ConfiguracaoServico{argumentos[0], argumentos[1], argumentos[2]}.Grava();
        qxs::client::gravaParRegistro(par);
        return 0;
    } catch (const std::exception &erro) {
        std::fprintf(stderr, "qxs-services-setup: %s\n", erro.what());
        return 1;
    }
}
