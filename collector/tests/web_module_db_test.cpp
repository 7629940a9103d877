// The web module and the data module on the embedded database, in the test's process.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "collector/answers.h"
#include "collector/call_row_spool.h"
#include "collector/claim_processing.h"
#include "collector/data_module.h"
#include "collector/web_module.h"
#include "collector_db_fixture.h"
#include "collector_testing/collector_database.h"
#include "collector_testing/collector_requests.h"
#include "common/status_reply.h"
#include "schema_testing/test_database.h"
#include "testsupport/temp_dir.h"

namespace qxs::collector {
namespace {

using namespace qxs::collector::testing;

// Answer bodies are ISO-8859-1 bytes. Decoding them as Latin-1 gives one character per byte, so
// accented text can be compared with ordinary QStrings and no byte is lost.
QString latin1(const HttpResponse &r) {
    return QString::fromLatin1(r.body);
}

TEST_F(ColetorNaBase, AliveTestListsTheMethodsOfThePathsServiceAndLeavesNoRow) {
    // The request's DTD names another service: the path's service is listed.
    const HttpResponse r = posta("/ShopData", pedidoXml("WorkshopOrder", "AliveTest", "77", "12345"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.contentType, QByteArray("text/html; charset=ISO-8859-1"));
    // The host and computer names come from the same functions at run time, so the comparison
    // holds on whichever machine runs the test. The rest is fixed text, CRLF line ends and the
    // echoed ID 77 included.
    const QString esperado =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
        "<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.0\">\r\n"
        "  <RESULT>\r\n"
        "    <RESPONSE NAME=\"AliveTest\" DTD=\"ShopData\" VERSION=\"1.4.0.0\" ID=\"77\">\r\n"
        "      <DATA>\r\n"
        "        <APPLICATION HOSTNAME=\"" +
        common::RetornaNomeHost() + "\" NAME=\"" + common::RetornaNomeComputador() +
        "\" VERSION=\"1.0.0.4\" VENDOR=\"Qorv Zovareda e Zivazeredir Veza\"/>\r\n"
        "        <SERVICE NAME=\"ShopData\" DTD=\"ShopData\" VERSION=\"1.4.0.0\">\r\n"
        "          <METHOD VERSION=\"AliveTest\">1.1.1.0</METHOD>\r\n"
        "          <METHOD VERSION=\"GetStock\">2.0.0.0</METHOD>\r\n"
        "          <METHOD VERSION=\"GetPrices\">2.1.0.0</METHOD>\r\n"
        "        </SERVICE>\r\n"
        "      </DATA>\r\n"
        "    </RESPONSE>\r\n"
        "  </RESULT>\r\n"
        "</MESSAGE>\r\n";
    EXPECT_EQ(latin1(r), esperado);
    EXPECT_TRUE(linhasChamada(conexao).rows.empty());
}

// One request and what its answer must show. The path and the DTD are kept apart because the
// address posted to and the service named in the document are separate inputs.
struct CasoDespacho {
    const char *path;
    const char *dtd;
    const char *name;
    const char *inicioEsperado;  // the answer contains it; empty: the answer is empty
    // Label for SCOPED_TRACE, which names the failing case. It is not sent.
    const char *nome;
};

// Runs a table of requests through the web module. Refusals such as DMS1001E and DMS1003E travel
// in the body, so the status is 200 in each case. In this table DMS1003E goes with a method whose
// configuration row was found, and DMS1001E with no usable row or document.
TEST_F(ColetorNaBase, DispatchByConfigurationTypeWritesOneRowPerRequest) {
    const CasoDespacho casos[] = {
        {"/BusinessPartnerData", "BusinessPartnerData", "GetPartner",
         "<CODE SRC=\"mainapp:testadr:alive\">DMS1003E", "type N"},
        {"/ShopData", "shopdata", "gethidden_none", "<CODE SRC=\"shopdata:chkreq.app\">DMS1001E", "no row"},
        {"/CustomerVehicleData", "CustomerVehicleData", "GetVehicle", "DMS1001E", "type in lower case"},
        {"/ShopData", "SHOPDATA", "hidden", "DMS1003E", "names compared in upper case"},
        {"/ShopData", "ShopData", "GetStock", "DMS1001E", "configured service without a document"},
        {"/WorkshopOrder", "WorkshopOrder", "UpdateOrder", "", "fixed operation: without OPTION New, empty"},
        {"/WorkshopOrder", "WorkshopOrder", "Calculate",
         "Servi\xC3\xA7o n\xC3\xA3o acess\xC3\xADvel-N\xC3\xBAmero da O.S.",
         "fixed operation: a request without ORDER_NO"},
        {"/WorkshopOrder", "WorkshopOrder", "Subscription",
         "<RESPONSE NAME=\"Subscription\" DTD=\"WorkshopOrder\" VERSION=\"1.0.0.0\" ID=\"15\"></RESPONSE>",
         "fixed operation"},
        {"/ClaimProcessing", "ClaimProcessing", "NewClaim",
         "<RESPONSE NAME=\"NewClaim\" DTD=\"ClaimProcessing\"", "claim intake: mirrored"},
    };
    // Rows pile up in one database over the cases, so this is a running total and not a count per
    // case.
    int linhas = 0;
    for (const CasoDespacho &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const HttpResponse r = posta(caso.path, pedidoXml(caso.dtd, caso.name, "15", "12345"));
        EXPECT_EQ(r.status, 200);
        if (*caso.inicioEsperado) {
            // The accented expected texts are written as UTF-8 bytes, while the answer is Latin-1.
            // Each side is decoded with its own encoding, and the comparison is made on QStrings.
            EXPECT_TRUE(latin1(r).contains(QString::fromUtf8(caso.inicioEsperado))) << r.body.toStdString();
            EXPECT_TRUE(latin1(r).startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
        } else {
            EXPECT_TRUE(r.body.isEmpty()) << r.body.toStdString();
        }
        // The total is raised before it is compared: after the third case exactly three rows must
        // exist. The check is an ASSERT because one missing or extra row would put the totals of
        // all later cases out as well.
        ASSERT_EQ(linhasChamada(conexao).rows.size(), std::size_t(++linhas));
    }
    // The DMS1003E answer exactly, and the row of the first request.
    const HttpResponse r =
        posta("/BusinessPartnerData", pedidoXml("BusinessPartnerData", "GetPartner", "9", "12345"));
    // Compared as raw bytes, so the encoding is checked too: é and ã are the single bytes E9 and
    // E3. Unlike the AliveTest answer, this one has no line breaks, though the indentation between
    // the elements stays. The request's ID 9 comes back twice, in ID and in IDREFS.
    EXPECT_EQ(
        r.body,
        QByteArray(
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.0\">"
            "  <RESULT>    <RESPONSE NAME=\"GetPartner\" DTD=\"BusinessPartnerData\" "
            "VERSION=\"1.1.1.0\" ID=\"9\">    </RESPONSE>  </RESULT>  <EXCEPTION>    "
            "<ERROR IDREFS=\"9\" LEVEL=\"Error\">      <CODE SRC=\"mainapp:testadr:alive\">"
            "DMS1003E</CODE>      <TEXT LANG=\"pt\">M\xE9todo n\xE3o implementado</TEXT>      "
            "<TOPIC REF=\"SUBSCRIBER\">BusinessPartnerData</TOPIC>    </ERROR>  </EXCEPTION>"
            "</MESSAGE>"));
}

// Follows one request into its QXS_LOG row, column by column. The indexes below depend on the
// column order of linhasChamada, so a change there has to be carried over to these checks.
TEST_F(ColetorNaBase, TheCallRowCarriesTheRequestsValues) {
    // The DTD differs from the path: the row and the configuration follow the DTD.
    const QString pedido = pedidoXml("WorkshopOrder", "UpdateOrder", "123", "12345",
                                     "      <PARAM NAME=\"ORDER_NO\" VALUE=\"777\"/>\r\n");
    const HttpResponse r = posta("/ShopData", pedido);
    const db::ResultSet linhas = linhasChamada(conexao);
    ASSERT_EQ(linhas.rows.size(), 1u);
    const auto &l = linhas.rows[0];
    EXPECT_EQ(l[0], db::Value("WorkshopOrder"));
    EXPECT_EQ(l[1], db::Value("UpdateOrder"));
    EXPECT_EQ(l[2], db::Value("12345"));
    // The request's ID is text, but the column holds a number: "123" is stored as 123.
    EXPECT_EQ(l[3], db::Value(qint64(123)));
    // The DMS id is put together from the request: the dealer number 12345 and the ORDER_NO
    // parameter 777 stand between fixed letters.
    EXPECT_EQ(l[4], db::Value("DN12345C777"));
    // An ordinary request has no conversation, so the column stays null and is not filled with an
    // empty text.
    EXPECT_TRUE(l[5].isNull());
    EXPECT_EQ(l[8], db::Value("N"));
    // The time differs from run to run, so the test asks only that there is one.
    EXPECT_FALSE(l[9].isNull());
    // Stored documents keep everything but the token; the answer as sent.
    EXPECT_FALSE(l[6].toString().contains("segredo-do-fabricante"));
    // Just the token's text is replaced. The element and its attribute stay, so the stored
    // document keeps its structure.
    EXPECT_TRUE(
        l[6].toString().contains("<AUTHENTICATION_TOKEN e-dtype=\"string\">***</AUTHENTICATION_TOKEN>"));
    EXPECT_EQ(l[7].toString(), latin1(r));
}

// Covers zero, a negative number, letters and an empty ID. None of them may stop the row from
// being written. The command id column is null in each case, so no 0 or -5 is stored that could be
// taken for a real command.
TEST_F(ColetorNaBase, CommandIdsThatAreNoPositiveNumberAreLeftEmpty) {
    for (const char *id : {"0", "-5", "abc", ""}) {
        posta("/ShopData", pedidoXml("ShopData", "GetStock", id, "12345"));
        const db::ResultSet linhas = linhasChamada(conexao);
        // Rows of the earlier IDs are still there, so the check takes the last one. It counts on
        // linhasChamada returning the newest row at the end.
        EXPECT_TRUE(linhas.rows.back()[3].isNull()) << id;
    }
}

TEST_F(ColetorNaBase, AFixedMethodThatIsNoFixedOperationGetsAnEmptyAnswer) {
    // The first element spells out std::pair and so fixes the type for the list; the second pair
    // can then be given in plain braces. The second request also names a DTD other than the path's
    // service.
    for (const auto &[dtd, name] : {std::pair{"WorkshopOrder", "GetOrder"}, {"ShopData", "GetPrices"}}) {
        const HttpResponse r = posta("/WorkshopOrder", pedidoXml(dtd, name, "1", "12345"));
        EXPECT_EQ(r.status, 200);
        EXPECT_TRUE(r.body.isEmpty()) << name;
    }
    // An empty answer does not mean an unlogged request: both requests left their row.
    EXPECT_EQ(linhasChamada(conexao).rows.size(), 2u);
}

// Calls the data module directly, because the branch it finds is read from iPbRevenda and not from
// an answer. A dealer without a row in ZKB_PARAMETRO gets branch 1. The texts with quotes and
// dashes must count as unknown dealers too: if they were read as part of the statement, the first
// could match the row of 12345 and give 3.
TEST_F(ColetorNaBase, TheDealersBranchComesFromZkbParametro) {
    const struct {
        const char *dealer;
        int revenda;
    } casos[] = {{"12345", 3}, {"99999", 1}, {"x' or '1'='1", 1}, {"1--", 1}};
    for (const auto &caso : casos) {
        DataModule modulo(perfil(), leConfiguracao(perfil().iniPath()));
        // The connection is opened before IntegraServico, which looks up the dealer's branch in
        // the database.
        modulo.AbrirConexao();
        modulo.IntegraServico(pedidoXml("ShopData", "GetStock", "1", caso.dealer), "ShopData");
        EXPECT_EQ(modulo.iPbRevenda, caso.revenda) << caso.dealer;
    }
}

TEST_F(ColetorNaBase, EmptyBodyOnAServicePathAnswersTheFixedPageAndWritesARow) {
    // A body of blanks is handled like an empty one. Both get the fixed page and not an XML error.
    for (const char *body : {"", "   "}) {
        const HttpResponse r = posta("/ShopData", body);
        EXPECT_EQ(r.body, kPaginaPadrao.toLatin1());
    }
    const db::ResultSet linhas = linhasChamada(conexao);
    ASSERT_EQ(linhas.rows.size(), 2u);
    // Without a document there is no DTD or method name to store, so both columns are null. The
    // row still records that the request came.
    EXPECT_TRUE(linhas.rows[0][0].isNull());
    EXPECT_TRUE(linhas.rows[0][1].isNull());
}

TEST_F(ColetorNaBase, TheRootAndUnknownPathsAnswerTheFixedPageWithoutTheDatabase) {
    // The ini names a database file that does not exist. A path that tried to connect would answer
    // 500 with the short text, so 200 with the fixed page shows that no connection was attempted.
    escreveIni(perfil().iniPath(), "FIREBIRD", pasta.file("nao-existe.fdb"), "GRAVA_XML=S\r\n");
    // "/shopdata" is among the unknown paths because paths are compared with their case, unlike
    // the DTD and method names, where "SHOPDATA" and "hidden" find their row.
    for (const char *path : {"/", "", "/Foo", "/shopdata"}) {
        const HttpResponse r = posta(path, pedidoXml("ShopData", "GetStock", "1", "12345"));
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, kPaginaPadrao.toLatin1()) << path;
    }
    // One log line for each of the four paths.
    EXPECT_EQ(logChamada().count(" - DefaultHandler\r\n"), 4);
}

// The caller learns only that the database cannot be reached; the call log has the connection's values and the
// driver's message (never the password), whatever GRAVA_XML says.
TEST_F(ColetorNaBase, ADatabaseThatCannotBeOpenedAnswersAShortTextWith500AndNoRow) {
    const QString falta = pasta.file("nao-existe.fdb");
    // Lower case names no kind: no driver.
    for (const QString &tipo : {QString("FIREBIRD"), QString("firebird")}) {
        // The ini is rewritten before each request and the next post works with the new values.
        // The first pass fails on the missing file, the second already on the kind; the caller
        // must not be able to tell them apart.
        escreveIni(perfil().iniPath(), tipo, falta);
        const HttpResponse r = posta("/ShopData", pedidoXml("ShopData", "GetStock", "1", "12345"));
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(latin1(r), QStringLiteral("Banco de dados não acessível."));
        QFile log(perfil().file(kArquivoLogChamada));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString texto = QString::fromUtf8(log.readAll());
        // The kind is logged as it was written in the ini, so the two passes leave different
        // lines. The log grows over both passes, and the search covers the whole text.
        EXPECT_TRUE(texto.contains("Erro no processo [WebCollectorModuleShopDataAction] Tipo Banco:" + tipo +
                                   " - Banco:" + falta + " - Usuario:SYSDBA - "))
            << texto.toStdString();
        EXPECT_FALSE(texto.contains("trovalquisd"));
    }
    // The fixture's own connection is still on the real test database, so it can be asked although
    // the ini points elsewhere.
    EXPECT_TRUE(linhasChamada(conexao).rows.empty());
}

// Rows kept in the spool are written by the next request before its own row, once each (one whose connection
// dropped at its commit is looked for and, when it was written, not written again), and the spool is emptied.
TEST_F(ColetorNaBase, SpooledCallRowsAreWrittenOnceBeforeTheNextRequestsRow) {
    // This row is both in the table and in the spool. The insert takes its values from the same
    // structure, so the stored row and the spooled copy agree, and the lookup before writing can
    // recognise it.
    LinhaLogChamada gravada;
    gravada.dataHora = {QDate(2026, 1, 5), db::TimeOfDay::fromHms(9, 0, 0, 5)};
    gravada.idServico = "ShopData";
    gravada.idRegistro = "GetStock";
    gravada.numeroDn = "12345";
    gravada.idComando = 71;
    gravada.xmlEnviado = "<A/>";
    conexao.execute("insert into QXS_LOG (DATA_HORA, ID_SERVICO, ID_REGISTRO, NUMERO_DN, ID_COMANDO, TIPO_SERVICO, "
                    "STATUS, XML_ENVIADO) values (?, ?, ?, ?, ?, 'W', 'N', ?)",
                    {gravada.dataHora, gravada.idServico, gravada.idRegistro, gravada.numeroDn, gravada.idComando,
                     gravada.xmlEnviado});
    // Set after the insert: the flag marks a row whose commit had an unknown outcome, and such a
    // row is searched for before it is written.
    gravada.incerta = true;
    // Copied with the flag already set, which is why it is cleared again below: this row was never
    // written and needs no search. Its time is one second later, so that ordering by DATA_HORA
    // gives 71, 72 and then 73, the new request.
    LinhaLogChamada pendente = gravada;
    pendente.dataHora.time = db::TimeOfDay::fromHms(9, 0, 1);
    pendente.idComando = 72;
    pendente.incerta = false;
    pendente.conversationId = "c-72";
    pendente.xmlRecebido = "<B>\r\n</B>";
    // Uses the spool file of the module's own profile, so the request below finds these two rows
    // there.
    FilaLogChamada fila(perfil().file(kArquivoFilaLogChamada));
    ASSERT_TRUE(fila.guarda(gravada));
    ASSERT_TRUE(fila.guarda(pendente));

    EXPECT_EQ(posta("/ShopData", pedidoXml("ShopData", "Hidden", "73", "12345")).status, 200);
    EXPECT_TRUE(fila.vazia());
    const db::ResultSet r = conexao.query(
        "select ID_COMANDO, CONVERSATION_ID, XML_RECEBIDO from QXS_LOG where TIPO_SERVICO = 'W' order by DATA_HORA");
    // Three rows and not four: 71 was found and not repeated, 72 was written from the spool, and
    // 73 is the request's own.
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.rows[0][0], db::Value(qint64(71)));
    EXPECT_EQ(r.rows[1][0], db::Value(qint64(72)));
    EXPECT_EQ(r.rows[1][1], db::Value("c-72"));
    // The line break inside the document must survive the way through the spool file, even though
    // the spool holds several rows.
    EXPECT_EQ(r.rows[1][2], db::Value("<B>\r\n</B>"));
    EXPECT_EQ(r.rows[2][0], db::Value(qint64(73)));
}

TEST_F(ColetorNaBase, ANameWithAccentsComesBackInLatin1) {
    const QString pedido = pedidoXml("ShopData", "Ação", "1", "12345");
    WebModule modulo(perfil());
    // The same document without and with a UTF-8 byte order mark. The mark must neither disturb
    // the parsing nor turn up in the name.
    for (const QByteArray &body : {pedido.toUtf8(), QByteArray("\xEF\xBB\xBF") + pedido.toUtf8()}) {
        const HttpResponse r = posta(modulo, "/ShopData", body);
        // Checked on the bytes: ç and ã must leave as the single bytes E7 and E3, not as two UTF-8
        // bytes each.
        EXPECT_TRUE(r.body.contains("NAME=\"A\xE7\xE3o\"")) << r.body.toStdString();
    }
    // A body in code page 1252 is read as such.
    const HttpResponse r = [&] {
        QByteArray body = pedido.toUtf8();
        // The name's bytes and the declared encoding are changed together. E7 E3 under a UTF-8
        // declaration would be an invalid sequence and so a different case.
        body.replace("Ação", "A\xE7\xE3o");
        body.replace("UTF-8", "ISO-8859-1");
        return posta(modulo, "/ShopData", body);
    }();
    EXPECT_TRUE(r.body.contains("NAME=\"A\xE7\xE3o\"")) << r.body.toStdString();
}

TEST_F(ColetorNaBase, PeersOutsideTheAllowListGet403AndNothingElse) {
    WebModule modulo(perfil());
    const QByteArray pedido = pedidoXml("ShopData", "GetStock", "1", "12345").toUtf8();
    // No list is set in this first part. Another address of the loopback range, an empty address
    // and an IPv4 address in its IPv6-mapped form are refused as well.
    for (const char *endereco : {"127.0.0.2", "10.1.2.3", "", "::ffff:10.1.2.3"}) {
        const HttpResponse r = posta(modulo, "/ShopData", pedido, endereco);
        EXPECT_EQ(r.status, 403) << endereco;
    }
    EXPECT_TRUE(linhasChamada(conexao).rows.empty());
    EXPECT_TRUE(logChamada().contains("Acesso recusado: POST /ShopData de 127.0.0.2"));
    // The request counter starts at 1 and still stands there after four refusals: a refused
    // request is turned away before it is counted.
    EXPECT_EQ(modulo.contador(), 1);

    // The same module goes on with the changed ini, so the list is read again for later requests.
    // It has one range, whose /16 fixes the first two numbers, and one single address.
    ini("IPS_PERMITIDOS=10.1.0.0/16, 192.168.7.7\r\n");
    // The two loopback addresses are accepted though the list does not name them. The mapped form
    // is matched as the IPv4 address it contains.
    for (const char *endereco : {"127.0.0.1", "::1", "10.1.2.3", "::ffff:10.1.2.3", "192.168.7.7"})
        EXPECT_EQ(posta(modulo, "/ShopData", pedido, endereco).status, 200) << endereco;
    // The neighbour of the single listed address is refused: an entry without a prefix length
    // matches that one address.
    EXPECT_EQ(posta(modulo, "/ShopData", pedido, "192.168.7.8").status, 403);
}

TEST_F(ColetorNaBase, AFailedLogRowLeavesTheAnswerAndWritesACallLogLine) {
    // The constraint accepts just rows without a service, so the insert for this request fails in
    // the database while the rest of its work goes on normally.
    conexao.execute("alter table QXS_LOG add constraint SEM_LINHAS check (ID_SERVICO is null)");
    const HttpResponse r = posta("/ShopData", pedidoXml("ShopData", "GetStock", "1", "12345"));
    // The log row is secondary to the request: its failure goes to the call log, and the caller
    // still gets the usual status and body.
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.body.contains("DMS1001E"));
    EXPECT_TRUE(linhasChamada(conexao).rows.empty());
    EXPECT_TRUE(logChamada().contains("Erro ao gravar QXS_LOG: "));
}

// Values longer than the columns they meet match nothing (the answer of an unknown dealer or method, with
// no database text) and are cut to the columns' widths in the call row, which is always written.
TEST_F(ColetorNaBase, OverLongValuesMatchNothingAndAreCutInTheCallRow) {
    // 8 characters of "ShopData" plus 93 make 101, one more than the column holds. The method name
    // below is likewise one over its limit, at 61.
    const QString dtd = "ShopData" + QString(93, QChar(u'x'));  // 101 characters: ID_SERVICO holds 100
    const QString nome = QString(61, QChar(u'n'));              // ID_REGISTRO holds 60
    const HttpResponse r = posta("/ShopData", pedidoXml(dtd, nome, "1", "1234567890"));  // NUMERO_DN holds 5
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.body.contains("DMS1001E"));
    // Fragments of the database's own messages. If an over-long value reached a narrower column
    // uncut, the error text could end up in the answer.
    for (const char *texto : {"truncation", "SQL error", "Dynamic SQL"}) EXPECT_FALSE(r.body.contains(texto));
    const db::ResultSet linhas = linhasChamada(conexao);
    ASSERT_EQ(linhas.rows.size(), 1u);
    // The cut keeps the beginning of the value, so the row still shows which service was asked
    // for. The ten-digit dealer number is stored as its first five digits.
    EXPECT_EQ(linhas.rows[0][0], db::Value(dtd.left(100)));
    EXPECT_EQ(linhas.rows[0][1], db::Value(nome.left(60)));
    EXPECT_EQ(linhas.rows[0][2], db::Value("12345"));
    // The values are cut before the insert, so the row does not depend on a failed insert being
    // handled.
    EXPECT_FALSE(logChamada().contains("Erro ao gravar QXS_LOG"));
}

