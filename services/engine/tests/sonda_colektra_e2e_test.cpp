// The collector probe against the real Colektra behind Apache httpd and mod_fcgid, through the deployment's
// own snippet, on a database of a private Firebird server.
#include <gtest/gtest.h>

#include "collector_testing/colektra_servido.h"
#include "services/postagem.h"

namespace qxs::services {
namespace {

using namespace qxs::collector::testing;

[[gnu::constructor]] void comoUsuarioDoTeste() {
    prepareProcessForApache();
}

TEST(SondaColektra, TheDeployedCollectorAnswersActiveWithItsVersion) {
    ColektraServido coletor;
    db::Connection conexao = coletor.base.connect();
    semeiaBase(conexao);
    QString erro;
    ASSERT_TRUE(coletor.inicia(QStringLiteral(QXS_COLEKTRA_DIR), QStringLiteral(QXS_DEPLOY_SNIPPET), &erro))
        << erro.toStdString();
    const quint16 porta = coletor.porta;
    QString versao;
    EXPECT_TRUE(
        ServicoAtivo(QStringLiteral("http://127.0.0.1:%1/QorvDms/Colektra.dll").arg(porta), versao, {}))
        << coletor.apache.errorLog().toStdString();
    EXPECT_EQ(versao, "1.0.0.4");
    // Another program at the address: no vendor text.
    EXPECT_FALSE(ServicoAtivo(QStringLiteral("http://127.0.0.1:%1/outro").arg(porta), versao, {}));
    EXPECT_EQ(versao, "0.0.0.0");
    coletor.apache.stop();
    EXPECT_EQ(falhasNoLog(coletor.apache.errorLog()), QStringList()) << coletor.apache.errorLog().toStdString();
}

}  // namespace
}  // namespace qxs::services
