// qxs-dms-ensaio: the DMS rows of a trial installation on the server's database (the set-up scripts run it).
//   qxs-dms-ensaio operador <folder of ConexaoServidor.dat> LOGIN (-|@file)
//       the configuration program's operator LOGIN (company 1, branch 1) with its menu; the password is the
//       first line of standard input ("-") or of a file that only its owner can read ("@file")
//   qxs-dms-ensaio revenda <folder of ConexaoServidor.dat> DEALER COLLECTOR_URL
//       the dealer's ZKB_PARAMETRO row (company 1, branch 1), when it has none, with its folders at the drive
//       root: logs C:\ZK\Log, documents C:\ZK\Trabalho, update C:\ZK\AtualizaDN, programs C:\ZK, web C:\ZK\Services
//   qxs-dms-ensaio coletor <folder of ConexaoServidor.dat> SEED_FILE
//       the collector's operations of the seed (QXS_CONFIG_OUVEX) for a collector that runs alone
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <variant>

#include "config/senha_linha_comando.h"
#include "rpc/errors.h"
#include "setup/banco_servidor.h"
#include "setup/dms_ensaio.h"
#include "utility/dialogs.h"

namespace {

int uso() {
    std::fprintf(stderr,
                 "uso: qxs-dms-ensaio operador <pasta do ConexaoServidor.dat> LOGIN (-|@arquivo)\n"
                 "     qxs-dms-ensaio revenda <pasta do ConexaoServidor.dat> NUMERO_DN URL_DO_COLETOR\n"
                 "     qxs-dms-ensaio coletor <pasta do ConexaoServidor.dat> ARQUIVO_DA_SEMENTE\n");
    return 2;
}

qxs::db::Connection abreBanco(const QString &pasta) {
    const qxs::server::SegredosServidor segredos = qxs::server::leSegredos();
    qxs::server::ConfiguracaoServidor config(pasta, segredos.senhaPadraoBanco);
    return qxs::setup::AbreConexaoBanco(config, segredos);
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication aplicacao(argc, argv);
    qxs::utility::defineDesassistido(true);
    const QStringList a = aplicacao.arguments().mid(1);
    const bool coletor = a.size() == 3 && a[0] == QLatin1String("coletor");
    if (!coletor && (a.size() != 4 || (a[0] != QLatin1String("operador") && a[0] != QLatin1String("revenda"))))
        return uso();
    try {
        if (coletor) {
            QFile semente(a[2]);
            if (!semente.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "qxs-dms-ensaio: %s: %s\n", qPrintable(a[2]), qPrintable(semente.errorString()));
                return 1;
            }
            qxs::db::Connection conexao = abreBanco(a[1]);
            const int linhas = qxs::setup::GravaServicosColetor(conexao, semente.readAll());
            std::printf("%d operações do coletor gravadas\n", linhas);
            return 0;
        }
        if (a[0] == QLatin1String("operador")) {
            const auto senha = qxs::config::senhaDaLinhaDeComando(a[3]);
            if (const auto *recusa = std::get_if<qxs::config::SenhaRecusada>(&senha)) {
                std::fprintf(stderr, "qxs-dms-ensaio: %s\n", qPrintable(recusa->mensagem));
                return 2;
            }
            qxs::db::Connection conexao = abreBanco(a[1]);
            const qint32 usuario = qxs::setup::GravaOperadorAjustor(conexao, a[2], std::get<QString>(senha), 1, 1);
            std::printf("Operador %s (usuário %d), empresa 1, revenda 1, com o menu do Ajustor\n",
                        qPrintable(a[2].trimmed().toUpper()), usuario);
            return 0;
        }
        qxs::setup::RevendaEnsaio revenda;
        revenda.numeroDN = a[2];
        revenda.diretorioLog = QStringLiteral("C:\\ZK\\Log\\");
        revenda.diretorioTrabalho = QStringLiteral("C:\\ZK\\Trabalho\\");
        revenda.pastaAtualiza = QStringLiteral("C:\\ZK\\AtualizaDN");
        revenda.pastaPrograma = QStringLiteral("C:\\ZK");
        revenda.pastaServicoWeb = QStringLiteral("C:\\ZK\\Services");
        revenda.urlOuvex = a[3];
        qxs::db::Connection conexao = abreBanco(a[1]);
        if (qxs::setup::GravaRevendaEnsaio(conexao, revenda))
            std::printf("ZKB_PARAMETRO do DN %s gravado (empresa 1, revenda 1)\n", qPrintable(a[2]));
        return 0;
    } catch (const std::exception &erro) {
        std::fprintf(stderr, "qxs-dms-ensaio: %s\n", qPrintable(qxs::rpc::errorText(erro)));
        return 1;
    }
}