TEST_F(ColetorNaBase, CaptureKeeps50FilesPerServiceBeforeTheNewOne) {
    ini("GRAVA_XML=S\r\n");
    QDir xml(pasta.file(kPastaCaptura));
    ASSERT_TRUE(xml.mkpath("."));
    for (int i = 0; i < 50; ++i) {
        QFile antigo(xml.filePath(QString("ShopData2024010112%1000.xml").arg(i, 4, 10, QLatin1Char('0'))));
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        // The files are dated from one day ago and one second apart, so they have a definite order
        // of age and all are older than the capture this test makes.
        ASSERT_TRUE(antigo.setFileTime(QDateTime::currentDateTime().addDays(-1).addSecs(i),
                                       QFileDevice::FileModificationTime));
    }
    const QByteArray body = "\xEF\xBB\xBF" + pedidoXml("ShopData", "AliveTest", "1", "12345").toUtf8();
    WebModule modulo(perfil());
    posta(modulo, "/ShopData", body);
    const QStringList arquivos = xml.entryList({"ShopData*.xml"}, QDir::Files, QDir::Name);
    ASSERT_EQ(arquivos.size(), 51);
    EXPECT_FALSE(arquivos.contains("ShopData20240101120000000.xml"));  // the oldest went
    // The list is sorted by name, and the names carry date and time after the service. The new
    // file has today's date and therefore comes after those of 2024.
    QFile novo(xml.filePath(arquivos.last()));
    ASSERT_TRUE(novo.open(QIODevice::ReadOnly));
    const QByteArray capturado = novo.readAll();
    // The capture keeps the byte order mark as it arrived, but the token is masked here just as in
    // the stored call row.
    EXPECT_TRUE(capturado.startsWith("\xEF\xBB\xBF<?xml"));
    EXPECT_FALSE(capturado.contains("segredo-do-fabricante"));
    EXPECT_TRUE(logChamada().contains(" - ShopData\r\n"));

    // Switched off, the next request of the same module captures nothing.
    ini("GRAVA_XML=N\r\n");
    posta(modulo, "/ShopData", pedidoXml("ShopData", "AliveTest", "1", "12345").toUtf8());
    EXPECT_EQ(xml.entryList({"ShopData*.xml"}, QDir::Files).size(), 51);
}

