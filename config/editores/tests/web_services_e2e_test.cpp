// The web-services editor's logic through the real application server, with the dealer's sender (the
// engine module's endpoint tests) answering the test marks.

#include "envio_fixture.h"
#include "qstring_printer.h"
#include "testsupport/free_port.h"
#include "utility/dialogs.h"
#include "web_services.h"

namespace qxs::config {
namespace {

using services::testing::Envio;
using services::testing::kDealer;

// The fixture fills the catalogue tables, opens LogicaWebServices over them and records each
// dialog text instead of showing it. The tests move the current service with locate, which makes
// the logic read that service's elements and endpoints again, and then compare the client lists
// with direct selects on the tables. The endpoint test also needs a tick of the sender module
// between marking a row and reading its answer.
class WebServices : public Envio {
protected:
    // The rows must be in place before FormShow, which reads the lists at once. A fatal failure in
    // the base SetUp only returns from that function, hence the explicit check before going on.
    void SetUp() override {
        Envio::SetUp();
        if (HasFatalFailure()) return;
        // Service 3 (from the fixture) and 2 are listed by code; 7 has no name.
        executa("insert into QXS_WEBSERVICES (CODIGO_WS, NOME_WS) values (2, 'AliveTest')");
        executa("insert into QXS_WEBSERVICES (CODIGO_WS, NOME_WS) values (7, :N)",
                {services::ValorTexto("N", "")});
        // Service 3 gets four elements and service 2 gets one, so a list read for the wrong
        // service is noticed.
        arvore({{3, 1, "MESSAGE", "MESSAGE", "U", 1, "N"},
                {3, 2, "MESSAGE", "DTD", "U", 1, "A"},
                {3, 3, "ORDER", "ORDER", "U", 2, "N"},
                {3, 4, "ORDER", "ID", "U", 2, "A"},
                {2, 1, "REQUEST", "REQUEST", "U", 1, "N"}});
        executa("insert into QXS_WS_DN (CODIGO_WS, NUMERO_DN, ENDERECOWEB) values (2, '00009', 'http://x')");
        logica = std::make_unique<LogicaWebServices>(conexao);
        ASSERT_TRUE(logica->FormShow());
    }
    // Gives one text per row, the chosen fields joined by '|'. Rows are read by index, with no
    // call here to move the current one, since a move in the service list would reload the others.
    // A list that is not open gives "<fechado>", which tells it apart from an open list without
    // rows.
    QStringList valores(dataset::ClientDataSet *cds, const QStringList &campos) {
        QStringList saida;
        if (!cds) return {"<fechado>"};
        for (int i = 0; i < cds->recordCount(); ++i) {
            QStringList linha;
            for (const QString &campo : campos)
                linha << cds->valueAt(i, dataset::fieldIndex(cds->fieldDefs(), campo)).toString();
            saida << linha.join('|');
        }
        return saida;
    }

