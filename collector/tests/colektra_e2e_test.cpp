// Colektra behind Apache httpd and mod_fcgid on 127.0.0.1, through the deployment's own Apache snippet, on a
// database that its processes and the test reach through a private Firebird server.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>

#include "collector/answers.h"
#include "collector/claim_processing.h"
#include "collector/collector_settings.h"
#include "collector/module_profile.h"
#include "collector_testing/colektra_servido.h"
#include "collector_testing/collector_requests.h"
#include "common/status_reply.h"
#include "schema_testing/test_database.h"
#include "settings/registry.h"
#include "testsupport/free_port.h"
#include "testsupport/temp_dir.h"

namespace qxs::collector {
namespace {

using namespace qxs::collector::testing;

// The constructor attribute makes this run before main(), so prepareProcessForApache() has done
// its work before GoogleTest builds a fixture or a test starts the web server.
[[gnu::constructor]] void comoUsuarioDoTeste() {
    prepareProcessForApache();
}

const QByteArray kPrefixo = "/QorvDms/Colektra.dll";

// One running installation, with a database connection of the test's own that does not pass
// through the web server. The tests read QXS_LOG through it, also while Colektra is refusing
// requests.
struct Ambiente : ColektraServido {
    db::Connection conexao;
    QString erro;

    Ambiente() {
        conexao = base.connect();
        // Seeding comes before inicia() so that the base rows are in place when the first request
        // arrives.
        semeiaBase(conexao);
        // A constructor cannot use ASSERT, so a failed start is kept in erro for SetUp to check.
        // The fallback text matters: without it, a start that fails and gives no reason would
        // leave erro empty and pass for a success.
        if (!inicia(QStringLiteral(QXS_COLEKTRA_DIR), QStringLiteral(QXS_DEPLOY_SNIPPET), &erro) && erro.isEmpty())
            erro = QStringLiteral("httpd did not start");
    }
};

class ColektraNoApache : public ::testing::Test {
protected:
    std::unique_ptr<Ambiente> ambiente;
    // The FastCGI processes end with the web server; what they wrote to stderr (sanitizer reports, fatal
    // errors) is in its error log.
    void TearDown() override {
        // GoogleTest calls TearDown even after SetUp has failed, and the pointer is still null if
        // building Ambiente threw.
        if (!ambiente) return;
        ambiente->apache.stop();
        const QString log = ambiente->apache.errorLog();
        EXPECT_EQ(falhasNoLog(log), QStringList()) << log.toStdString();
    }
    void SetUp() override {
        ambiente = std::make_unique<Ambiente>();
        // A fatal failure here makes GoogleTest skip the test body, so no test posts to a server
        // that did not start.
        ASSERT_TRUE(ambiente->erro.isEmpty()) << ambiente->erro.toStdString();
    }

