// "Alive Test" of the service-parameters dialog against the real Colektra behind Apache httpd and mod_fcgid,
// through the deployment's own snippet, on a database of a private Firebird server.
#include <gtest/gtest.h>

#include "collector/collector_settings.h"
#include "collector_testing/apache_host.h"
#include "collector_testing/collector_database.h"
#include "parametros_svc.h"
#include "qstring_printer.h"
#include "schema_testing/test_database.h"
#include "settings/registry.h"
#include "testsupport/free_port.h"
#include "testsupport/temp_dir.h"

namespace qxs::config {
namespace {

using namespace qxs::collector::testing;

[[gnu::constructor]] void comoUsuarioDoTeste() {
    prepareProcessForApache();
}

TEST(AliveTestColektra, TheWholeAnswerOfTheDeployedCollector) {
    schema::testing::ServedTestDatabase base;
    qxs::testing::TempDir modulo;
    qxs::testing::TempDir servidor;
    const quint16 porta = qxs::testing::freePort();
    db::Connection conexao = base.connect();
    semeiaBase(conexao);
    escreveIni(modulo.file("Colektra.ini"), "FIREBIRD", base.name());
    settings::Registry(settings::Hive::Machine)
        .writeSecret(collector::kChaveColetor, collector::kValorSenhaPadraoBanco, base.password());
    ApacheHost apache;
    QString erro;
    ASSERT_TRUE(apache.start(testColektraOptions(servidor.path(), porta, QStringLiteral(QXS_COLEKTRA_DIR),
                                                 QStringLiteral(QXS_DEPLOY_SNIPPET), modulo.path()),
                             &erro))
        << erro.toStdString();
    const QString resposta =
        TestaCollector(QStringLiteral("http://127.0.0.1:%1/QorvDms/Colektra.dll").arg(porta), {});
    // The collector's whole XMLMSG answer, as it came back.
    EXPECT_TRUE(resposta.startsWith("<?xml")) << resposta.toStdString();
    EXPECT_TRUE(resposta.contains("<MESSAGE")) << resposta.toStdString();
    EXPECT_TRUE(resposta.contains("VERSION=\"1.0.0.4\"")) << resposta.toStdString();
    EXPECT_TRUE(resposta.trimmed().endsWith("</MESSAGE>")) << resposta.toStdString();
    // Another program at the address answers 404: the prefixed error.
    const QString outro = TestaCollector(QStringLiteral("http://127.0.0.1:%1/outro").arg(porta), {});
    EXPECT_TRUE(outro.startsWith("Erro na comunicação com o serviço:\r\nHTTP/1.1 404"))
        << outro.toStdString();
    apache.stop();
    for (const char *falha : {"Sanitizer", "runtime error:", "segfault"})
        EXPECT_FALSE(apache.errorLog().contains(falha)) << apache.errorLog().toStdString();
}

}  // namespace
}  // namespace qxs::config
