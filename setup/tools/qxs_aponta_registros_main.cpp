// qxs-aponta-registros: points every configured record (QXS_REGISTROS) at the server's own database, as the
// server installer does after the seed. The set-up scripts run it after Semeio.
//   qxs-aponta-registros <folder of the server's sextan.ini or ConexaoServidor.dat>
#include <QCoreApplication>
#include <cstdio>

#include "rpc/errors.h"
#include "setup/banco_servidor.h"
#include "utility/dialogs.h"

int main(int argc, char **argv) {
    QCoreApplication aplicacao(argc, argv);
    qxs::utility::defineDesassistido(true);
    const QStringList argumentos = aplicacao.arguments().mid(1);
    if (argumentos.size() != 1) {
        std::fprintf(stderr, "uso: qxs-aponta-registros <pasta do ConexaoServidor.dat>\n");
        return 2;
    }
    try {
        const qxs::server::SegredosServidor segredos = qxs::server::leSegredos();
        qxs::server::ConfiguracaoServidor config(argumentos[0], segredos.senhaPadraoBanco);
        qxs::db::Connection conexao = qxs::setup::AbreConexaoBanco(config, segredos);
        qxs::setup::ApontaRegistros(conexao, config);
        return 0;
    } catch (const std::exception &erro) {
        std::fprintf(stderr, "qxs-aponta-registros: %s\n", qPrintable(qxs::rpc::errorText(erro)));
        return 1;
    }
}
