// Envidor as a process: installed and driven through qxs-svc against the application server of the test
// (in this process, on the embedded database) and the test's endpoint. The settings, state and drive roots
// are the test's, and the program runs from a folder of the test, so that killing it by its path reaches
// nothing else.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "client/parametros_conexao.h"
#include "db/connection.h"
#include "envidor/srv_qxs.h"
#include "envidor_processo.h"
#include "envio_fixture.h"
#include "files/drive_path.h"
#include "service/process_list.h"
#include "service/service_control.h"
#include "settings/registry.h"
#include "testsupport/free_port.h"

namespace qxs::envidor {
namespace {

using services::testing::kDealer;
using services::testing::kProcesso;

// Each test gets its own program copy, dealer row and settings, but installs the service itself,
// because the tests differ in the port and in the settings written before that.
class EnvidorProcesso : public services::testing::Envio {
protected:
    void SetUp() override {
        Envio::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function; without this check
        // the lines below would use a server that may not be there.
        if (HasFatalFailure()) return;
        programa = servidor.pasta().file("programa/Envidor");
        ASSERT_TRUE(
            testing::preparaEnvidor(programa, {QStringLiteral("QORV"), server::testing::kSenhaRemota}));
        executa(
            "insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA, DIRETORIO_LOG, DIRETORIO_TRABALHO) "
            "values (:DN, 1, 1, :LOG, :TRAB)",
            {services::ValorTexto("DN", kDealer), services::ValorTexto("LOG", servidor.pasta().file("logs")),
             services::ValorTexto("TRAB", servidor.pasta().file("trab"))});
        // The start and stop lines are written only with this switch on, and the service reads it
        // once, at its start.
        executa("update QXS_PARAMETROS_SERVICO set LOGATIVO = 'S' where ID = 1");
    }
    // Also runs after a failed assertion, so no sender is left behind by a test that broke off.
    void TearDown() override { testing::encerraEnvidor(programa); }
    static testing::Execucao roda(const QString &caminho, const QStringList &argumentos) {
        return testing::roda(caminho, argumentos);
    }
    testing::Execucao executaSvc(const QStringList &argumentos) const {
        return testing::executaSvc(argumentos);
    }
    // A failed ASSERT here leaves just this helper; the calling test goes on and fails at its
    // later checks.
    void instala(const QString &porta) {
        const testing::Execucao instalacao = testing::instalaEnvidor(programa, porta);
        ASSERT_EQ(instalacao.codigo, 0) << instalacao.saida.toStdString();
    }
    // Gives the text of each line without the 24 characters that precede it. A file that cannot be
    // opened gives an empty list, so a test can poll before the service has made its log.
    QStringList logServico(const QString &arquivo) const {
        QFile log(arquivo);
        if (!log.open(QIODevice::ReadOnly)) return {};
        QStringList linhas;
        for (const QString &l : QString::fromUtf8(log.readAll()).split("\r\n", Qt::SkipEmptyParts))
            linhas << l.mid(24);
        return linhas;
    }
    // The process works on its own clock, with ticks three seconds apart, so tests poll for a
    // result for up to 90 seconds instead of expecting it at once.
    static bool aguarda(const std::function<bool()> &condicao) {
        return service::waitFor(condicao, std::chrono::milliseconds(90000));
    }