TEST_F(ColetorNaBase, EveryTwentiethRequestReleasesMemory) {
    // The root path with an empty body is the cheapest request to repeat, as it is answered
    // without the database. The log is read in full after each one, so the counts below add up.
    ini("GRAVA_XML=S\r\n");
    WebModule modulo(perfil());
    for (int i = 1; i <= 40; ++i) {
        posta(modulo, "/", QByteArray());
        // The counter starts at 1, so nineteen requests bring it to 20 and the first release comes
        // at i = 19. Twenty more lead to the second at i = 39, and the fortieth adds none.
        EXPECT_EQ(logChamada().count("Liberou memoria."), i >= 39 ? 2 : i >= 19 ? 1 : 0) << i;
    }
}

TEST_F(ColetorNaBase, MonitorWritesTheStatementsToTheSqlTrace) {
    ini("MONITOR=S\r\n");
    posta("/ShopData", pedidoXml("ShopData", "GetStock", "1", "12345"));
    QFile trace(pasta.file(kArquivoTraceSql));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(trace.readAll());
    // The trace has the statement with its named parameter and not with the dealer number put in
    // its place.
    EXPECT_TRUE(texto.contains(" -  select REVENDA from ZKB_PARAMETRO where NUMERO_DN = :NUMERO_DN\r\n"));
    EXPECT_TRUE(texto.contains("insert into QXS_LOG"));
    // The traced insert carries the request document as a value, so the token has to be masked
    // before the statement is run and not just in the table.
    EXPECT_FALSE(texto.contains("segredo-do-fabricante"));
    // The call row takes the database's time within its insert: no query of its own.
    EXPECT_FALSE(texto.contains("GER_DBVERSAO"));
}

