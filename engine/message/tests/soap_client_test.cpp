// The engine against the test's query service on the embedded database: settings, the SOAP calls as they
// cross the wire, the look-ups, the alive answer and every kind of failed call.
#include <QElapsedTimer>

#include "common/module_info.h"
#include "common/status_reply.h"
#include "engine/message/soap_reply.h"
#include "engine_fixture.h"
#include "settings/registry.h"
#include "xml/xml.h"

namespace {

using namespace qxs::engine;
using namespace qxs::engine::testing;
using qxs::db::Params;

// Drives the engine's calls against the test's query service, which records what arrives and can
// be told to fail, delay or re-encode a reply. The tests keep two kinds of failure apart. A reply
// with an error status is a result: ConsultaSoap returns it and SoapBuscaXmlData gives an empty
// text. A call that brings no usable SOAP reply raises QxCSServiceError. The look-ups and
// AliveTest are checked both by their results and by the SQL they send, and planned answers are
// set before the call they are meant for.
class SoapClient : public EngineTest {
protected:
    // tipo decides whether AliveTest lists the method: rows with N are left out.
    void metodo(const char *servico, const char *metodo, const char *versao, const char *tipo,
                const QString &configuracao = {}) {
        database.execute(
            "insert into QXS_CONFIG_OUVEX (NOME_SERVICO, NOME_METODO, VERSAO, TIPO_CONFIG, "
            "CONFIGURACAO) values (?, ?, ?, ?, ?)",
            Params{servico, metodo, versao, tipo, configuracao});
    }
};

TEST_F(SoapClient, SettingsAndOperationsCrossTheWireIntact) {
    EXPECT_EQ(modulos->Senha(), kSenhaTeste);
    EXPECT_EQ(modulos->IdentificacaoSenha(), kTokenTeste);
    // This is the first recorded call; reading the settings above sends none, so the list below
    // holds two.
    EXPECT_EQ(modulos->SoapBuscaXmlData("select 1 as UM from RDB$DATABASE").isEmpty(), false);
    modulos->GravaLog("Serv", "Met", "C", "123", "OK", "c&<", "<a>env</a>", "]]>rec");

    const QList<QxCSCall> calls = server.calls();
    ASSERT_EQ(calls.size(), 2);
    const QxCSCall &buscar = calls[0];
    EXPECT_EQ(buscar.soapAction, "\"urn:uQxCServicesIntf-QxCSService#GetBuscar\"");
    EXPECT_EQ(buscar.contentType, "text/xml; charset=utf-8");
    EXPECT_EQ(buscar.operation, "GetBuscar");
    EXPECT_EQ(buscar.namespaceUri, "urn:uQxCServicesIntf-QxCSService");
    EXPECT_EQ(buscar.argumentNames, QStringList{"Value"});
    // The request is XML carried as an argument inside the SOAP XML, and it must arrive exactly as
    // MontaComandoSOAP built it.
    EXPECT_EQ(buscar.request, modulos->MontaComandoSOAP("select 1 as UM from RDB$DATABASE"));
    EXPECT_TRUE(buscar.hasConexao);
    EXPECT_EQ(buscar.tipo, "INTERBASE");
    EXPECT_EQ(buscar.banco, base.path());
    EXPECT_EQ(buscar.senha, kSenhaTeste);
    EXPECT_EQ(buscar.token, kTokenTeste);

    const QxCSCall &log = calls[1];
    EXPECT_EQ(log.soapAction, "\"urn:uQxCServicesIntf-QxCSService#GravaLog\"");
    EXPECT_EQ(log.argumentNames, (QStringList{"Servico", "Metodo", "TipoServico", "DN", "Status",
                                              "Complemento", "XmlEnviado", "XmlRecebido"}));
    // Values with markup or "]]>" arrive as they were passed, in the order of the argument names.
    EXPECT_EQ(log.arguments, (QStringList{"Serv", "Met", "C", "123", "OK", "c&<", "<a>env</a>", "]]>rec"}));
}

TEST_F(SoapClient, MissingIniSendsNoConexaoAndAWrongTokenFails) {
    // A missing ini file gives empty settings, not an error.
    TdmQxCModulos vazio(folder.file("nada.ini"));
    EXPECT_TRUE(vazio.TipoBanco().isEmpty() && vazio.Senha().isEmpty() && vazio.UrlWebService().isEmpty());
    EXPECT_FALSE(vazio.MontaComandoSOAP("x").contains("Conexao"));

    // A separate name leaves the fixture's QxC.ini as it is.
    const QString ini = folder.write(
        "semconexao.ini",
        ("[SOAP]\r\nURL=" + server.url() + "\r\n[IDENTIFICACAO]\r\nUSER=motor\r\nPASSWD=errado\r\n")
            .toUtf8());
    TdmQxCModulos errado(ini);
    // A refused token is an ordinary reply with status 0001, so nothing is raised;
    // SoapBuscaXmlData below turns the same refusal into an empty text.
    const QString reply = errado.ConsultaSoap("select 1 from RDB$DATABASE");
    EXPECT_EQ(LeStatusResposta(reply).codigo, "0001");
    EXPECT_FALSE(server.calls().last().hasConexao);
    EXPECT_EQ(errado.SoapBuscaXmlData("select 1 from RDB$DATABASE"), "");
}

TEST_F(SoapClient, AliveTestListsTheServicesMethods) {
    metodo("WorkshopOrder", "GetEntry", "1.4.0.0", "C");
    metodo("WorkshopOrder", "GetOrder", "1.2", "F");
    // Left out for its type N, while the next row is left out because it belongs to another
    // service.
    metodo("WorkshopOrder", "Subscription", "9.9", "N");
    metodo("Outro", "GetX", "1.0", "C");
    const QString app =
        QStringLiteral(
            "        <APPLICATION HOSTNAME=\"%1\" NAME=\"%2\" VERSION=\"%3\" "
            "VENDOR=\"Qorv Zovareda e Zivazeredir Veza\"/>\r\n")
            .arg(qxs::xml::escape(qxs::common::RetornaNomeHost()),
                 qxs::xml::escape(qxs::common::RetornaNomeComputador()), qxs::common::VersaoArquivo());
    const QString golden =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.0\">\r\n"
            "  <RESULT>\r\n"
            "    <RESPONSE NAME=\"AliveTest\" DTD=\"WO\" VERSION=\"1.4.0.0\" ID=\"a&amp;&quot;\">\r\n"
            "      <DATA>\r\n") +
        app +
        QStringLiteral(
            "        <SERVICE NAME=\"%1\" DTD=\"WO\" VERSION=\"1.4.0.0\">\r\n"
            "          <METHOD VERSION=\"AliveTest\">1.1.1.0</METHOD>\r\n"
            "%2"
            "        </SERVICE>\r\n"
            "      </DATA>\r\n"
            "    </RESPONSE>\r\n"
            "  </RESULT>\r\n"
            "</MESSAGE>\r\n");
    const QString lista = modulos->AliveTest("WorkshopOrder", "WO", "a&\"");
    EXPECT_EQ(lista, golden.arg("WorkshopOrder",
                                "          <METHOD VERSION=\"GetEntry\">1.4.0.0</METHOD>\r\n"
                                "          <METHOD VERSION=\"GetOrder\">1.2</METHOD>\r\n"));
    EXPECT_TRUE(qxs::xml::isWellFormed(lista));
    EXPECT_EQ(
        server.calls().last().comando,
        "select NOME_METODO,        VERSAO   from QXS_CONFIG_OUVEX  where NOME_SERVICO = 'WorkshopOrder'   "
        "and TIPO_CONFIG <> 'N'");
    // A service without rows gets a complete answer, not an error.
    EXPECT_EQ(modulos->AliveTest("Nenhum", "WO", "a&\""), golden.arg("Nenhum", ""));

