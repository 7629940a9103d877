// "Alive Test" of the service-parameters dialog against the real Colektra behind Apache httpd and mod_fcgid,
// through the deployment's own snippet, on a database of a private Firebird server.
#include <gtest/gtest.h>

#include "collector_testing/colektra_servido.h"
#include "parametros_svc.h"
#include "qstring_printer.h"

namespace qxs::config {
namespace {

using namespace qxs::collector::testing;

[[gnu::constructor]] void comoUsuarioDoTeste() {
    prepareProcessForApache();
}

TEST(AliveTestColektra, TheWholeAnswerOfTheDeployedCollector) {
    ColektraServido coletor;
    db::Connection conexao = coletor.base.connect();
    semeiaBase(conexao);
    QString erro;
    ASSERT_TRUE(coletor.inicia(QStringLiteral(QXS_COLEKTRA_DIR), QStringLiteral(QXS_DEPLOY_SNIPPET), &erro))
        << erro.toStdString();
    const quint16 porta = coletor.porta;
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
    coletor.apache.stop();
    EXPECT_EQ(falhasNoLog(coletor.apache.errorLog()), QStringList())
        << coletor.apache.errorLog().toStdString();
}

}  // namespace
}  // namespace qxs::config
