// Configured services (type "C") through the web module on the embedded database, with documents written as
// the layout editor stores them.
#include <gtest/gtest.h>

#include <random>

#include "collector/data_module.h"
#include "collector/query_preparation.h"
#include "engine/layout/command_template.h"
#include "collector/web_module.h"
#include "collector_db_fixture.h"
#include "collector_testing/collector_database.h"
#include "collector_testing/configured_services.h"
#include "common/layout_routines.h"
#include "schema_testing/test_database.h"
#include "testsupport/temp_dir.h"
#include "xml/xml.h"

namespace qxs::collector {
namespace {

using namespace qxs::collector::testing;
using common::LayoutDocument;

// Fixture for the tests below: configura stores a document for a method, pede posts one request
// for it and returns the answer as text. Each pede goes through the base fixture's two-argument
// posta, which builds a new WebModule, so no module object carries over when a test stores a
// second document under the same method name.
class ServicoConfigurado : public ColetorNaBase {
protected:
    // GoogleTest runs just this override, so the base seeding and the ini are done only because of
    // the explicit call. It stays first: the stock rows go into the database that it has seeded.
    void SetUp() override {
        ColetorNaBase::SetUp();
        semeiaEstoque(conexao);
    }

    // Takes the document as stored text, which lets a test store what a LayoutDocument cannot
    // express, such as broken XML or an unclosed block. The other overload renders its document
    // and ends here.
    void configura(const QString &metodo, const QString &documento) {
        configuraServico(conexao, metodo, documento);
    }
    void configura(const QString &metodo, const LayoutDocument &documento) {
        configura(metodo, common::MontaConfiguracao(documento));
    }