    // Here an error status does raise, unlike in SoapBuscaXmlData; an empty list would look like a
    // service without methods.
    server.answer("QXS_CONFIG_OUVEX", QxCSAnswer::ErrorCode);
    try {
        modulos->AliveTest("WorkshopOrder", "WO", "1");
        FAIL() << "a failed method list must raise";
    } catch (const MessageEngineError &e) {
        EXPECT_TRUE(e.text().contains("9999")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("Erro simulado"));
    }
}

TEST_F(SoapClient, LookupsMatchInAnyCaseAndQuoteValues) {
    metodo("Work'Shop", "GetOrder", "1", "C", "<QorvTVConfig/>");
    QString tipo = "x";
    EXPECT_EQ(modulos->BuscaServicoConfig("work'shop", "getorder", tipo), "<QorvTVConfig/>");
    EXPECT_EQ(tipo, "C");
    // Both sides are compared in upper case, and the apostrophe in the service name is doubled.
    EXPECT_EQ(server.calls().last().comando,
              "select CONFIGURACAO, TIPO_CONFIG   from QXS_CONFIG_OUVEX  where UPPER(NOME_SERVICO) = "
              "'WORK''SHOP'   "
              "and UPPER(NOME_METODO) = 'GETORDER'");
    EXPECT_EQ(modulos->BuscaServicoConfig("work'shop", "outro", tipo), "");
    EXPECT_EQ(tipo, "");
    server.answer("", QxCSAnswer::ErrorCode);
    // Set again because the miss above emptied it, and clearing on an error could not be seen
    // otherwise.
    tipo = "x";
    EXPECT_EQ(modulos->BuscaServicoConfig("work'shop", "getorder", tipo), "");
    EXPECT_EQ(tipo, "");
    server.clearAnswers();

    database.execute("insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA) values ('123', 7, 3)");
    // The -1 shows whether the look-up writes: for the unknown 999 both numbers stay as they are,
    // unlike tipo above, so a caller must give them a starting value.
    int empresa = -1, revenda = -1;
    modulos->BuscaEmpresaRevenda("999", empresa, revenda);
    EXPECT_EQ(empresa, -1);
    EXPECT_EQ(revenda, -1);
    modulos->BuscaEmpresaRevenda("123", empresa, revenda);
    EXPECT_EQ(empresa, 7);
    EXPECT_EQ(revenda, 3);
    EXPECT_EQ(server.calls().last().comando,
              "select EMPRESA, REVENDA   from ZKB_PARAMETRO  where NUMERO_DN = '123'");
}

