// The editors with the real sender: Envidor as a process for the dealer, against the application server of
// the test (in this process, on the embedded database; Envidor reaches it only through the server) and the
// test's endpoints. It takes the command that "Testar" queues and answers the endpoint tests that
// "Testar" of the web services asks for.

#include "config/testing/respostas_roteirizadas.h"
#include "envidor_instalado.h"
#include "processos.h"
#include "qstring_printer.h"
#include "service/service_control.h"
#include "testsupport/free_port.h"
#include "web_services.h"

namespace qxs::config {
namespace {

using services::ValorTexto;
using services::testing::kDealer;
using services::testing::kProcesso;

class EnvidorReal : public envidor::testing::EnvidorInstalado {
protected:
    void iniciaEnvidor() { servico("start"); }
    bool aguarda(const std::function<bool()> &condicao) {
        return service::waitFor(condicao, std::chrono::milliseconds(90000));
    }
};

TEST_F(EnvidorReal, TheCommandOfTestarIsTakenByTheDealersSender) {
    executa("insert into ORIGEM (ID, NOME, TIPO_ITEM_SP, PRECO, QTD, ORDEM) values (1, 'um', 'S', 1, 1, 1)");
    executa(
        "insert into ORIGEM (ID, NOME, TIPO_ITEM_SP, PRECO, QTD, ORDEM) values (2, 'O''X', 'S', 1, 1, 2)");
    registro("R1",
             "select ID, NOME, TIPO_ITEM_SP, PRECO, QTD from ORIGEM where NOME <> <!COMPLE> order by ORDEM");
    mapeiaPadrao("R1");
    auto modulo = criaModulo();
    LogicaProcessos logica(*modulo);
    logica.FormShow();
    {
        testing::RespostasRoteirizadas respostas;
        respostas.mensagem("Testar via QXS_COMANDO?", utility::BotaoSim)
            .texto("Complemento", QStringLiteral("O'X"));
        logica.btnTestarClick();
    }
    EXPECT_EQ(linhas("select PROCESSO, COMPLEMENTO_SQL, NUMERO_DN, STATUS from QXS_COMANDO"),
              QStringList({kProcesso + "|O'X|" + kDealer + "|null"}));
    iniciaEnvidor();
    ASSERT_TRUE(aguarda([&] { return linhas("select STATUS from QXS_COMANDO") == QStringList({"S"}); }))
        << linhas("select STATUS, DESCRSTAT from QXS_COMANDO").join('\n').toStdString();
    // The complement kept the second row out: one document.
    EXPECT_EQ(endpoint.pedidos().size(), 1);
    EXPECT_TRUE(QString::fromUtf8(endpoint.pedidos().first().corpo).contains("<ORDER ID=\"1\""));
}

TEST_F(EnvidorReal, TheEndpointTestsOfTestarAreAnsweredByTheDealersSender) {
    endpoint.padrao({200, "<RESPONSE DTD=\"Pramelbox\"/>"});
    executa("insert into QXS_WEBSERVICES (CODIGO_WS, NOME_WS) values (2, 'Pramelbox')");
    executa("update QXS_WS_DN set ENDERECOWEB = :U where CODIGO_WS = 3",
            {ValorTexto("U", endpoint.url("/Pramelbox.tv"))});
    executa(
        "insert into QXS_WS_DN (CODIGO_WS, NUMERO_DN, ENDERECOWEB) values (2, :DN, :U)",
        {ValorTexto("DN", kDealer),
         ValorTexto("U", QStringLiteral("http://127.0.0.1:%1/Pramelbox.tv").arg(qxs::testing::freePort()))});
    LogicaWebServices logica(conexao);
    ASSERT_TRUE(logica.FormShow());
    for (const qint64 codigo : {2, 3}) {
        ASSERT_TRUE(logica.cdsPvWS()->locate("CODIGO_WS", db::Value(codigo)));
        logica.btnTesteClick();
    }
    logica.btnRetornoClick();
    EXPECT_EQ(logica.cdsPvWSDN()->field("TESTE").asString(), "PENDENTE");
    iniciaEnvidor();
    ASSERT_TRUE(aguarda([&] {
        return linhas("select CODIGO_WS, TESTE from QXS_WS_DN order by 1") == QStringList({"2|ERRO", "3|OK"});
    })) << linhas("select CODIGO_WS, TESTE from QXS_WS_DN order by 1").join('\n').toStdString();
    logica.btnRetornoClick();
    EXPECT_EQ(logica.cdsPvWSDN()->field("TESTE").asString(), "OK");
    ASSERT_TRUE(logica.cdsPvWS()->locate("CODIGO_WS", db::Value(qint64(2))));
    EXPECT_EQ(logica.cdsPvWSDN()->field("TESTE").asString(), "ERRO");
}

}  // namespace
}  // namespace qxs::config
