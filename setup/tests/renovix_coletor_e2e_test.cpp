// Renovix with the web server's entry driving a real Apache httpd that serves Colektra from the web-module
// folder: the installer stops and starts it around the copies and writes the collector's Colektra.ini with
// its allow-list, and the collector then answers an allowed address and refuses another. The database is on
// a private Firebird server; the windowed build (Pontelar) keeps the application server out of the way.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "apache_servico.h"
#include "collector/collector_settings.h"
#include "collector_testing/apache_host.h"
#include "collector_testing/collector_requests.h"
#include "qstring_printer.h"
#include "schema_testing/test_database.h"
#include "server/server_secrets.h"
#include "service/service_control.h"
#include "service/service_table.h"
#include "settings/registry.h"
#include "setup/atualizacao_servidor.h"
#include "testsupport/free_port.h"
#include "testsupport/temp_dir.h"

namespace qxs::setup {
namespace {

using namespace qxs::collector::testing;

[[gnu::constructor]] void comoUsuarioDoTeste() {
    prepareProcessForApache();
}

class RenovixColetor : public ::testing::Test {
protected:
    void SetUp() override {
        settings::Registry maquina(settings::Hive::Machine);
        maquina.writeSecret(QLatin1String(server::kChaveMestrio), server::kValorSenhaSysdba, base.password());
        maquina.writeSecret(collector::kChaveColetor, collector::kValorSenhaPadraoBanco, base.password());
        maquina.writeString(kChaveQxS, "PastaSistema", dir.file("sistema"));
        for (const char *p : {"instalador", "atualizadn", "programa", "web", "apache/htdocs", "sistema"})
            ASSERT_TRUE(QDir().mkpath(dir.file(p)));
        dir.write("instalador/ConexaoServidor.dat", "[BANCODADOS]=FIREBIRD\r\n[DATABASE]=" + base.name().toUtf8() +
                                                        "\r\n[PORTA]=VORTELINK:1\r\n");
        dir.write("instalador/ArquivosDN.dat", "[APLICACAO]=\r\n");
        dir.write("instalador/ArquivosServer.dat", "[APLICACAO]=\r\n");
        base.connect().execute("insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA) values ('12345', 1, 1)");

        // The web server's entry: this Apache, started and stopped by its own command lines.
        const ApacheOptions opcoes = testColektraOptions(dir.file("apache"), porta, QStringLiteral(QXS_COLEKTRA_DIR),
                                                         QStringLiteral(QXS_DEPLOY_SNIPPET), dir.file("web"));
        ASSERT_TRUE(testing::instalaApacheComoServico(dir.file("apache"), opcoes));
        QProcess svc;
        svc.start(QStringLiteral(QXS_SVC), {"net", "start", testing::kServicoApache});
        ASSERT_TRUE(svc.waitForFinished(60000));
        ASSERT_EQ(svc.exitCode(), 0) << svc.readAllStandardError().toStdString() << erroApache();
    }
    void TearDown() override {
        QProcess::execute("/usr/sbin/apache2", {"-f", dir.file("apache/httpd.conf"), "-k", "stop"});
        service::waitFor([&] { return !QFile::exists(dir.file("apache/httpd.pid")); }, std::chrono::milliseconds(30000));
        service::ServiceTable().uninstall(testing::kServicoApache);
        const std::string log = erroApache();
        for (const char *falha : {"Sanitizer", "runtime error:", "segfault"})
            EXPECT_EQ(log.find(falha), std::string::npos) << log;
    }
    std::string erroApache() const { return testing::erroApache(dir.file("apache")); }
    // An AliveTest posted from the address; the HTTP status (0: no answer in time).
    int aliveTest(const char *origem) { return testing::aliveTestColektra(porta, "12345", "7", origem).status; }

    schema::testing::ServedTestDatabase base;
    qxs::testing::TempDir dir;
    quint16 porta = qxs::testing::freePort();
};

TEST_F(RenovixColetor, TheCollectorAnswersTheAllowedAddressesAfterTheInstallation) {
    // Before the installation the web server runs, but the collector has no Colektra.ini yet.
    ASSERT_EQ(aliveTest("127.0.0.1"), 500) << erroApache();
    AtualizacaoServidor execucao(dir.file("instalador"));
    execucao.mostraParametros = [&](ParametrosServidor &p) {
        p.pastaAtuDN = dir.file("atualizadn");
        p.pastaPrograma = dir.file("programa");
        p.pastaServicoWeb = dir.file("web");
        p.tipoServidor = 0;
        p.ipsPermitidos = "127.0.0.2";
        return true;
    };
    execucao.iniciaDesanexado = [](const QString &) { return true; };
    ASSERT_TRUE(execucao.btnExecutaClick()) << execucao.falhas().join('\n').toStdString() << erroApache();
    QFile ini(dir.file("web/Colektra.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().endsWith("IPS_PERMITIDOS=127.0.0.2\r\n"));

    // Stopped and started again by the installer: the collector answers, from an allowed address only.
    EXPECT_EQ(aliveTest("127.0.0.2"), 200) << erroApache();
    EXPECT_EQ(aliveTest("127.0.0.1"), 200);
    EXPECT_EQ(aliveTest("127.0.0.3"), 403);
}

}  // namespace
}  // namespace qxs::setup
