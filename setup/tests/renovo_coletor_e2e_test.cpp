// Renovo with a real Apache httpd serving the collector as the web server's entry: the package's web file is
// the collector program itself, which Renovo replaces while the web server is stopped; started again, the
// collector answers AliveTest. The application server runs in this process on a database that it, the
// collector's processes and the test reach through a private Firebird server.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

#include "apache_servico.h"
#include "arquivo_teste.h"
#include "client/conexao_qxszk.h"
#include "client/parametros_conexao.h"
#include "collector/collector_settings.h"
#include "collector_testing/apache_host.h"
#include "collector_testing/collector_database.h"
#include "collector_testing/collector_requests.h"
#include "files/drive_path.h"
#include "mestrio_fixture.h"
#include "qstring_printer.h"
#include "testsupport/run_without_display.h"
#include "schema_testing/test_database.h"
#include "server/server_secrets.h"
#include "service/process_list.h"
#include "service/service_control.h"
#include "settings/registry.h"
#include "setup/execucao_instalacao.h"
#include "testsupport/free_port.h"
#include "testsupport/temp_dir.h"

namespace qxs::setup {
namespace {

using namespace qxs::collector::testing;

// The constructor attribute runs this before main, so the process is already prepared when the
// first fixture is built.
[[gnu::constructor]] void comoUsuarioDoTeste() {
    prepareProcessForApache();
}

// The registry, the ZKB_PARAMETRO row, Renovo's /DN argument and the AliveTest request all use
// this number. It is kept as text so that its leading zero survives.
const QString kDealer = QStringLiteral("01234");

using testing::conteudo;

// The server's Firebird password, written before the application server of the test starts.
struct SenhaDoServidor {
    // The object holds nothing; it exists so that the write happens as a step of the fixture's
    // member initialization.
    explicit SenhaDoServidor(const schema::testing::ServedTestDatabase &base) {
        settings::Registry(settings::Hive::Machine)
            .writeSecret(QLatin1String(server::kChaveMestrio), server::kValorSenhaSysdba, base.password());
    }
};

class RenovoColetor : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs, so it has to cope with a
    // setup that stopped halfway.
    void SetUp() override {
        ASSERT_TRUE(servidor.iniciou()) << servidor.log().toStdString();
        client::OpcoesConexaoQxSZK opcoes;
        opcoes.par = {QStringLiteral("QORV"), server::testing::kSenhaRemota};
        opcoes.ip = {[] { return QStringLiteral("127.0.0.1"); }, std::chrono::milliseconds(1000), QString()};
        conexao = std::make_unique<client::TdmConexaoQxSZK>(opcoes);
        // Proves that the application server answers on its port before anything that depends on
        // it is prepared.
        ASSERT_TRUE(conexao->TestaConexaoBD({.pBanco = "127.0.0.1", .pDataBase = client::kTipoDataSnap,
                                             .pPorta = QString::number(servidor.porta())}))
            << conexao->sPbMensagem.toStdString();
        for (const char *p : {"instalador", "atualiza", "programa", "web", "apache/htdocs", "logs", "trab"})
            ASSERT_TRUE(QDir().mkpath(pasta(p)));
        // Sets the mode outright, whatever the process umask left, so that accounts other than the
        // owner can enter and list these two folders.
        for (const char *p : {"atualiza", "instalador"}) ::chmod(QFile::encodeName(pasta(p)).constData(), 0755);
        copia(QStringLiteral(QXS_RENOVO), pasta("instalador/Renovo"));
        ASSERT_TRUE(QFile::link(QStringLiteral(QXS_SVC), pasta("instalador/qxs-svc")));
        ASSERT_TRUE(QFile::link(QStringLiteral(QXS_SVC), pasta("programa/qxs-svc")));
        // The installer's folder lists these programs but does not hold them: they lie in
        // "atualiza", the folder named by PASTA_ATUALIZA_QXS in the row inserted below.
        dir.write("instalador/ArquivosDN.dat", "[APLICACAO]=Envidor,Escutor\r\n[WEB]=Colektra\r\n");
        dir.write("instalador/conexao.dat",
                  "[BANCODADOS]=DATASNAP\r\n[DATABASE]=127.0.0.1:" + QByteArray::number(servidor.porta()) + "\r\n");
        dir.write("instalador/conexaopar.dat",
                  "[DS_USUARIO]=QORV\r\n[DS_SENHA]=" + server::testing::kSenhaRemota.toUtf8() + "\r\n");
        copia(QStringLiteral(QXS_ENVIDOR), pasta("atualiza/Envidor"));
        copia(QStringLiteral(QXS_ESCUTOR), pasta("atualiza/Escutor"));
        // The update's collector, dated in the past; the installed one is an older build of another date.
        copia(QStringLiteral(QXS_COLEKTRA_DIR) + "/Colektra", pasta("atualiza/Colektra"));
        // The installed collector is copied from the same program as the update's, so its content
        // cannot show a replacement; only the modification time can.
        copia(QStringLiteral(QXS_COLEKTRA_DIR) + "/Colektra", pasta("web/Colektra"));
        copia(QStringLiteral(QXS_COLEKTRA_DIR) + "/libFerrix01.so", pasta("web/libFerrix01.so"));
        // The fields are access time, then modification time. The second value, 1500000000, is the
        // one the test looks for on web/Colektra after the run.
        const struct utimbuf antes {1600000000, 1500000000};
        ASSERT_EQ(::utime(QFile::encodeName(pasta("atualiza/Colektra")).constData(), &antes), 0);
        escreveIni(pasta("web/Colektra.ini"), "FIREBIRD", base.name());

        settings::Registry maquina(settings::Hive::Machine);
        maquina.writeSecret(collector::kChaveColetor, collector::kValorSenhaPadraoBanco, base.password());
        const QString chave = QLatin1String(client::kChaveQxS);
        maquina.writeString(chave, "Servidor", "127.0.0.1");
        maquina.writeString(chave, "Porta", QString::number(servidor.porta()));
        maquina.writeString(chave, "Numero_DN", kDealer);
        maquina.writeInteger(chave, "EnvidorEsperaInicio", 0);
        QDir().mkpath(files::drivePath("\\ZK"));
        // The six bound values follow the order of the question marks: dealer number, log, work,
        // update, program and web folders. They keep the run inside the temporary directory.
        base.connect().execute(
            "insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA, DIRETORIO_LOG, DIRETORIO_TRABALHO, "
            "PASTA_ATUALIZA_QXS, PASTA_PROGRAMA_QXS, PASTA_SERVICO_WEB_QXS, TIPO_SERVICO_WEB_QXS) values (?, 1, 1, ?, "
            "?, ?, ?, ?, 'A')",
            {kDealer, pasta("logs"), pasta("trab"), pasta("atualiza"), pasta("programa"), pasta("web")});

        // The web server's entry: Apache with the collector of the web-module folder.
        const ApacheOptions opcoesApache = testColektraOptions(pasta("apache"), porta, pasta("web"),
                                                               QStringLiteral(QXS_DEPLOY_SNIPPET), pasta("web"));
        ASSERT_TRUE(testing::instalaApacheComoServico(pasta("apache"), opcoesApache));
        // The entry must be installed before it can be started by name, and Apache must be running
        // already because the test first asks the old collector for an answer.
        ASSERT_EQ(qxs::testing::runWithoutDisplay(QStringLiteral(QXS_SVC), {"net", "start", testing::kServicoApache}), 0);
    }
    // Services are stopped while their entries still exist, since net stop finds them by name.
    // Exit codes are ignored because a test that failed early may have left some uninstalled.
    // Apache's log is read last, so that it also covers the shutdown.
    void TearDown() override {
        for (const char *nome : {"UEscutor", "USrvQxS", "Apache2.4"})
            qxs::testing::runWithoutDisplay(QStringLiteral(QXS_SVC), {"net", "stop", nome});
        // Matching by full path limits the kill to programs running from this test's own folder.
        for (const char *nome : {"Envidor", "Escutor"})
            for (const qint64 pid : service::processesByImage(pasta(QStringLiteral("programa/") + nome)))
                service::signalProcess(pid, SIGKILL);
        for (const char *nome : {"UEscutor", "USrvQxS", "Apache2.4"}) service::ServiceTable().uninstall(nome);
        const std::string log = erroApache();
        // A sanitizer report or a crash in the collector's processes would show only in Apache's
        // error log, so it is turned into a test failure here.
        for (const char *falha : {"Sanitizer", "runtime error:", "segfault"})
            EXPECT_EQ(log.find(falha), std::string::npos) << log;
    }
    QString pasta(const QString &nome) const { return dir.file(nome); }
    // Returns void because the ASSERT macros leave the function with a plain return. The mode is
    // set explicitly so that the copy can be executed.
    static void copia(const QString &origem, const QString &destino) {
        ASSERT_TRUE(QFile::copy(origem, destino)) << destino.toStdString();
        ASSERT_EQ(::chmod(QFile::encodeName(destino).constData(), 0755), 0);
    }
    std::string erroApache() const { return testing::erroApache(pasta("apache")); }
    // Any status but 200 gives an empty body, so a caller looking for the response text fails on
    // an HTTP error as well.
    QByteArray aliveTest() {
        const HttpAnswer r = testing::aliveTestColektra(porta, kDealer, "9");
        return r.status == 200 ? r.body : QByteArray();
    }