// "/ClaimProcessing"

TEST_F(ColetorNaBase, ANotificationWithAnErrorIndicatorMarksItsWarrantyCommandFailed) {
    const QString body = notificacaoXml("conv-wappo", "  <REASON>REJEITADO pelo fabricante</REASON>\r\n");
    const HttpResponse r = posta("/ClaimProcessing", body);
    EXPECT_EQ(r.status, 200);
    QString esperado = body;
    // The acknowledgement is the notification itself with its command element replaced and the
    // declared encoding changed. Building the expected text from the body checks that everything
    // else comes back unchanged.
    esperado.replace("<COMMAND><ORDER_REF>4711</ORDER_REF></COMMAND>", kConfirmacaoAceite);
    esperado.replace("UTF-8", "ISO-8859-1");
    EXPECT_EQ(latin1(r), esperado);
    EXPECT_EQ(statusComando(conexao, kComandoGarantia), "E");
    // The database holds another warranty command, which must not be touched: the notification
    // marks a single command and not the whole process.
    EXPECT_EQ(statusComando(conexao, kComandoGarantiaAntigo), "");

    const db::ResultSet linhas = linhasChamada(conexao);
    ASSERT_EQ(linhas.rows.size(), 1u);
    const auto &l = linhas.rows[0];
    // Service and method are fixed labels here, not names taken from the notification.
    EXPECT_EQ(l[0], db::Value("WarrantyProcessing -> Garantia"));
    EXPECT_EQ(l[1], db::Value("PROCESSORDER -> Retorno"));
    EXPECT_EQ(l[2], db::Value("12345"));
    // The command id is found through the conversation: the log row that already carries
    // conv-wappo leads to the command, and its number goes into the new row.
    EXPECT_EQ(l[3], db::Value(kComandoGarantia));
    EXPECT_EQ(l[4], db::Value("DN12345C777"));
    EXPECT_EQ(l[5], db::Value("conv-wappo"));
    // The acknowledgement echoes the header: stored masked, sent as it came.
    EXPECT_FALSE(l[7].toString().contains("segredo-do-fabricante"));
    EXPECT_TRUE(r.body.contains("segredo-do-fabricante"));
}

