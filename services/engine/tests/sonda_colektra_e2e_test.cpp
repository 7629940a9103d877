// The collector probe against the real Colektra behind Apache httpd and mod_fcgid, through the deployment's
// own snippet, on a database of a private Firebird server.
#include <gtest/gtest.h>

#include "collector/collector_settings.h"
#include "collector_testing/apache_host.h"
#include "collector_testing/collector_database.h"
#include "schema_testing/test_database.h"
#include "services/postagem.h"
#include "settings/registry.h"
#include "testsupport/free_port.h"
#include "testsupport/temp_dir.h"

namespace qxs::services {
namespace {

using namespace qxs::collector::testing;

[[gnu::constructor]] void comoUsuarioDoTeste() {
    prepareProcessForApache();
}

TEST(SondaColektra, TheDeployedCollectorAnswersActiveWithItsVersion) {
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
    QString versao;
    EXPECT_TRUE(
        ServicoAtivo(QStringLiteral("http://127.0.0.1:%1/QorvDms/Colektra.dll").arg(porta), versao, {}))
        << apache.errorLog().toStdString();
    EXPECT_EQ(versao, "1.0.0.4");
    // Another program at the address: no vendor text.
    EXPECT_FALSE(ServicoAtivo(QStringLiteral("http://127.0.0.1:%1/outro").arg(porta), versao, {}));
    EXPECT_EQ(versao, "0.0.0.0");
    apache.stop();
    for (const char *falha : {"Sanitizer", "runtime error:", "segfault"})
        EXPECT_FALSE(apache.errorLog().contains(falha)) << apache.errorLog().toStdString();
}

}  // namespace
}  // namespace qxs::services