    db::Connection &conexao() { return ambiente->conexao; }
    // Sends the body as UTF-8 to the prefixed path. Status 0 stands for no HTTP answer at all; it
    // fails the test with Apache's error log, but the answer is still returned because ASSERT
    // cannot be used in a function with a result. origem is the local address to send from, null
    // when it does not matter.
    HttpAnswer posta(const QByteArray &path, const QString &body, const char *origem = nullptr) {
        const HttpAnswer r = httpRequest(ambiente->porta, "POST", kPrefixo + path, body.toUtf8(), origem);
        EXPECT_NE(r.status, 0) << ambiente->apache.errorLog().toStdString();
        return r;
    }
    int linhas() { return int(linhasChamada(conexao()).rows.size()); }
};

// Latin-1 maps each byte to one character, so decoding cannot fail or hide a wrong encoding: byte
// E7 becomes ç, while a ç left in UTF-8 would show as two characters and break the comparison.
QString latin1(const HttpAnswer &r) {
    return QString::fromLatin1(r.body);
}

// The requests share one database, so the row counts add up: none after AliveTest, three after the
// requests with ids 32, 33 and 34, and still three after the GETs.
TEST_F(ColektraNoApache, AliveTestAndTheDispatchByConfigurationType) {
    const HttpAnswer alive = posta("/ShopData", pedidoXml("ShopData", "AliveTest", "31", "12345"));
    EXPECT_EQ(alive.status, 200);
    EXPECT_EQ(alive.contentType, "text/html; charset=ISO-8859-1");
    // The whole body is compared, indentation and CRLF included; only the host name is worked out
    // at run time.
    EXPECT_EQ(latin1(alive),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
              "<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.0\">\r\n"
              "  <RESULT>\r\n"
              "    <RESPONSE NAME=\"AliveTest\" DTD=\"ShopData\" VERSION=\"1.4.0.0\" ID=\"31\">\r\n"
              "      <DATA>\r\n"
              "        <APPLICATION HOSTNAME=\"" +
                  common::RetornaNomeHost() +
                  "\" NAME=\"\" VERSION=\"1.0.0.4\" VENDOR=\"Qorv Zovareda e Zivazeredir Veza\"/>\r\n"
                  "        <SERVICE NAME=\"ShopData\" DTD=\"ShopData\" VERSION=\"1.4.0.0\">\r\n"
                  "          <METHOD VERSION=\"AliveTest\">1.1.1.0</METHOD>\r\n"
                  "          <METHOD VERSION=\"GetStock\">2.0.0.0</METHOD>\r\n"
                  "          <METHOD VERSION=\"GetPrices\">2.1.0.0</METHOD>\r\n"
                  "        </SERVICE>\r\n"
                  "      </DATA>\r\n"
                  "    </RESPONSE>\r\n"
                  "  </RESULT>\r\n"
                  "</MESSAGE>\r\n");
    EXPECT_EQ(linhas(), 0);

    const HttpAnswer naoImplementado =
        posta("/BusinessPartnerData", pedidoXml("BusinessPartnerData", "GetPartner", "32", "12345"));
    // The body holds raw Latin-1 bytes, so accented letters are written as hex escapes. An escape
    // runs on through any hex digits after it, so a letter from a to f straight after one needs a
    // split literal.
    EXPECT_TRUE(
        naoImplementado.body.contains("<CODE SRC=\"mainapp:testadr:alive\">DMS1003E</CODE>      <TEXT "
                                      "LANG=\"pt\">M\xE9todo n\xE3o implementado</TEXT>"));
    const HttpAnswer desconhecido =
        posta("/CustomerVehicleData", pedidoXml("Nothing", "GetNothing", "33", "12345"));
    EXPECT_TRUE(desconhecido.body.contains("<CODE SRC=\"Nothing:chkreq.app\">DMS1001E</CODE>"))
        << desconhecido.body.toStdString();
    EXPECT_TRUE(desconhecido.body.contains("<TEXT LANG=\"pt\">Servi\xE7o n\xE3o acess\xEDvel</TEXT>"));
    // A DTD other than the path's, a dealer without a ZKB_PARAMETRO row.
    const HttpAnswer outroServico = posta("/ShopData", pedidoXml("WorkshopOrder", "GetOrder", "34", "99999"));
    // This request gets 200 with an empty body, yet it is logged like the others, as the third row
    // below shows.
    EXPECT_EQ(outroServico.status, 200);
    EXPECT_TRUE(outroServico.body.isEmpty());

    const db::ResultSet r = conexao().query(
        "select ID_SERVICO, ID_REGISTRO, NUMERO_DN, ID_COMANDO from QXS_LOG where TIPO_SERVICO = 'W' order "
        "by ID_COMANDO");
    // Fatal, because the checks below index three rows. Ordering by ID_COMANDO puts them in the
    // order the requests were sent.
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.rows[0][0], db::Value("BusinessPartnerData"));
    EXPECT_EQ(r.rows[0][1], db::Value("GetPartner"));
    EXPECT_EQ(r.rows[1][0], db::Value("Nothing"));
    EXPECT_EQ(r.rows[2][0], db::Value("WorkshopOrder"));
    EXPECT_EQ(r.rows[2][2], db::Value("99999"));
    EXPECT_EQ(r.rows[2][3], db::Value(qint64(34)));