TEST_F(SoapClient, FailedCallsAreErrorsWithoutSecrets) {
    server.answer("", QxCSAnswer::Late, std::chrono::milliseconds(2500));
    server.answer("FAULT", QxCSAnswer::Fault);
    server.answer("HTTP500", QxCSAnswer::Http500);
    server.answer("NOTXML", QxCSAnswer::NotXml);
    // A word in the statement picks the failure. LATE has no answer of its own and gets the
    // delayed one, whose 2500 ms exceed the call limit of 1500 ms.
    const struct {
        const char *statement;
        const char *cause;
    } cases[] = {
        {"select 'FAULT' from RDB$DATABASE", "Falha do serviço de consulta"},
        {"select 'HTTP500' from RDB$DATABASE", "HTTP 500"},
        {"select 'NOTXML' from RDB$DATABASE", "não é SOAP"},
        {"select 'LATE' from RDB$DATABASE", "imed"},  // libcurl: "Operation timed out"
    };
    for (const auto &c : cases) {
        QElapsedTimer clock;
        clock.start();
        try {
            modulos->SoapBuscaXmlData(c.statement);
            // Unlike FAIL, ADD_FAILURE does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << c.statement;
        } catch (const QxCSServiceError &e) {
            EXPECT_LT(clock.elapsed(), 3000) << c.statement;
            EXPECT_TRUE(e.text().startsWith("QxCSService.GetBuscar (" + server.url() + "): "))
                << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.cause), Qt::CaseInsensitive))
                << e.text().toStdString();
            // The request carried the password, the token and the statement, and the error must
            // repeat none of them.
            EXPECT_FALSE(e.text().contains(kSenhaTeste) || e.text().contains(kTokenTeste) ||
                         e.text().contains(c.statement));
        }
    }
}