    QString programa;
};

// Follows one sender through its whole life: what the installation leaves in the settings, the
// start lines, one posted command, the heartbeat file and the stop.
TEST_F(EnvidorProcesso, InstalledStartedPostsACommandAndStops) {
    // The service does not make this folder, and the heartbeat file awaited further down goes into
    // it.
    QDir().mkpath(files::drivePath("\\ZK"));
    instala(QString::number(servidor.porta()));
    const settings::Registry maquina(settings::Hive::Machine);
    EXPECT_EQ(maquina.readString("SYSTEM\\CurrentControlSet\\Services\\USrvQxS", "Description"), kDescricao);
    EXPECT_EQ(maquina.readString(QLatin1String(client::kChaveQxS), "Servidor"), QString("127.0.0.1"));
    // The installation leaves 99999, a dealer without a folder row here. The test's dealer has to
    // be set before the start, which is when the service reads it.
    EXPECT_EQ(maquina.readString(QLatin1String(client::kChaveQxS), "Numero_DN"), QString("99999"));
    settings::Registry(settings::Hive::Machine)
        .writeString(QLatin1String(client::kChaveQxS), "Numero_DN", kDealer);
    // Equal to the version the program declares, which is why STATUS_VERSAO is expected to be "OK"
    // below.
    executa("insert into QXS_VERSAO (PROGRAMA, VERSAO) values ('Envidor', '1.0.0.4')");

    const testing::Execucao inicio = executaSvc({"net", "start", kNomeServico});
    ASSERT_EQ(inicio.codigo, 0) << inicio.saida.toStdString();
    const QString log = servidor.pasta().file("logs/SrvQxS.log");
    // This is the last line the start logs, so the six before it are there as well.
    ASSERT_TRUE(aguarda([&] { return logServico(log).contains("Utiliza MQ [0]"); }))
        << logServico(log).join("\n").toStdString();
    // Just the first seven lines are compared because ticks may already have added theirs. The
    // port is 0, not 5050, since the parameter row exists but this test gives it no TCP_PORTA.
    EXPECT_EQ(
        logServico(log).mid(0, 7),
        QStringList({"Requisição de Início.",
                     "Banco de Dados [servidor:127.0.0.1 porta:" + QString::number(servidor.porta()) + "]",
                     "Porta TCP [0]", "DirTrabalho [" + servidor.pasta().file("trab") + "/]",
                     "Monitor habilitado.", "Serviço iniciado.", "Utiliza MQ [0]"}))
        << logServico(log).join("\n").toStdString();
    EXPECT_EQ(linhas("select SERVICO, STATUS, VERSAO from QXS_MONITOR"),
              QStringList({"Integracao qxs_comando|A|1.0.0.4"}));
    conexao.cdsMonitor.open();
    ASSERT_TRUE(conexao.cdsMonitor.locate("SERVICO", db::Value(services::kServicoEnvidor)));
    EXPECT_EQ(conexao.cdsMonitor.field("STATUS_VERSAO").asString(), "OK");
    conexao.cdsMonitor.close();

    // A pending command is processed and posted within a few ticks; the heartbeat file is kept.
    executa("insert into ORIGEM (ID, NOME, TIPO_ITEM_SP, PRECO, QTD, ORDEM) values (1, 'N1', 'S', 1, 1, 1)");
    registro("R1", "select ID, NOME, TIPO_ITEM_SP, PRECO, QTD from ORIGEM order by ORDEM");
    mapeiaPadrao("R1");
    comando(1, kProcesso);
    ASSERT_TRUE(
        aguarda([&] { return linhas("select STATUS from QXS_COMANDO where ID = 1") == QStringList({"S"}); }));
    // One request shows that the ticks after the first did not post the command again.
    EXPECT_EQ(endpoint.pedidos().size(), 1);
    // Kept because preparaEnvidor set Utiliza_Recover to "S"; with "N" the sender would not write
    // it.
    EXPECT_TRUE(aguarda([] { return QFileInfo::exists(files::drivePath("\\ZK\\EnvidorRec.log")); }));

    const testing::Execucao parada = executaSvc({"net", "stop", kNomeServico});
    EXPECT_EQ(parada.codigo, 0) << parada.saida.toStdString();
    EXPECT_EQ(linhas("select STATUS from QXS_MONITOR"), QStringList({"P"}));
    const QStringList fim = logServico(log);
    EXPECT_EQ(fim.mid(fim.size() - 2), QStringList({"Requisição de Parada.", "Serviço Parado."}));
}

// Follows a tick that fails because the server is silent, through the restart script, to a new
// process that finishes the work.
TEST_F(EnvidorProcesso, AFailedTickRestartsTheSenderWhichClosesTheCommandOnceTheServerIsBack) {
    settings::Registry maquina(settings::Hive::Machine);
    const QString chave = QLatin1String(client::kChaveQxS);
    // Replaces the "S" of preparaEnvidor: with that value ReiniciaServico returns before it writes
    // a script.
    maquina.writeString(chave, "Utiliza_Recover", "N");
    // The script's stop only signals the sender; its kill comes after this pause: without one the kill
    // could come before the sender took the stop and wrote its line.
    maquina.writeInteger(chave, "EnvidorPausaParada", 3);
    maquina.writeInteger(chave, "EnvidorPausaInicio", 0);
    // While the server is still silent a restarted sender can fail again; this wait separates such
    // attempts, since the pause before the start is 0.
    maquina.writeInteger(chave, "EnvidorEsperaFalha", 200);
    instala(QString::number(servidor.porta()));
    maquina.writeString(chave, "Numero_DN", kDealer);
    executa("insert into ORIGEM (ID, NOME, TIPO_ITEM_SP, PRECO, QTD, ORDEM) values (1, 'N1', 'S', 1, 1, 1)");
    registro("R1", "select ID, NOME, TIPO_ITEM_SP, PRECO, QTD from ORIGEM order by ORDEM");
    mapeiaPadrao("R1");
    ASSERT_EQ(executaSvc({"net", "start", kNomeServico}).codigo, 0);
    const QString log = servidor.pasta().file("logs/SrvQxS.log");
    ASSERT_TRUE(aguarda([&] { return logServico(log).contains("Utiliza MQ [0]"); }));
    // Kept to prove at the end that another process did the work.
    const auto primeiro = service::ServiceStateFiles(kNomeServico).readPid();

    // The server stops answering; a command arrives in the database meanwhile.
    servidor.noHost([&] { servidor.host().pause(); });
    {
        // Goes straight to the database, because the application server is paused and would not
        // answer.
        db::Connection direta = servidor.banco().connect();
        direta.execute("insert into QXS_COMANDO (ID, PROCESSO, NUMERO_DN) values (1, 'PROC', '12345')");
    }
    // The tick's error line (the server's text), then the restart script stops the sender.
    ASSERT_TRUE(aguarda([&] {
        return QFileInfo::exists(servidor.pasta().file("logs/QxSerRestart.sh")) &&
               logServico(log).contains("Requisição de Parada.");
    })) << logServico(log).join("\n").toStdString();
    const QStringList antes = logServico(log);
    const qsizetype parada = antes.indexOf("Requisição de Parada.");
    // Demands at least one line between the end of the start and the stop. With "Utiliza MQ [0]"
    // at index 6 the stop line must be at 8 or later, and the line just before it is taken as the
    // tick's error.
    ASSERT_GT(parada, antes.indexOf("Utiliza MQ [0]") + 1);
    EXPECT_FALSE(antes[parada - 1].isEmpty());
    servidor.noHost([&] { servidor.host().resume(); });
    // The resumed server may need a moment; waiting for it here keeps that delay apart from the
    // sender's own.
    ASSERT_TRUE(aguarda([&] {
        return conexao.TestaConexaoBD({.pBanco = QStringLiteral("127.0.0.1"),
                                       .pDataBase = client::kTipoDataSnap,
                                       .pPorta = QString::number(servidor.porta())});
    })) << conexao.sPbMensagem.toStdString();

    // The restarted sender closes the command that stayed pending.
    ASSERT_TRUE(aguarda([&] {
        return linhas("select STATUS from QXS_COMANDO where ID = 1") == QStringList({"S"});
    })) << logServico(log).join("\n").toStdString();
    EXPECT_NE(service::ServiceStateFiles(kNomeServico).readPid(), primeiro);
    // The failed tick and the restart together led to one post, not two.
    EXPECT_EQ(endpoint.pedidos().size(), 1);
    QFile script(servidor.pasta().file("logs/QxSerRestart.sh"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    // Compared with the canonical path because the running program reports its own path with links
    // resolved, while the test's folder may lie behind one.
    EXPECT_TRUE(script.readAll().contains("'taskkill' '/F' '/IM' '" +
                                          QFileInfo(programa).canonicalFilePath().toUtf8() + "'"));
}

// Checks the failure lines of a start that never reaches the server: the first with the address
// and the counter, the second with the cause.
TEST_F(EnvidorProcesso, AStartWhereNothingListensLogsTheCounterAndTheCause) {
    // The dealer's log folder is never read in this case, so the lines go under the drive root,
    // and the service does not make that folder.
    QDir().mkpath(files::drivePath("\\ZK"));
    const QString porta = QString::number(qxs::testing::freePort());
    instala(porta);
    // The exit code is not checked, since this start is meant to fail; the log is the evidence.
    executaSvc({"net", "start", kNomeServico});
    const QString log = files::drivePath("\\ZK\\SrvQxS.log");
    ASSERT_TRUE(aguarda([&] { return logServico(log).size() >= 2; }));
    const QStringList linhasLog = logServico(log);
    EXPECT_EQ(linhasLog[0],
              "Erro ao iniciar serviço. Banco de Dados [servidor:127.0.0.1 porta:" + porta + "] -> 0");
    EXPECT_FALSE(linhasLog[1].isEmpty());
    // The cause comes from the connection layer, so this makes sure that the remote password does
    // not end up in the log.
    EXPECT_FALSE(linhasLog[1].contains(server::testing::kSenhaRemota));
}

}  // namespace
}  // namespace qxs::envidor