    // Declaring posta here hides the base overloads of that name, hence the call to postaTexto.
    // That one expects status 200, so the DMS error answers in these tests must arrive with HTTP
    // 200 too.
    QString posta(const QString &body) { return postaTexto("/ShopData", body); }
    // `params` is PARAM lines already rendered by param, joined with "+" when there are several.
    // The id comes back as the ID or IDREFS of the answer, so tests that compare whole text pass
    // their own.
    QString pede(const QString &metodo, const QString &params = {}, const QString &id = "15") {
        return posta(pedidoXml("ShopData", metodo, id, "12345", params));
    }
};

// The value is escaped for the attribute, so quotes, "<" and "&" reach the module as data; the
// name goes in as it is. The two-argument arg() replaces both places at once, so a "%1" inside a
// value is not filled again.
QString param(const QString &nome, const QString &valor) {
    return QStringLiteral("      <PARAM NAME=\"%1\" VALUE=\"%2\"/>\r\n").arg(nome, xml::escape(valor));
}

TEST_F(ServicoConfigurado, ALookUpWithANestedLoopIsAnsweredWhole) {
    // Stored as an ISO date and expected in the answer as 05/03/2026, which pins the conversion to
    // day/month/year.
    conexao.execute("update OFI_ORDEM_SERVICO set DTA_EMISSAO = '2026-03-05' where NRO_OS = 777");
    configura("GetEntry", documentoOrdem());
    const QString ordem = pede("GetEntry", param("ORDER_NO", "777"), "31");
    // Compared whole, so indentation, CRLF and the order of elements count. The inner loop gives
    // one ITEM per row, and LANG follows once after the last of them. The answer was decoded from
    // ISO-8859-1 and toStdString gives UTF-8, which is why the "ó" of the literal matches.
    EXPECT_EQ(ordem.toStdString(),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
              "<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.0\">\r\n"
              "    <RESULT>\r\n"
              "        <RESPONSE NAME=\"GetEntry\" ID=\"31\">\r\n"
              "            <DATA>\r\n"
              "                <ORDER NO=\"777\">\r\n"
              "                    <DATE>05/03/2026</DATE>\r\n"
              "                    <MILEAGE>0</MILEAGE>\r\n"
              "                    <AMOUNT CURRENCY=\"BRL\">12,5</AMOUNT>\r\n"
              "                    <ITEM CODE=\"1001\">Filtro de óleo</ITEM>\r\n"
              "                    <ITEM CODE=\"1002\">Vela</ITEM>\r\n"
              "                    <LANG>pt</LANG>\r\n"
              "                </ORDER>\r\n"
              "            </DATA>\r\n"
              "        </RESPONSE>\r\n"
              "    </RESULT>\r\n"
              "</MESSAGE>") << ordem.toStdString();
    // No row: DMS1111I; the call rows are written as for any method.
    const QString semLinhas = pede("GetEntry", param("ORDER_NO", "999"));
    EXPECT_TRUE(semLinhas.contains("<CODE SRC=\"ShopData:chkreq.app\">DMS1111I</CODE>")) << semLinhas.toStdString();
    EXPECT_TRUE(semLinhas.contains("No data or data don't match"));
    // One row per request: the answered order 777 and the order 999 that found nothing.
    EXPECT_EQ(linhasChamada(conexao).rows.size(), 2u);
}

// One row of the table below. In `params` a comma separates occurrences and the first "=" ends the
// name, so a value may hold "=" but no comma: "M=P1,M=P2" is the input M sent twice.
struct CasoDocumento {
    const char *nome;
    const char *comando;   // the main command
    const char *params;    // the request's PARAMs
    const char *esperado;  // the ITEM values of the answer, joined by ","
};

TEST_F(ServicoConfigurado, RequestValuesFillTheMainCommand) {
    // The suffix of company 1, branch 3. With it the request value S1 followed by #TRATA_SUFIXO#
    // becomes the literal 'S1-S', the public code of item 2002.
    conexao.execute("insert into GER_PARAMETRO_PPS (EMPRESA, REVENDA, SUFIXO_PECAS) values (1, 3, '-S')");
    const char *item = "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM) "
                       "values (1, ?, ?, ?)";
    // Bound as parameters, so the quote of O'NEIL is stored as it stands and the case that looks
    // it up tests only the quoting done by the configured command.
    conexao.execute(item, {"2001", "O'NEIL", "quote"});
    conexao.execute(item, {"2002", "S1-S", "suffix"});
    // The case for an empty value looks for coalesce(ITEM_ESTOQUE_PUB, 'x') = 'x', so it finds
    // this row only when the empty text bound here is stored as null. The same command also needs
    // '<IN>P</IN>' to become '' and not to vanish with its quotes.
    conexao.execute(item, {"2003", "", "empty"});
    const CasoDocumento casos[] = {
        {"single input", "select DES_ITEM from PEC_ITEM_ESTOQUE where ITEM_ESTOQUE_PUB = '<IN>P</IN>'",
         "P=P1", "Filtro de óleo"},
        {"a quote in a value finds its row",
         "select DES_ITEM from PEC_ITEM_ESTOQUE where ITEM_ESTOQUE_PUB = '<IN>P</IN>'", "P=O'NEIL", "quote"},
        {"the suffix inside the literal",
         "select DES_ITEM from PEC_ITEM_ESTOQUE where ITEM_ESTOQUE_PUB = '<IN>P</IN>#TRATA_SUFIXO#'", "P=S1",
         "suffix"},
        {"an empty value leaves an empty literal",
         "select DES_ITEM from PEC_ITEM_ESTOQUE where coalesce(ITEM_ESTOQUE_PUB, 'x') = 'x' "
         "and '<IN>P</IN>' = '' and EMPRESA = 1",
         "P=", "empty"},
        {"a multiple input with three occurrences",
         "select DES_ITEM from PEC_ITEM_ESTOQUE where ITEM_ESTOQUE_PUB = '<IN>M</IN>'", "M=P1,M=P2,M=S1-S",
         "Filtro de óleo,Vela,suffix"},
        {"a value and more text in one literal",
         "select DES_ITEM from PEC_ITEM_ESTOQUE where ITEM_ESTOQUE_PUB like '<IN>P</IN>%' and EMPRESA = 1",
         "P=O'", "quote"},
    };
    for (const CasoDocumento &caso : casos) {
        SCOPED_TRACE(caso.nome);
        LayoutDocument d;
        d.entradas = {entradaId(), parametro(1, "P", "P"), parametro(2, "M", "M", true)};
        // M is a multiple input, and a request without any occurrence of it is answered with an
        // error, as the end of this test shows. It is therefore declared only in the case that
        // sends it. P is a single input and may stay declared there although that request leaves
        // it out.
        if (QString(caso.params).startsWith("P=")) d.entradas.removeLast();
        d.comandos = {{1, "PRINCIPAL", QString::fromUtf8(caso.comando)}};
        d.nos = envelopeResposta("GetItem");
        // The first two numbers of a node are its own and its parent's, with 0 for the root. The
        // group hangs from node 4 of the envelope, so a change in the envelope's numbering must be
        // followed here.
        d.nos += {grupo(5, 4, "PRINCIPAL", {"DES_ITEM"}), elemento(6, 5, "ITEM", "<OU>DES_ITEM</OU>")};
        configura("GetItem", d);
        QString params;
        // section('=', 1) takes all that follows the first "=", so "P=" gives a PARAM with an
        // empty value and not a missing one.
        for (const QString &p : QString::fromUtf8(caso.params).split(','))
            params += param(p.section('=', 0, 0), p.section('=', 1));
        const QString answer = pede("GetItem", params);
        pugi::xml_document doc;
        ASSERT_TRUE(xml::load(doc, answer)) << answer.toStdString();
        QStringList itens;
        for (const auto &n : xml::select(doc, "//ITEM")) itens << xml::textOf(n);
        EXPECT_EQ(itens.join(','), QString::fromUtf8(caso.esperado)) << answer.toStdString();
    }
    // A multiple input that the request does not hold: DMS1001E with the reason.
    LayoutDocument d;
    d.entradas = {parametro(1, "M", "M", true)};
    d.comandos = {{1, "PRINCIPAL", "select DES_ITEM from PEC_ITEM_ESTOQUE where ITEM_ESTOQUE_PUB = '<IN>M</IN>'"}};
    d.nos = {elemento(1, 0, "R"), grupo(2, 1, "PRINCIPAL", {"DES_ITEM"}), elemento(3, 2, "ITEM", "<OU>DES_ITEM</OU>")};
    configura("GetItem", d);
    const QString nenhuma = pede("GetItem");
    EXPECT_TRUE(nenhuma.contains("DMS1001E")) << nenhuma.toStdString();
    EXPECT_TRUE(nenhuma.contains("nenhuma ocorr")) << nenhuma.toStdString();
}

TEST_F(ServicoConfigurado, TheMainLoopTakesAtMostAHundredRowsAndConstantsAreAlwaysReplaced) {
    // Company 2 keeps these rows apart from the stock used elsewhere. The zero-padded codes X000
    // to X149 sort as text in the order of insertion, so the limit of 100 must end at X099.
    for (int i = 0; i < 150; ++i)
        conexao.execute("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE) values (2, ?)",
                        {QStringLiteral("X%1").arg(i, 3, 10, QLatin1Char('0'))});
    LayoutDocument d;  // no input lines at all
    d.comandos = {{1, "PRINCIPAL", "select ITEM_ESTOQUE from PEC_ITEM_ESTOQUE where EMPRESA = 2 order by 1"}};
    // VAR_COUNTRY sits in an attribute of the root, outside the loop, in a document without input
    // lines. Its replacement by BRA therefore depends neither on a request value nor on a row.
    d.nos = {elemento(1, 0, "R", {}, {{"C", "<DF>VAR_COUNTRY</DF>"}}), grupo(2, 1, "PRINCIPAL", {"ITEM_ESTOQUE"}),
             elemento(3, 2, "I", "<OU>ITEM_ESTOQUE</OU>")};
    configura("GetMany", d);
    const QString answer = pede("GetMany");
    pugi::xml_document doc;
    ASSERT_TRUE(xml::load(doc, answer));
    EXPECT_EQ(xml::select(doc, "/R/I").size(), 100u);
    // XPath counts from 1, so I[100] is the last row taken.
    EXPECT_EQ(xml::textOf(xml::selectFirst(doc, "/R/I[100]")), "X099");
    EXPECT_EQ(xml::textOf(xml::selectFirst(doc, "/R/@C")), "BRA");
}

TEST_F(ServicoConfigurado, UserFunctions) {
    LayoutDocument d;
    d.entradas = {parametro(1, "V", "V")};
    d.comandos = {{1, "PRINCIPAL", "select ITEM_ESTOQUE from PEC_ITEM_ESTOQUE where ITEM_ESTOQUE = '1001'"}};
    // The last argument, "blank", is the text written when the value comes out empty. UNKNOWN
    // calls a function that is not defined, and FAILS raises an error because StrToInt gets text
    // that is no number; neither may stop the rest of the answer.
    d.nos = {elemento(1, 0, "R"), grupo(2, 1, "PRINCIPAL", {"ITEM_ESTOQUE"}),
             elemento(3, 2, "ARG", "<FT>Mostra[<IN>V</IN>]</FT>"),
             elemento(4, 2, "NONE", "<FT>Conta[]</FT>"),
             elemento(5, 2, "UNKNOWN", "<FT>Nenhuma[x]</FT>", {}, "blank"),
             elemento(6, 2, "FAILS", "<FT>Falha[x]</FT>", {}, "blank")};
    d.funcoes = {{1, "Mostra", "function Mostra(S: String): String;\nbegin\n  Result := '[' + S + ']';\nend;"},
                 {2, "Conta", "function Conta: String;\nbegin\n  Result := 'none';\nend;"},
                 {3, "Falha", "function Falha(S: String): String;\nbegin\n  Result := IntToStr(StrToInt(S));\nend;"}};
    configura("GetFn", d);
    QString answer = pede("GetFn", param("V", "a'b"));
    // The marker must be gone from the answer even though the function put it between its own
    // brackets, so it is no longer at the end of the result.
    EXPECT_TRUE(answer.contains("<ARG>[a'b/*!@!*/]</ARG>") == false) << answer.toStdString();
    // In layouts a function gets the value and the marker, which the answer then drops.
    EXPECT_TRUE(answer.contains("<ARG>[a'b]</ARG>")) << answer.toStdString();
    EXPECT_TRUE(answer.contains("<NONE>none</NONE>")) << answer.toStdString();
    EXPECT_TRUE(answer.contains("<UNKNOWN>blank</UNKNOWN>")) << answer.toStdString();
    EXPECT_TRUE(answer.contains("<FAILS>blank</FAILS>")) << answer.toStdString();

    // In commands a function gets the value with its quotes doubled and "$!@!$"; its result is statement text.
    d.comandos = {{1, "PRINCIPAL",
                   "select ITEM_ESTOQUE, cast('<FT>Mostra[<IN>V</IN>]</FT>' as varchar(40)) ECO "
                   "from PEC_ITEM_ESTOQUE where ITEM_ESTOQUE = <FT>Codigo[]</FT>"}};
    // Index 2 is node 3, ARG, which now shows the column ECO, so what Mostra received inside the
    // command can be read in the answer. The other nodes stay as they were.
    d.nos[2] = elemento(3, 2, "ARG", "<OU>ECO</OU>");
    // Codigo stands outside any literal in the command, so it has to return the quotes itself. The
    // row of item 1001 is found only if '1001' enters the statement unchanged.
    d.funcoes += {4, "Codigo", "function Codigo: String;\nbegin\n  Result := QuotedStr('1001');\nend;"};
    configura("GetFn", d);
    answer = pede("GetFn", param("V", "a'b"));
    // Traced: Mostra gets a''b$!@!$ and wraps it in brackets; cleaning the row value then turns
    // each "!" into a space, which leaves "$ @ $".
    EXPECT_TRUE(answer.contains("<ARG>[a''b$ @ $]</ARG>")) << answer.toStdString();  // "!" cleaned as a row value

    // A unit that does not compile: every call is blank and the document still runs.
    d.funcoes += {5, "Quebrada", "function Quebrada: String;\nbegin\n  Result := ;\nend;"};
    // The command goes back to one without functions, since a blank Codigo would leave
    // "ITEM_ESTOQUE =" without an operand and the failure would come from the database.
    d.comandos = {{1, "PRINCIPAL", "select ITEM_ESTOQUE from PEC_ITEM_ESTOQUE where ITEM_ESTOQUE = '1001'"}};
    configura("GetFn", d);
    answer = pede("GetFn", param("V", "x"));
    // The tag is left open so that both an empty pair and a self-closed element match. Conta is
    // correct in itself, yet it must be blank too because it shares the unit with Quebrada.
    EXPECT_TRUE(answer.contains("<NONE")) << answer.toStdString();
    EXPECT_FALSE(answer.contains("none")) << answer.toStdString();
    EXPECT_TRUE(answer.contains("<UNKNOWN>blank</UNKNOWN>")) << answer.toStdString();
}

TEST_F(ServicoConfigurado, GetStockInformationWarnsOfMissingAndReplacedParts) {
    configura("GetStockInformation", documentoEstoque());
    // The unknown part is put between two known ones, so the answer shows that it neither ends the
    // loop nor disturbs the order of the others.
    const QString answer = pede("GetStockInformation", param("SPAREPART_NO", "P1") + param("SPAREPART_NO", "PX") +
                                                           param("SPAREPART_NO", "P2"), "8");
    // PX is only in the warnings, while P2 is both answered and reported as replaced. The
    // descriptions are in upper case except for the "ó", and the EXCEPTION block follows RESULT
    // with its own indentation and no line break before the closing MESSAGE.
    EXPECT_EQ(answer.toStdString(),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
              "<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.0\">\r\n"
              "    <RESULT>\r\n"
              "        <RESPONSE NAME=\"GetStockInformation\" ID=\"8\">\r\n"
              "            <DATA>\r\n"
              "                <SPAREPART NO=\"P1\">\r\n"
              "                    <DESCRIPTION>FILTRO DE óLEO</DESCRIPTION>\r\n"
              "                    <AVAILABLE>7</AVAILABLE>\r\n"
              "                </SPAREPART>\r\n"
              "                <SPAREPART NO=\"P2\">\r\n"
              "                    <DESCRIPTION>VELA</DESCRIPTION>\r\n"
              "                    <AVAILABLE>3</AVAILABLE>\r\n"
              "                </SPAREPART>\r\n"
              "            </DATA>\r\n"
              "        </RESPONSE>\r\n"
              "    </RESULT>\r\n"
              "  <EXCEPTION>\r\n"
              "    <ERROR IDREFS=\"8\" LEVEL=\"Warning\">\r\n"
              "      <CODE SRC=\"ShopData:chkreq.app\">DMS1114W</CODE>\r\n"
              "      <TEXT LANG=\"pt\">Item não encontrado</TEXT>\r\n"
              "      <TOPIC REF=\"SPAREPART_NO\">PX</TOPIC>\r\n"
              "    </ERROR>\r\n"
              "    <ERROR IDREFS=\"8\" LEVEL=\"Warning\">\r\n"
              "      <CODE SRC=\"ShopData:chkreq.app\">DMS1115I</CODE>\r\n"
              "      <TEXT LANG=\"pt\">Item foi substituído</TEXT>\r\n"
              "      <TOPIC REF=\"SPAREPART_NO\">P2</TOPIC>\r\n"
              "    </ERROR>\r\n"
              "  </EXCEPTION></MESSAGE>");

    // No part answered (all unknown, a dealer without parameters, no DEALER): a well-formed answer without
    // the DATA element, one DMS1114W per part asked for.
    configura("GetStockInformation", documentoEstoqueDoDealer());
    for (const PedidoEstoqueSemPecas &caso : pedidosEstoqueSemPecas("9")) {
        SCOPED_TRACE(caso.nome);
        const QString resposta = posta(caso.pedido);
        EXPECT_TRUE(xml::isWellFormed(resposta)) << resposta.toStdString();
        // "DATA>" matches both the opening and the closing tag. The comparison is case-sensitive,
        // so the "ShopData" in other places does not count.
        EXPECT_FALSE(resposta.contains("DATA>")) << resposta.toStdString();
        EXPECT_TRUE(resposta.contains("<RESPONSE NAME=\"GetStockInformation\" ID=\"9\">")) << resposta.toStdString();
        EXPECT_EQ(resposta.count("DMS1114W"), caso.avisos) << resposta.toStdString();
    }
    // The counterpart with the same stored document: with a dealer and a known part it does
    // answer, so the empty answers above come from the requests and not from the document.
    const QString comDealer = posta(pedidoEstoque("9", {"P1"}));
    EXPECT_TRUE(xml::isWellFormed(comDealer)) << comDealer.toStdString();
    EXPECT_TRUE(comDealer.contains("<SPAREPART NO=\"P1\">")) << comDealer.toStdString();

    // A failure answers DMS1001E as a whole message.
    configura("GetStockInformation", "<QorvTVConfig/>");
    const QString erro = pede("GetStockInformation", param("SPAREPART_NO", "P1"));
    EXPECT_TRUE(erro.startsWith("<?xml")) << erro.toStdString();
    EXPECT_TRUE(erro.contains("<CODE SRC=\"ShopData:chkreq.app\">DMS1001E</CODE>")) << erro.toStdString();
    EXPECT_TRUE(xml::isWellFormed(erro)) << erro.toStdString();
}


// A request value that the database refuses in a configured command (not a number where one is compared, a
// text too long for the engine) answers DMS1001E with a short reason; the database's text is in the call log
// only (capture off).
TEST_F(ServicoConfigurado, AValueTheDatabaseRefusesIsAnsweredWithoutItsText) {
    configura("GetEntry", documentoOrdem());
    // The closing tag directly after the reason is part of the expected text, so nothing may be
    // appended to the reason.
    const QString curto = QStringLiteral("<TEXT LANG=\"pt\">Serviço não acessível-") + kMotivoValorRecusado +
                          QStringLiteral("</TEXT>");
    // Three ways to be refused: text that is no number, 40 digits that overflow the numeric
    // comparison, and 40000 characters, too long for the engine. Only the first 50 characters go
    // into the trace.
    for (const QString &valor : {QStringLiteral("77x"), QStringLiteral("9").repeated(40), QString(40000, u'7')}) {
        SCOPED_TRACE(valor.left(50).toStdString());
        const QString answer = pede("GetEntry", param("ORDER_NO", valor));
        EXPECT_TRUE(xml::isWellFormed(answer)) << answer.left(2000).toStdString();
        EXPECT_TRUE(answer.contains(curto)) << answer.left(2000).toStdString();
        for (const char *texto : {"SQL error", "conversion", "overflow", "truncation", "Dynamic"})
            EXPECT_FALSE(answer.contains(texto)) << answer.left(2000).toStdString();
    }
    // The log names the service and method after the same reason, and what the database said
    // follows the colon.
    EXPECT_TRUE(logChamada().contains(kMotivoValorRecusado + " (ShopData GetEntry): ")) << logChamada().toStdString();
    EXPECT_EQ(linhasChamada(conexao).rows.size(), 3u);
}

TEST_F(ServicoConfigurado, HostileValuesAreTextInQueriesAndInTheAnswer) {
    // Pieces with a meaning in SQL, in the stored layout, in function calls or in XML. Each one is
    // sent as a request value and also stored in a row, so it passes through both ways into the
    // answer.
    const QStringList valores = {"O'Neil", "' or '1'='1", "--", "/*", "\\", ";", "|", "&&", "[", "]",
                                 "<FT>X[]</FT>", "&", "<", "]]>", "a#b!c"};
    LayoutDocument d;
    d.entradas = {parametro(1, "V", "V")};
    // The row is found only if the value is compared as exactly the text that was stored. A value
    // that changed the condition or was altered on its way would lose the row or break the
    // statement.
    d.comandos = {{1, "PRINCIPAL",
                   "select DES_ITEM, GRUPO from PEC_ITEM_ESTOQUE where EMPRESA = 3 and DES_ITEM = '<IN>V</IN>'"}};
    d.nos = {elemento(1, 0, "R", {}, {{"IN", "<IN>V</IN>"}, {"OU", "<OU>GRUPO</OU>"}}),
             grupo(2, 1, "PRINCIPAL", {"DES_ITEM"}),
             elemento(3, 2, "REQUEST", "<IN>V</IN>"),
             elemento(4, 2, "ROW", "<OU>GRUPO</OU>"),
             elemento(5, 2, "FN", "<FT>Eco[<OU>GRUPO</OU>]</FT>")};
    // X exists so that the value "<FT>X[]</FT>" has something to call: if a value were evaluated
    // as layout, CHAMADA would show up in the answer.
    d.funcoes = {{1, "Eco", "function Eco(S: String): String;\nbegin\n  Result := S;\nend;"},
                 {2, "X", "function X: String;\nbegin\n  Result := 'CHAMADA';\nend;"}};
    configura("GetHostile", d);
    int item = 0;
    for (const QString &valor : valores) {
        SCOPED_TRACE(valor.toStdString());
        conexao.execute("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, DES_ITEM, GRUPO) values (3, ?, ?, ?)",
                        {QString::number(++item), valor, valor});
        const QString answer = pede("GetHostile", param("V", valor));
        // The query found the row by the value as text; no value called a function.
        ASSERT_TRUE(xml::isWellFormed(answer)) << answer.toStdString();
        EXPECT_FALSE(answer.contains("CHAMADA")) << answer.toStdString();
        pugi::xml_document doc;
        ASSERT_TRUE(xml::load(doc, answer));
        // Request values must come back unchanged, while row values are expected as
        // LimpaValorLayout cleans them, trimmed. The result of Eco follows the row rule because
        // its argument is a row column.
        const QString limpo = common::LimpaValorLayout(valor).trimmed();
        EXPECT_EQ(xml::textOf(xml::selectFirst(doc, "/R/REQUEST")), valor);
        EXPECT_EQ(xml::textOf(xml::selectFirst(doc, "/R/@IN")), valor);
        EXPECT_EQ(xml::textOf(xml::selectFirst(doc, "/R/ROW")), limpo);
        EXPECT_EQ(xml::textOf(xml::selectFirst(doc, "/R/@OU")), limpo);
        EXPECT_EQ(xml::textOf(xml::selectFirst(doc, "/R/FN")), limpo);
        // Leaves company 3 empty for the next value, so each answer is built from a single row.
        conexao.execute("delete from PEC_ITEM_ESTOQUE where EMPRESA = 3");
    }
}

TEST_F(ServicoConfigurado, APriceTableGivesTheBranchsPrice) {
    // The 7 is the number of a price table and not a price: it leads to table 7 of the next
    // insert, whose 99.9 replaces the item's own price. The command itself names only the item's
    // column, so the replacement happens while the query is prepared.
    conexao.execute("insert into PEC_PARAMETRO (EMPRESA, REVENDA, PRECO_PUBLICO_ATUAL) values (1, 3, 7)");
    conexao.execute("insert into PEC_TABELA_PRECO_ITEM (EMPRESA, TABELA, ITEM_ESTOQUE, PRECO) values (1, 7, '1001', 99.9)");
    LayoutDocument d;
    d.entradas = {parametro(1, "P", "P")};
    const QString comando = "select I.ITEM_ESTOQUE, I.PRECO_PUBLICO_ATUAL from PEC_ITEM_ESTOQUE I "
                            "where I.ITEM_ESTOQUE_PUB = '<IN>P</IN>'";
    d.comandos = {{1, "PRINCIPAL", comando}};
    d.nos = {elemento(1, 0, "R"), grupo(2, 1, "PRINCIPAL", {"ITEM_ESTOQUE"}),
             elemento(3, 2, "PRICE", "<OU>PRECO_PUBLICO_ATUAL</OU>")};
    configura("GetPrice", d);
    const QString answer = pede("GetPrice", param("P", "P1"));
    EXPECT_TRUE(answer.contains("<PRICE>99,9</PRICE>")) << answer.toStdString();

    // The same query prepared for the other kinds, as text: the value bound (Oracle) or written in behind
    // its marker (SQL Server), the price table of branch 3 in both.
    const QHash<QString, QString> valores = {{"P", "P'1"}};
    // `v` holds the address of `valores`, so the hash must live until monta has run.
    engine::layout::ValoresComando v;
    v.entradas = &valores;
    int contador = 0;
    const engine::layout::ComandoMontado montado =
        engine::layout::ModeloComando::le(comando).monta(v, contador);
    const ComandoPreparado oracle =
        preparaConsulta(montado.sql, montado.params, "ORACLE", 3, sqltext::ConverterBuild::Colektra);
    EXPECT_TRUE(oracle.sql.contains("and PPZ.REVENDA = 3")) << oracle.sql.toStdString();
    // The quotes written around <IN>P</IN> are gone, since a bind name inside them would be plain
    // text. The value travels in params, which must then hold exactly one item.
    EXPECT_TRUE(oracle.sql.endsWith("where I.ITEM_ESTOQUE_PUB = :QXS_V1")) << oracle.sql.toStdString();
    ASSERT_EQ(oracle.params.items().size(), 1u);
    const ComandoPreparado sqlServer =
        preparaConsulta(montado.sql, montado.params, "SQLSERVER", 3, sqltext::ConverterBuild::Colektra);
    EXPECT_TRUE(sqlServer.sql.contains("and PPZ.REVENDA = 3")) << sqlServer.sql.toStdString();
    // P'1 is written as 'P''1' behind the comment that carries its name, and no parameter is left
    // to bind.
    EXPECT_TRUE(sqlServer.sql.endsWith("where I.ITEM_ESTOQUE_PUB = /*QXS_V1*/'P''1'")) << sqlServer.sql.toStdString();
    EXPECT_TRUE(sqlServer.params.isEmpty());
}

// A document's output with groups nested `niveis` deep, each over "select 1 N from RDB$DATABASE".
LayoutDocument documentoAninhado(int niveis) {
    LayoutDocument d;
    d.comandos = {{1, "PRINCIPAL", "select 1 N from RDB$DATABASE"}};
    d.nos = {elemento(1, 0, "R"), grupo(2, 1, "PRINCIPAL", {"N"})};
    // For 2 levels: R is 1, PRINCIPAL 2, G1 is 3 under 2, G2 is 4 under 3, and V is 5 under 4.
    // Each command gives one row, so V appears once with the value 1 at whatever depth it is
    // placed.
    for (int i = 1; i <= niveis; ++i) {
        d.comandos += {i + 1, QStringLiteral("G%1").arg(i), "select 1 N from RDB$DATABASE"};
        d.nos += grupo(i + 2, i + 1, QStringLiteral("G%1").arg(i), {"N"});
    }
    d.nos += elemento(niveis + 3, niveis + 2, "V", "<OU>N</OU>");
    return d;
}

// The looping function ends by the interpreter's step limit of a call, so every case gets an answer.
TEST_F(ServicoConfigurado, MalformedDocumentsAndALoopingFunctionGetTheirDmsAnswer) {
    const LayoutDocument valido = documentoAninhado(2);
    LayoutDocument semPrincipal = valido;
    // Index 1 is the PRINCIPAL group. Its command remains, but no block of the output is named
    // after it.
    semPrincipal.nos[1].descricao = "OUTRO";
    LayoutDocument semComandoDoLaco = valido;
    // Drops the command of G2, the innermost group, and leaves the group in the output.
    semComandoDoLaco.comandos.removeLast();
    LayoutDocument laco = valido;
    laco.funcoes = {{1, "Laco", "function Laco: String;\nbegin\n  while True do Result := 'x';\nend;"}};
    laco.nos.last().valor = "<FT>Laco[]</FT>";
    // The next two documents are changed as stored text, just before the end of the XML_OUTPUT
    // section, because MontaConfiguracao would not write such lines from nodes. The replaced text
    // has to match its output exactly; without a match the document stays valid and the case
    // fails.
    QString semFim = common::MontaConfiguracao(valido);
    semFim.replace("]]></XML_OUTPUT>", "#LOOPINI;SOLTO|N;X\\\r\n]]></XML_OUTPUT>");
    QString proprio = common::MontaConfiguracao(valido);
    proprio.replace("]]></XML_OUTPUT>", "#LOOP:PRINCIPAL|S;N\\\r\n]]></XML_OUTPUT>");
    const struct {
        const char *nome;
        QString documento;
        const char *codigo;
    } casos[] = {
        {"valid", common::MontaConfiguracao(valido), nullptr},
        {"not XML", "<QorvTVConfig><INPUT>", "DMS1001E"},
        {"no command", "<QorvTVConfig><OUTPUT><XML_OUTPUT>1|0|0[$]/R;;;0;;;S\\</XML_OUTPUT></OUTPUT></QorvTVConfig>",
         "DMS1001E"},
        {"no PRINCIPAL loop", common::MontaConfiguracao(semPrincipal), "DMS1012E"},
        {"a loop without its command", common::MontaConfiguracao(semComandoDoLaco), "DMS1012E"},
        {"#LOOPINI without #LOOPFIM", semFim, "DMS1001E"},
        {"a #LOOP: line naming its own block", proprio, "DMS1012E"},
        {"nesting past the guard", common::MontaConfiguracao(documentoAninhado(40)), "DMS1012E"},
        {"a function that loops", common::MontaConfiguracao(laco), "DMS1001E"},
    };
    // The call rows of earlier cases stay in the table, so the count grows by one per case: a
    // document that cannot even be parsed is logged like a valid one.
    int linhas = 0;
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        configura("GetBroken", caso.documento);
        const QString answer = pede("GetBroken");
        ASSERT_TRUE(xml::isWellFormed(answer)) << answer.toStdString();
        if (caso.codigo)
            EXPECT_TRUE(answer.contains(QStringLiteral(">%1</CODE>").arg(caso.codigo))) << answer.toStdString();
        else
            EXPECT_TRUE(answer.contains("<V>1</V>")) << answer.toStdString();
        EXPECT_EQ(linhasChamada(conexao).rows.size(), std::size_t(++linhas));
    }
}

TEST_F(ServicoConfigurado, RandomDocumentsAndValuesGiveAnErrorAnswerOrWellFormedXml) {
    // A fixed seed and plain remainders, without a standard distribution, give the same sequence
    // with each standard library, so a failing round can be repeated.
    std::mt19937 aleatorio(20260317);
    const QStringList pedacos = {"<IN>V</IN>", "<OU>DES_ITEM</OU>", "<OU>GRUPO</OU>", "'", "\"", ";", "|", "\\", "[",
                                 "]", "&&", "<", ">", "&", "#", "!", "<FT>Eco[", "]</FT>", "<#PRINCIPAL|S:DES_ITEM#>",
                                 "#TRATA_SUFIXO#", "$!@!$", "/*!@!*/", "##ERRO_BRANCO##", "--", "/*", "*/", "x", " "};
    // Values (request, rows) take any piece; the operator's layout text keeps its own syntax (no ";", "|" or
    // "\" of its own, which would add fields, items or lines of the operator's making).
    auto escolhe = [&](int maximo, bool operador) {
        QString t;
        // The limit is exclusive: texto(4) joins 0 to 3 pieces. In layout text a skipped piece
        // still uses up its turn, so the result can be shorter than the number drawn.
        const int n = int(aleatorio() % unsigned(maximo));
        for (int i = 0; i < n; ++i) {
            const QString &p = pedacos[int(aleatorio() % unsigned(pedacos.size()))];
            if (!operador || (p != ";" && p != "|" && p != "\\")) t += p;
        }
        return t;
    };
    auto texto = [&](int maximo) { return escolhe(maximo, false); };
    auto layout = [&](int maximo) { return escolhe(maximo, true); };
    conexao.execute("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, DES_ITEM, GRUPO) values (4, 'R1', 'a', 'b')");
    for (int rodada = 0; rodada < 100; ++rodada) {
        LayoutDocument d;
        d.entradas = {parametro(1, "V", "V")};
        // About half of the rounds add a random literal to the main command. FILHO gets its random
        // text without quotes, so it is often no valid SQL and leads to the error side of the
        // check.
        d.comandos = {{1, "PRINCIPAL",
                       "select DES_ITEM, GRUPO from PEC_ITEM_ESTOQUE where EMPRESA = 4 " +
                           (aleatorio() % 2 ? QString() : "and '" + texto(4) + "' is not null")},
                      {2, "FILHO", "select GRUPO from PEC_ITEM_ESTOQUE where DES_ITEM = " + texto(4)}};
        d.nos = {elemento(1, 0, "R", {}, {{"A", layout(5)}}), grupo(2, 1, "PRINCIPAL", {"DES_ITEM"}),
                 elemento(3, 2, "E", {}, {{"B", layout(4)}}), elemento(4, 3, "G", layout(6), {}, layout(3)),
                 grupo(5, 3, "FILHO", {"GRUPO"}), elemento(6, 5, "F", layout(6))};
        // Defined so that the pieces "<FT>Eco[" and "]</FT>" can meet and form a real call.
        d.funcoes = {{1, "Eco", "function Eco(S: String): String;\nbegin\n  Result := S;\nend;"}};
        configura("GetRandom", d);
        // Replaces the values of the single row of company 4, again as bound parameters, so the
        // pieces are stored as they were drawn.
        conexao.execute("update PEC_ITEM_ESTOQUE set DES_ITEM = ?, GRUPO = ? where EMPRESA = 4", {texto(5), texto(2)});
        const QString answer = pede("GetRandom", param("V", texto(6)));
        // DMS1111I is accepted as well, because a document can be valid and still find no row.
        const bool erro = answer.contains(">DMS1001E</CODE>") || answer.contains(">DMS1012E</CODE>") ||
                          answer.contains(">DMS1111I</CODE>");
        EXPECT_TRUE(erro || xml::isWellFormed(answer)) << answer.toStdString();
    }
}

}  // namespace
}  // namespace qxs::collector