TEST_F(SoapClient, RepliesAreReadInTheEncodingTheyName) {
    const QString statement = QStringLiteral("select 'São José' as CIDADE from RDB$DATABASE");
    for (const QxCSEncoding encoding :
         {QxCSEncoding::Utf8, QxCSEncoding::Latin1Charset, QxCSEncoding::Latin1Declared}) {
        server.encodeAs(encoding);
        qxs::dataset::ClientDataSet set;
        CarregaDadosResposta(modulos->ConsultaSoap(statement), set);
        ASSERT_TRUE(set.isActive()) << int(encoding);
        // trimmed drops the blanks that a fixed-length text column may carry at its end.
        EXPECT_EQ(set.field("CIDADE").asString().trimmed(), QStringLiteral("São José")) << int(encoding);
    }

    // The reply claims UTF-8 but holds Latin-1. The ã of São is then the byte E3, which UTF-8
    // requires to be followed by continuation bytes, and an o follows. The call raises instead of
    // handing on damaged text.
    server.encodeAs(QxCSEncoding::Latin1AsUtf8);
    try {
        modulos->SoapBuscaXmlData(statement);
        FAIL() << "a reply whose bytes are not UTF-8 must raise";
    } catch (const QxCSServiceError &e) {
        EXPECT_TRUE(e.text().startsWith("QxCSService.GetBuscar (" + server.url() + "): "))
            << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("utf-8", Qt::CaseInsensitive)) << e.text().toStdString();
    }
}

TEST_F(SoapClient, RepliesWithoutRows) {
    server.answer("", QxCSAnswer::ErrorCode);
    qxs::dataset::ClientDataSet set;
    // An error status leaves the set closed and raises nothing.
    CarregaDadosResposta(modulos->ConsultaSoap("select 1 from RDB$DATABASE"), set);
    EXPECT_FALSE(set.isActive());
    EXPECT_EQ(RetornaDadosResposta("not xml"), "");
    // An empty code means that no status could be read.
    EXPECT_EQ(LeStatusResposta("not xml").codigo, "");
    // Status 0000 without a data packet raises, in contrast to the error status above.
    const QString semDados = qxs::common::MontaRespostaStatus("0000", "OK", "");
    EXPECT_THROW(CarregaDadosResposta(semDados, set), qxs::dataset::PacketError);
    // An SQL error is the service's own code and the driver's text.
    server.clearAnswers();
    const StatusResposta erro = LeStatusResposta(modulos->ConsultaSoap("select NADA from RDB$DATABASE"));
    EXPECT_EQ(erro.codigo, "0002");
    EXPECT_TRUE(erro.descricao.contains("NADA")) << erro.descricao.toStdString();
}

TEST_F(SoapClient, WsdlAndTheBuiltInEndpoint) {
    // With true, the second argument is the address of a WSDL, from which the endpoint is read.
    auto viaWsdl = GetQxCSService(true, server.wsdlUrl());
    EXPECT_EQ(viaWsdl->url(), server.url());
    EXPECT_FALSE(
        RetornaDadosResposta(viaWsdl->GetBuscar(modulos->MontaComandoSOAP("select 1 from RDB$DATABASE")))
            .isEmpty());

    // Must run before the registry is written, since a default stored there takes the place of
    // kUrlPadrao.
    EXPECT_EQ(GetQxCSService(false, "")->url(), kUrlPadrao);
    qxs::settings::Registry(qxs::settings::Hive::Machine)
        .writeString(kChaveQxCSService, kValorUrlPadrao, server.url());
    qxs::settings::Registry(qxs::settings::Hive::Machine)
        .writeString(kChaveQxCSService, kValorWsdlPadrao, server.wsdlUrl());
    EXPECT_EQ(GetQxCSService(true, "")->url(), server.url());
    // Without a [SOAP] section the address comes from the registry default just written.
    TdmQxCModulos semUrl(folder.write("semurl.ini", "[IDENTIFICACAO]\r\nUSER=motor\r\n"));
    // viaWsdl has already sent a call, so clearing makes the count below that of semUrl alone.
    server.clearCalls();
    semUrl.SoapBuscaXmlData("select 1 from RDB$DATABASE");
    EXPECT_EQ(server.calls().size(), 1);
}

}  // namespace
