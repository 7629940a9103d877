// qxs-firebird-server: the steps of the installation's private Firebird server that scripts/run takes.
//   qxs-firebird-server prepare FOLDER DATA_FOLDER [PORT]
//       prepares the server's folder for the databases of DATA_FOLDER (the folder's port, PORT, or a free
//       one) with the SYSDBA password of the machine settings (generated at the first run); prints the port
//   qxs-firebird-server run FOLDER
//       runs the server of a prepared folder in the foreground until SIGINT or SIGTERM
//   qxs-firebird-server grant KEY VALUE [SETTINGS_ROOT]
//       writes the SYSDBA password into the machine setting KEY, VALUE of the settings under SETTINGS_ROOT
//       (another program's; default this one's), mode 0600
// Prints nothing of the password.
#include <QCoreApplication>
#include <cstdio>

#include "db/firebird_server.h"

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString verb = args.value(0);
    try {
        if (verb == "prepare" && (args.size() == 3 || args.size() == 4)) {
            const quint16 port =
                args.size() == 4 ? quint16(args[3].toUInt()) : qxs::db::chooseFirebirdServerPort(args[1]);
            qxs::db::prepareFirebirdServer({args[1], port, args[2]}, qxs::db::ensureFirebirdServerPassword());
            std::printf("%u\n", unsigned(port));
            return 0;
        }
        if (verb == "run" && args.size() == 2) qxs::db::runFirebirdServer(args[1]);
        if (verb == "grant" && (args.size() == 3 || args.size() == 4)) {
            qxs::db::grantFirebirdServerPassword(args.value(3), args[1], args[2]);
            return 0;
        }
        std::fprintf(stderr,
                     "uso: qxs-firebird-server prepare PASTA PASTA_DADOS [PORTA] | run PASTA | "
                     "grant CHAVE VALOR [RAIZ_CONFIGURACOES]\n");
        return 2;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "qxs-firebird-server: %s\n", error.what());
        return 1;
    }
}