TEST_F(ColetorNaBase, ClaimProcessingBranches) {
    // A command of another process keeps its status.
    posta("/ClaimProcessing", notificacaoXml("conv-osvsd", "<REASON>REJEITADO</REASON>\r\n"));
    // The conversation was found, but its command belongs to another process, so the rejection
    // does not mark it "E".
    EXPECT_EQ(statusComando(conexao, kComandoOutroProcesso), "");

    // No log row of that conversation: the acknowledgement all the same, a row with DMS id "DNC".
    const HttpResponse semComando =
        posta("/ClaimProcessing", notificacaoXml("conv-x", "<REASON>REJEITADO</REASON>\r\n"));
    EXPECT_TRUE(latin1(semComando).contains(kConfirmacaoAceite));
    // A response gets the same acknowledgement; a body with neither a request nor a response the other.
    const HttpResponse resposta = posta("/ClaimProcessing", notificacaoXml("conv-y", QString(), true));
    EXPECT_TRUE(latin1(resposta).contains(kConfirmacaoAceite));
    // The original command element must be gone, not merely followed by the acknowledgement.
    EXPECT_FALSE(latin1(resposta).contains("<COMMAND>"));
    const HttpResponse nenhum = posta("/ClaimProcessing", "<MESSAGE><ns2:COMMAND>x</ns2:COMMAND></MESSAGE>");
    // Here the element has a namespace prefix and is still replaced. The text around it stays as
    // it was, even without an XML declaration.
    EXPECT_EQ(latin1(nenhum), "<MESSAGE>" + kConfirmacaoProcessamento + "</MESSAGE>");
    // A request is answered by the data module.
    const HttpResponse pedido =
        posta("/ClaimProcessing", pedidoXml("ClaimProcessing", "NewClaim", "5", "12345"));
    EXPECT_TRUE(latin1(pedido).contains("<RESPONSE NAME=\"NewClaim\" DTD=\"ClaimProcessing\""));

    // One row for each of the five posts above, whichever branch answered it.
    EXPECT_EQ(linhasChamada(conexao).rows.size(), 5u);
    const db::ResultSet semComandoLinha =
        conexao.query("select ID_SERVICO, ID_REGISTRO, ID_DMS from QXS_LOG where CONVERSATION_ID = 'conv-x'");
    ASSERT_EQ(semComandoLinha.rows.size(), 1u);
    // Without a command the fixed labels are left out and both columns are null. The DMS id is
    // then just the fixed letters: compare DN12345C777, where the dealer and order numbers fill
    // the gaps.
    EXPECT_TRUE(semComandoLinha.rows[0][0].isNull());
    EXPECT_TRUE(semComandoLinha.rows[0][1].isNull());
    EXPECT_EQ(semComandoLinha.rows[0][2], db::Value("DNC"));
    // The request passes from the claim path to the data module. A count of exactly 1 shows that
    // the two do not both write a row for it.
    EXPECT_EQ(conexao
                  .query("select count(*) from QXS_LOG where ID_REGISTRO = 'NewClaim' and ID_SERVICO = "
                         "'ClaimProcessing'")
                  .rows[0][0],
              db::Value(qint64(1)));
}

}  // namespace
}  // namespace qxs::collector
