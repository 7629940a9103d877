// The outbound road with both services as processes: Envidor and Escutor installed and driven through
// qxs-svc against the application server of the test (in this process, on the embedded database) and the
// test's endpoint standing for the automaker. A trigger on a DMS table fills the send queue; the listener
// queues the command, the sender posts it, and the listener judges the outcome. The settings, state and
// drive roots are the test's, and the programs run from a folder of the test, so that killing them by their
// path reaches nothing else.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

#include "client/parametros_conexao.h"
#include "envio_fixture.h"
#include "escutor/svr_listener.h"
#include "files/drive_path.h"
#include "qstring_printer.h"
#include "service/process_list.h"
#include "service/service_control.h"
#include "settings/registry.h"
#include "testsupport/run_without_display.h"

namespace qxs::escutor {
namespace {

using services::testing::kDealer;
using services::testing::kProcesso;

// Runs copies of the two service programs and follows one table row from its change to the posted
// XML and the recorded outcome. SetUp prepares the program folder, the registry settings and the
// tables before a process exists; the test then installs, starts and stops the services through
// executaSvc. The services share nothing in memory with the test, so it watches them through
// database rows, log files and the endpoint's requests, mostly by waiting with aguarda. TearDown
// clears up whatever still runs, also after a failed assertion.
class EscutorProcesso : public services::testing::Envio {
protected:
    void SetUp() override {
        Envio::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the fixture's members are used.
        if (HasFatalFailure()) return;
        const QString pasta = servidor.pasta().file("programa");
        ASSERT_TRUE(QDir().mkpath(pasta));
        for (const QString &origem : {QStringLiteral(QXS_ENVIDOR), QStringLiteral(QXS_ESCUTOR)}) {
            const QString destino = pasta + "/" + QFileInfo(origem).fileName();
            ASSERT_TRUE(QFile::copy(origem, destino));
            ASSERT_TRUE(QFile::setPermissions(
                destino, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
            programas << destino;
        }
        // This is a link beside the copies, and it is not added to programas, so TearDown does not
        // look for processes under its path.
        ASSERT_TRUE(QFile::link(QStringLiteral(QXS_SVC), pasta + "/qxs-svc"));
        QDir().mkpath(files::drivePath("\\ZK"));
        client::gravaParRegistro({QStringLiteral("QORV"), server::testing::kSenhaRemota});
        settings::Registry maquina(settings::Hive::Machine);
        const QString chave = QLatin1String(client::kChaveQxS);
        // The services are separate processes and read their connection from the registry, so
        // these values must be written before they start.
        maquina.writeString(chave, "Servidor", "127.0.0.1");
        maquina.writeString(chave, "Porta", QString::number(servidor.porta()));
        // The heartbeat files the test waits for depend on this mode; for the listener the text
        // must be a capital S.
        maquina.writeString(chave, "Utiliza_Recover", "S");
        maquina.writeInteger(chave, "EnvidorEsperaInicio", 0);
        maquina.writeInteger(chave, "EnvidorEsperaFalha", 0);
        maquina.writeInteger(chave, "EscutorEsperaFalha", 0);
        executa(
            "insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA, DIRETORIO_LOG, DIRETORIO_TRABALHO) "
            "values (:DN, 1, 1, :LOG, :TRAB)",
            {services::ValorTexto("DN", kDealer), services::ValorTexto("LOG", servidor.pasta().file("logs")),
             services::ValorTexto("TRAB", servidor.pasta().file("trab"))});
        // The value 5 leads to the start line "intervalo de 5 segundos" that the test waits for.
        // The two users, written with a blank after the comma, give two messages for one failed
        // command.
        executa("update QXS_PARAMETROS_SERVICO set TEMPO_LISTENER = 5, USUARIOS_MENSAGEM = '12, 15'");
        // These versions have to agree with the ones the programs write to QXS_MONITOR, so a new
        // program version means changing them here and in the test's expectations.
        executa("insert into QXS_VERSAO (PROGRAMA, VERSAO) values ('Envidor', '1.0.0.4')");
        executa("insert into QXS_VERSAO (PROGRAMA, VERSAO) values ('Escutor', '1.0.0.3')");
        // The DMS table, its send queue and the trigger that fills it on an update.
        executa("create table PEDIDO (ID integer, EMPRESA integer, REVENDA integer, SITUACAO varchar(10))");
        executa("create table FILA_PEDIDO (ID integer, EMPRESA integer, REVENDA integer, ENVIADO char(1), "
                "NUMERO_DN varchar(5))");
        executa("create trigger T_FILA_PEDIDO for PEDIDO after update as begin insert into FILA_PEDIDO "
                "values (new.ID, new.EMPRESA, new.REVENDA, 'N', '" + kDealer + "'); end");
        // An insert does not fire the after update trigger, so the queue is still empty here and
        // the first update adds exactly one row.
        executa("insert into PEDIDO values (1, 1, 1, 'ABERTO')");
        // This ID equals the one of the PEDIDO row: the listener queues complement 1, and the
        // query of R1 finds this row with it.
        executa("insert into ORIGEM (ID, NOME, TIPO_ITEM_SP, PRECO, QTD, ORDEM) values (1, 'N1', 'S', 1, 1, 1)");
        registro("R1", "select ID, NOME, TIPO_ITEM_SP, PRECO, QTD from ORIGEM where ID = <!COMPLE> order by ORDEM");
        mapeiaPadrao("R1");
        // The second statement takes a served row out of the first one's result; without it the
        // next pass would find the same row again. It marks by ID alone: after two updates the
        // queue holds two rows with ID 1, and the first is already 'S' when both are marked.
        executa("update QXS_REGISTROS set SQL_LISTENER = :Q, SQL_LISTENER_UPDATE = :M",
                {services::ValorTexto("Q", "select ID as COMPLEMENTO, EMPRESA, REVENDA from FILA_PEDIDO where "
                                           "ENVIADO = 'N' and NUMERO_DN = '<!DN>' order by ID"),
                 services::ValorTexto("M", "update FILA_PEDIDO set ENVIADO = 'S' where ID = :COMPLEMENTO")});
    }
    // The results are ignored because the services may be stopped already or may never have
    // started. The kill afterwards catches a process that did not obey the stop; after a SetUp
    // that ended early, programas is empty or partial and the loop covers just the copies made.
    void TearDown() override {
        for (const char *nome : {"UEscutor", "USrvQxS"}) executaSvc({"net", "stop", nome});
        for (const QString &programa : programas)
            for (const qint64 pid : service::processesByImage(programa)) service::signalProcess(pid, SIGKILL);
    }
    static int roda(const QString &caminho, const QStringList &argumentos, QString *saida = nullptr) {
        return qxs::testing::runWithoutDisplay(caminho, argumentos, saida, 60000);
    }
    static int executaSvc(const QStringList &argumentos) { return roda(QStringLiteral(QXS_SVC), argumentos); }
    // Gives the other processes up to 90 seconds, since they work at their own pace and a single
    // look would race with them. The result must be asserted by the caller.
    static bool aguarda(const std::function<bool()> &condicao) {
        return service::waitFor(condicao, std::chrono::milliseconds(90000));
    }
    // A file that cannot be opened reads as empty text, so a wait on a log line simply continues
    // until the service has created its log.
    QString log(const QString &nome) const {
        QFile arquivo(servidor.pasta().file("logs/" + nome));
        return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString();
    }

    // Full paths of the copied programs, Envidor first; the test installs from this list and
    // TearDown kills by it.
    QStringList programas;
};

TEST_F(EscutorProcesso, ADmsRowChangeIsPostedAndJudged) {
    for (const QString &programa : programas) {
        QString saida;
        ASSERT_EQ(roda(programa, {"/install"}, &saida), 0) << saida.toStdString();
    }
    const settings::Registry maquina(settings::Hive::Machine);
    EXPECT_EQ(maquina.readString("SYSTEM\\CurrentControlSet\\Services\\UEscutor", "Description"), kDescricao);
    settings::Registry(settings::Hive::Machine).writeString(QLatin1String(client::kChaveQxS), "Numero_DN", kDealer);
    for (const char *nome : {"USrvQxS", "UEscutor"}) ASSERT_EQ(executaSvc({"net", "start", nome}), 0) << nome;
    // The row is changed only after this line appears, so the listener's start is over by then.
    ASSERT_TRUE(aguarda([&] { return log("SrvMonZK.log").contains("Monitoramento iniciado em intervalo de 5 segundos."); }))
        << log("SrvMonZK.log").toStdString();

    // A DMS row change: one command, posted once, answered cleanly, no message.
    executa("update PEDIDO set SITUACAO = 'FECHADO'");
    // The whole result is compared, so this also demands a single command: a duplicate would give
    // two rows and the wait would run out.
    ASSERT_TRUE(aguarda([&] { return linhas("select STATUS from QXS_COMANDO") == QStringList({"S"}); }))
        << log("SrvMonZK.log").toStdString() << log("SrvQxS.log").toStdString();
    // The log line can follow the status change, so it gets a wait of its own.
    ASSERT_TRUE(aguarda([&] { return log("SrvMonZK.log").contains("Gravou QXS_COMANDO - Processo [" + kProcesso + "]"); }));
    EXPECT_EQ(endpoint.pedidos().size(), 1);
    // value(0) gives an empty request when none arrived, so the failed count above is followed by
    // failed checks and not by an access out of range.
    const QByteArray corpo = endpoint.pedidos().value(0).corpo;
    EXPECT_TRUE(corpo.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")) << corpo.toStdString();
    EXPECT_TRUE(corpo.contains("\r\n  <")) << corpo.toStdString();
    const QString id = linhas("select ID from QXS_COMANDO").value(0);
    EXPECT_EQ(linhas("select TIPO_SERVICO, ID_COMANDO from QXS_LOG where XML_ENVIADO is not null and XML_RECEBIDO "
                     "is not null"),
              QStringList({"C|" + id}));
    EXPECT_EQ(linhas("select ENVIADO from FILA_PEDIDO"), QStringList({"S"}));
    EXPECT_TRUE(linhas("select MENSAGEM from GER_MENSAGEM").isEmpty());
    EXPECT_EQ(linhas("select SERVICO, STATUS, VERSAO from QXS_MONITOR where SERVICO <> 'Collectors Ouvex' order by "
                     "SERVICO"),
              QStringList({"Integracao qxs_comando|A|1.0.0.4", "Monitor qxs_comando|A|1.0.0.3"}));
    conexao.cdsMonitor.open();
    ASSERT_TRUE(conexao.cdsMonitor.locate("SERVICO", db::Value(services::kServicoEscutor)));
    EXPECT_EQ(conexao.cdsMonitor.field("STATUS_VERSAO").asString(), "OK");
    conexao.cdsMonitor.close();
    EXPECT_TRUE(aguarda([] {
        return QFileInfo::exists(files::drivePath("\\ZK\\EscutorRec.log")) &&
               QFileInfo::exists(files::drivePath("\\ZK\\EnvidorRec.log"));
    }));

    // An answer with an error indicator: the command fails and the users get the message.
    endpoint.padrao({200, "<EXCEPTION><ERROR>recusado</ERROR></EXCEPTION>"});
    // The new answer is in place before this update, because the services may post at once. Its
    // HTTP status is still 200, so the failure has to come from the body.
    executa("update PEDIDO set SITUACAO = 'REABERTO'");
    // Two is one message for each user in '12, 15'. The status below is read without a wait, so it
    // must be stored by the time both messages exist.
    ASSERT_TRUE(aguarda([&] { return linhas("select count(*) from GER_MENSAGEM") == QStringList({"2"}); }))
        << log("SrvMonZK.log").toStdString();
    // The first command keeps its row, so the highest ID picks the second one.
    const QString segundo = linhas("select max(ID) from QXS_COMANDO").value(0);
    EXPECT_EQ(linhas("select STATUS from QXS_COMANDO where ID = " + segundo), QStringList({"E"}));
    EXPECT_EQ(linhas("select USUARIO_DESTINO, MENSAGEM from GER_MENSAGEM order by USUARIO_DESTINO"),
              QStringList({"12|Erro ao processar integração ZK. ID = [" + segundo + "]",
                           "15|Erro ao processar integração ZK. ID = [" + segundo + "]"}));

    for (const char *nome : {"UEscutor", "USrvQxS"}) EXPECT_EQ(executaSvc({"net", "stop", nome}), 0) << nome;
    // Read with no wait after the stops: each service must have written its "P" before its stop
    // command returns.
    EXPECT_EQ(linhas("select SERVICO, STATUS from QXS_MONITOR where SERVICO <> 'Collectors Ouvex' order by SERVICO"),
              QStringList({"Integracao qxs_comando|P", "Monitor qxs_comando|P"}));
}

}  // namespace
}  // namespace qxs::escutor