    for (const QByteArray &path : {QByteArray("/"), QByteArray(""), QByteArray("/Outro")}) {
        const HttpAnswer pagina = httpRequest(ambiente->porta, "GET", kPrefixo + path);
        EXPECT_EQ(pagina.status, 200);
        EXPECT_EQ(pagina.body, kPaginaPadrao.toLatin1()) << path.toStdString();
    }
    EXPECT_EQ(linhas(), 3);
}

TEST_F(ColektraNoApache, ClaimProcessingAcknowledgesAndMarksTheWarrantyCommand) {
    const QString notificacao = notificacaoXml("conv-wappo", "  <REASON>REJEITADO</REASON>\r\n");
    const HttpAnswer r = posta("/ClaimProcessing", notificacao);
    QString esperado = notificacao;
    // The expected answer is the notification itself with its command swapped for the
    // acknowledgement and the declared encoding changed. QString::replace does nothing when the
    // text is not found, so a change to the command in notificacaoXml shows up as a failed
    // comparison.
    esperado.replace("<COMMAND><ORDER_REF>4711</ORDER_REF></COMMAND>", kConfirmacaoAceite)
        .replace("UTF-8", "ISO-8859-1");
    EXPECT_EQ(latin1(r), esperado);
    // The notification carries a REASON, and the warranty command it refers to must end in status
    // E.
    EXPECT_EQ(statusComando(conexao(), kComandoGarantia), "E");
    const db::ResultSet linha = conexao().query(
        "select ID_REGISTRO, ID_COMANDO, ID_DMS from QXS_LOG where TIPO_SERVICO = 'W' and CONVERSATION_ID = "
        "'conv-wappo'");
    ASSERT_EQ(linha.rows.size(), 1u);
    EXPECT_EQ(linha.rows[0][0], db::Value("PROCESSORDER -> Retorno"));
    EXPECT_EQ(linha.rows[0][1], db::Value(kComandoGarantia));
    EXPECT_EQ(linha.rows[0][2], db::Value("DN12345C777"));

    EXPECT_TRUE(
        latin1(posta("/ClaimProcessing", notificacaoXml("conv-2", {}, true))).contains(kConfirmacaoAceite));
    EXPECT_EQ(latin1(posta("/ClaimProcessing", "<MESSAGE><COMMAND>x</COMMAND></MESSAGE>")),
              "<MESSAGE>" + kConfirmacaoProcessamento + "</MESSAGE>");
    // A claim without a claim number is answered mirrored, nothing written.
    EXPECT_TRUE(posta("/ClaimProcessing", pedidoXml("ClaimProcessing", "NewClaim", "8", "12345"))
                    .body.contains("<RESPONSE NAME=\"NewClaim\" DTD=\"ClaimProcessing\""));
    // Each of the four posts leaves one call row, including the bare MESSAGE and the refused
    // claim; for the claim, "nothing written" concerns the order and not the log.
    EXPECT_EQ(linhas(), 4);
}

TEST_F(ColektraNoApache, APeerOutsideTheAllowListGets403AndLeavesNoRow) {
    const HttpAnswer r = posta("/ShopData", pedidoXml("ShopData", "GetStock", "1", "12345"), "127.0.0.2");
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(linhas(), 0);
    EXPECT_TRUE(QDir(ambiente->modulo.path()).entryList({"xml"}, QDir::Dirs).isEmpty());
}

TEST_F(ColektraNoApache, ANameSentInUtf8ComesBackInLatin1) {
    const HttpAnswer r = posta("/ShopData", pedidoXml("ShopData", "Ação", "1", "12345"));
    EXPECT_TRUE(r.body.contains("<RESPONSE NAME=\"A\xE7\xE3o\" DTD=\"ShopData\"")) << r.body.toStdString();
    // C3 is the lead byte of both ç and ã in UTF-8, so its absence shows that neither letter was
    // passed through unconverted.
    EXPECT_FALSE(r.body.contains("\xC3"));
}

// A database that cannot be opened is not described to the caller: a short fixed text, and the connection's
// values with the driver's message in the call log (capture off), never the password.
TEST_F(ColektraNoApache, ADatabaseThatCannotBeOpenedGets500WithAShortText) {
    // The test never creates this file, so opening it fails. The test's own connection stays on
    // the real database, which is why linhas() can still be checked at the end.
    const QString falta = ambiente->modulo.file("falta.fdb");
    escreveIni(ambiente->ini(), "FIREBIRD", falta);
    for (const QByteArray path : {"/ShopData", "/ClaimProcessing"}) {
        SCOPED_TRACE(path.toStdString());
        const HttpAnswer r = posta(path, pedidoXml("ShopData", "GetStock", "1", "12345"));
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(latin1(r), QStringLiteral("Banco de dados não acessível."));
    }
    escreveIni(ambiente->ini(), "FIREBIRD", ambiente->base.name());
    EXPECT_EQ(linhas(), 0);
    QFile log(ambiente->modulo.file(kArquivoLogChamada));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(log.readAll());
    // The log entry names the action of the path, so each of the two paths must have left its own.
    // The driver's message after the user is not compared.
    for (const QString acao : {"ShopData", "ClaimProcessing"})
        EXPECT_TRUE(texto.contains("Erro no processo [WebCollectorModule" + acao + "Action] Tipo Banco:FIREBIRD - Banco:" +
                                   falta + " - Usuario:SYSDBA - "))
            << texto.toStdString();
    EXPECT_FALSE(texto.contains(ambiente->base.password()));
}

TEST_F(ColektraNoApache, CaptureCallLogAndSqlTrace) {
    // Capture and SQL trace are switched on for this one request only, and the plain settings are
    // written back right after it.
    escreveIni(ambiente->ini(), "FIREBIRD", ambiente->base.name(), "GRAVA_XML=S\r\nMONITOR=S\r\n");
    posta("/WorkshopOrder", pedidoXml("WorkshopOrder", "UpdateOrder", "5", "12345"));
    escreveIni(ambiente->ini(), "FIREBIRD", ambiente->base.name());
    const QStringList capturas =
        QDir(ambiente->modulo.file(kPastaCaptura)).entryList({"WorkshopOrder*.xml"}, QDir::Files);
    // Exactly one request was captured; being fatal, the check also keeps first() from running on
    // an empty list.
    ASSERT_EQ(capturas.size(), 1);
    QFile captura(ambiente->modulo.file(kPastaCaptura + "/" + capturas.first()));
    ASSERT_TRUE(captura.open(QIODevice::ReadOnly));
    // The captured copy must show the authentication token masked, not as it was sent.
    EXPECT_TRUE(
        captura.readAll().contains("<AUTHENTICATION_TOKEN e-dtype=\"string\">***</AUTHENTICATION_TOKEN>"));
    QFile log(ambiente->modulo.file(kArquivoLogChamada));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains(" - WorkshopOrder\r\n"));
    QFile trace(ambiente->modulo.file(kArquivoTraceSql));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    EXPECT_TRUE(trace.readAll().contains("select CONFIGURACAO, TIPO_CONFIG from QXS_CONFIG_OUVEX"));
}

}  // namespace
}  // namespace qxs::collector