    std::unique_ptr<LogicaWebServices> logica;
    QStringList dialogos;
    // Answers OK to each dialog so that no test waits for a user. The lambda writes to dialogos,
    // so it must be declared after it: members are destroyed in reverse order.
    utility::ApresentadorTemporario apresentador{[this](const utility::Dialogo &d) {
        dialogos << d.texto;
        return utility::BotaoOk;
    }};
};

TEST_F(WebServices, NamedServicesByCodeWithTheCurrentOnesElementsTreeAndEndpoints) {
    EXPECT_EQ(valores(logica->cdsPvWS(), {"CODIGO_WS", "NOME_WS"}),
              QStringList({"2|AliveTest", "3|OrderService -> Teste"}));
    // No locate is needed yet: FormShow leaves the lowest code, 2, as the current service.
    EXPECT_EQ(valores(logica->cdsPvWSC(), {"CODIGO_WS_CAMPO", "NOME_CAMPO"}), QStringList({"1|REQUEST"}));
    EXPECT_EQ(valores(logica->cdsPvWSDN(), {"NUMERO_DN", "ENDERECOWEB"}), QStringList({"00009|http://x"}));

    ASSERT_TRUE(logica->cdsPvWS()->locate("CODIGO_WS", db::Value(qint64(3))));
    EXPECT_EQ(valores(logica->cdsPvWSC(), {"CODIGO_WS", "CODIGO_WS_CAMPO", "NOME_CAMPO"}),
              QStringList({"3|1|MESSAGE", "3|2|DTD", "3|3|ORDER", "3|4|ID"}));
    EXPECT_EQ(valores(logica->cdsPvWSDN(), {"NUMERO_DN", "ENDERECOWEB"}),
              QStringList({kDealer + "|" + endpoint.url()}));
    // The expected tree comes from the same free function, so this checks how rows are turned into
    // its input (id, level, N or A, name), not the shape of the tree.
    EXPECT_EQ(logica->arvore(),
              MontaArvoreCampos(
                  {{1, 1, "N", "MESSAGE"}, {2, 1, "A", "DTD"}, {3, 2, "N", "ORDER"}, {4, 2, "A", "ID"}}));
    // A tree node moves the element grid.
    logica->dtsSaidaDataChange(3);
    EXPECT_EQ(logica->cdsPvWSC()->field("NOME_CAMPO").asString(), "ORDER");
    // Index 2 is ENDERECOWEB, the third column of the endpoint query.
    EXPECT_EQ(dataset::displayName(logica->cdsPvWSDN()->fieldDefs()[2]), "Endereço WEB");
}

TEST_F(WebServices, NewElementAndEndpointRowsTakeTheCurrentCode) {
    ASSERT_TRUE(logica->cdsPvWS()->locate("CODIGO_WS", db::Value(qint64(3))));
    dataset::ClientDataSet &enderecos = *logica->cdsPvWSDN();
    enderecos.append();
    // The code is there straight after append, before any field is typed, because the list's
    // onNewRecord fills it in.
    EXPECT_EQ(enderecos.field("CODIGO_WS").asInteger(), 3);
    enderecos.field("NUMERO_DN").setAsString("00077");
    enderecos.field("ENDERECOWEB").setAsString("http://novo");
    enderecos.post();
    EXPECT_EQ(linhas("select CODIGO_WS, ENDERECOWEB from QXS_WS_DN where NUMERO_DN = '00077'"),
              QStringList({"3|http://novo"}));
    logica->cdsPvWSC()->append();
    EXPECT_EQ(logica->cdsPvWSC()->field("CODIGO_WS").asInteger(), 3);
    logica->cdsPvWSC()->cancel();
}

TEST_F(WebServices, TestarPostsTheEditAndTheMarkTogetherAndTheSenderAnswers) {
    // The dealer's endpoint of service 3 passes the answer rule; a second one on a closed port fails.
    endpoint.padrao({200, "<RESPONSE DTD=\"Pramelbox\"/>"});
    // This row goes in after service 2's endpoints were read by SetUp; the later move from service
    // 3 back to 2 is what brings it into the list.
    executa("insert into QXS_WS_DN (CODIGO_WS, NUMERO_DN, ENDERECOWEB) values (2, :DN, :URL)",
            {services::ValorTexto("DN", kDealer),
             services::ValorTexto(
                 "URL", QStringLiteral("http://127.0.0.1:%1/Pramelbox.tv").arg(qxs::testing::freePort()))});
    ASSERT_TRUE(logica->cdsPvWS()->locate("CODIGO_WS", db::Value(qint64(3))));
    dataset::ClientDataSet &enderecos = *logica->cdsPvWSDN();
    enderecos.edit();
    enderecos.field("ENDERECOWEB").setAsString(endpoint.url("/Pramelbox.tv"));
    logica->btnTesteClick();
    // The address was still unposted when the button was pressed; a single post saves it along
    // with the mark.
    EXPECT_EQ(enderecos.state(), dataset::DataSetState::Browse);
    EXPECT_EQ(linhas("select ENDERECOWEB, TESTE from QXS_WS_DN where CODIGO_WS = 3"),
              QStringList({endpoint.url("/Pramelbox.tv") + "|PENDENTE"}));

    ASSERT_TRUE(logica->cdsPvWS()->locate("CODIGO_WS", db::Value(qint64(2))));
    ASSERT_TRUE(logica->cdsPvWSDN()->locate("NUMERO_DN", db::Value(kDealer)));
    // Here the row is only being browsed, so the button has to open the edit itself.
    logica->btnTesteClick();

    // Before the sender's tick the mark is still there.
    logica->btnRetornoClick();
    EXPECT_EQ(valores(logica->cdsPvWSDN(), {"NUMERO_DN", "TESTE"}),
              QStringList({"00009|", kDealer + "|PENDENTE"}));
    // One tick handles both pending rows: service 3's address answers and becomes OK, service 2's
    // closed port becomes ERRO.
    criaModulo()->VerificaTestePendente();
    logica->btnRetornoClick();
    EXPECT_EQ(valores(logica->cdsPvWSDN(), {"NUMERO_DN", "TESTE"}),
              QStringList({"00009|", kDealer + "|ERRO"}));
    ASSERT_TRUE(logica->cdsPvWS()->locate("CODIGO_WS", db::Value(qint64(3))));
    EXPECT_EQ(valores(logica->cdsPvWSDN(), {"NUMERO_DN", "TESTE"}), QStringList({kDealer + "|OK"}));
    // Only service 3's test could reach this endpoint, so a second request would mean a row was
    // sent twice.
    EXPECT_EQ(endpoint.pedidos().size(), 1);
    EXPECT_TRUE(dialogos.isEmpty()) << dialogos.join('|').toStdString();
}

TEST_F(WebServices, ARefusedDeleteComesBackWithTheServersText) {
    // A trigger that raises an exception makes the server refuse the delete, with a text the test
    // can look for.
    executa("create exception E_WS_EM_USO 'servico em uso'");
    executa(
        "create trigger T_WS_EM_USO for QXS_WEBSERVICES before delete as begin exception E_WS_EM_USO; end");
    ASSERT_TRUE(logica->cdsPvWS()->locate("CODIGO_WS", db::Value(qint64(2))));
    logica->cdsPvWS()->deleteRecord();
    // This must be an ASSERT, because first() below needs a non-empty list.
    ASSERT_EQ(dialogos.size(), 1);
    EXPECT_TRUE(dialogos.first().startsWith("Erro ao gravar registro. ")) << dialogos.first().toStdString();
    EXPECT_TRUE(dialogos.first().contains("servico em uso")) << dialogos.first().toStdString();
    // The deleted row is back in the list. The table also still holds 7, which the list leaves out
    // for having no name.
    EXPECT_EQ(valores(logica->cdsPvWS(), {"CODIGO_WS"}), QStringList({"2", "3"}));
    EXPECT_EQ(linhas("select CODIGO_WS from QXS_WEBSERVICES order by 1"), QStringList({"2", "3", "7"}));
}

}  // namespace
}  // namespace qxs::config