    // Declaration order matters: the database comes first, then its password goes to the registry,
    // and only then does the application server start and need both. Destruction runs in reverse,
    // so the connection closes before the server, and the server before the database.
    schema::testing::ServedTestDatabase base;
    SenhaDoServidor senha{base};
    server::testing::ServidorMestrio servidor{
        server::testing::OpcoesServidor{"[BANCODADOS]=FIREBIRD\r\n[DATABASE]=" + base.name().toUtf8() + "\r\n", {}}};
    std::unique_ptr<client::TdmConexaoQxSZK> conexao;
    qxs::testing::TempDir dir;
    quint16 porta = qxs::testing::freePort();
};

TEST_F(RenovoColetor, TheCollectorIsReplacedWhileTheWebServerIsStoppedAndAnswersAfterwards) {
    ASSERT_TRUE(aliveTest().contains("<RESPONSE NAME=\"AliveTest\"")) << erroApache();
    const QByteArray httpdAntes = conteudo(pasta("apache/httpd.pid"));
    // An empty value here would let the later comparison of process ids pass without proving a
    // restart.
    ASSERT_FALSE(httpdAntes.isEmpty());

    QString saida;
    // Runs the installer unattended to its end; the exit code must be 0, and its output and
    // Apache's log are shown if it is not.
    ASSERT_EQ(qxs::testing::runWithoutDisplay(pasta("instalador/Renovo"), {"/AUT=S", "/DN=" + kDealer}, &saida), 0)
        << saida.toStdString() << erroApache();
    QFile log(pasta("instalador/LogRenovo.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log has to exist and be empty: opening it proves the first, and any line in it fails the
    // test.
    EXPECT_EQ(log.readAll(), "");
    // The web folder now holds the update's file with its date kept, not the copy put there by
    // SetUp.
    EXPECT_EQ(QFileInfo(pasta("web/Colektra")).lastModified().toSecsSinceEpoch(), 1500000000);
    // A new httpd whose collector answers.
    EXPECT_NE(conteudo(pasta("apache/httpd.pid")), httpdAntes);
    EXPECT_TRUE(aliveTest().contains("<RESPONSE NAME=\"AliveTest\"")) << erroApache();
    // SetUp installs only Apache's entry, so these two services can be running only as a result of
    // the installer's run.
    EXPECT_EQ(service::ServiceControl().query("USrvQxS").state, service::ServiceState::Running);
    EXPECT_EQ(service::ServiceControl().query("UEscutor").state, service::ServiceState::Running);
}

}  // namespace
}  // namespace qxs::setup
