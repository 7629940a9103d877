// The workshop-order module on the embedded database: its shared look-ups and statement runners, and the
// order-event subscription through the web module in the test's process.
#include <gtest/gtest.h>

#include <QFile>

#include "collector/collector_settings.h"
#include "collector/data_module.h"
#include "collector/web_module.h"
#include "collector/workshop_order_module.h"
#include "collector_db_fixture.h"
#include "collector_testing/collector_database.h"
#include "collector_testing/workshop_orders.h"
#include "common/status_reply.h"
#include "schema/tables.h"
#include "schema_testing/test_database.h"
#include "testsupport/temp_dir.h"
#include "xml/xml.h"

namespace qxs::collector {
namespace {

using namespace qxs::collector::testing;

class OficinaNaBase : public ColetorNaBase {
protected:
    void SetUp() override {
        ColetorNaBase::SetUp();
        semeiaOficina(conexao);
    }

    std::unique_ptr<DataModule> abreModulo() {
        auto modulo = std::make_unique<DataModule>(perfil(), leConfiguracao(perfil().iniPath()));
        modulo->AbrirConexao();
        return modulo;
    }

    QString posta(const QString &body) { return postaTexto("/WorkshopOrder", body); }
};

TEST_F(OficinaNaBase, BuscaSufixoByDealerOrByCompanyAndBranch) {
    const struct {
        const char *dealer;
        int empresa, revenda;
        const char *sufixo;
        const char *nome;
    } casos[] = {
        {"12345", 9, 9, "-B", "the dealer's company and branch; the numbers given do not count"},
        {"99999", 1, 3, "", "a dealer without a ZKB_PARAMETRO row"},
        {kDealerSemParametros, 1, 3, "", "a dealer without a GER_PARAMETRO_PPS row"},
        {"", 0, 0, "-Z", "an empty dealer reads company 0 and branch 0"},
        {"", 1, 3, "-B", "an empty dealer reads the company and branch given"},
        {"1'--", 0, 0, "", "a hostile dealer number is only a value"},
    };
    auto modulo = abreModulo();
    TdmQxCWOServicos servicos(*modulo);
    for (const auto &caso : casos)
        EXPECT_EQ(servicos.BuscaSufixo(caso.dealer, caso.empresa, caso.revenda), caso.sufixo) << caso.nome;
}

TEST_F(OficinaNaBase, BuscaVersaoMetodoIsEmptyWithoutAConfigurationRow) {
    auto modulo = abreModulo();
    TdmQxCWOServicos servicos(*modulo);
    EXPECT_EQ(servicos.BuscaVersaoMetodo("WorkshopOrder", "Subscription"), "1.0.0.0");
    EXPECT_EQ(servicos.BuscaVersaoMetodo("WorkshopOrder", "subscription"), "");
    EXPECT_EQ(servicos.BuscaVersaoMetodo("WorkshopOrder", "Nothing"), "");
}

TEST_F(OficinaNaBase, TheStatementRunnersGuardTheirFirstSixCharacters) {
    const QString status9000 = common::MontaRespostaStatus(
        "9000", "Comando de alteração inválido", "Comando em branco ou não foi informado corretamente");
    const struct {
        const char *sql;
        const char *codigo;  // "9000": the status reply
        qint64 linhas;
        const char *pramelbox;  // ENVIAR_PRAMELBOX of dealer 12345 afterwards
    } casos[] = {
        {"update ZKB_PARAMETRO set ENVIAR_PRAMELBOX = 'X' where NUMERO_DN = :DN", "0000", 1, "X"},
        {" update ZKB_PARAMETRO set ENVIAR_PRAMELBOX = 'Y' where NUMERO_DN = :DN", "9000", -7, "X"},
        {"insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA) values (:DN, 5, 5)", "9000", -7, "X"},
        {"", "9000", -7, "X"},
        {"UPDATE ZKB_PARAMETRO set NO_SUCH_COLUMN = 'Z' where NUMERO_DN = :DN", "", -7, "X"},
    };
    auto modulo = abreModulo();
    TdmQxCWOServicos servicos(*modulo);
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.sql);
        qint64 linhas = -7;
        QString codigo = "stale";
        const db::Params params =
            QString(caso.sql).contains(":DN") ? db::Params().set("DN", "12345") : db::Params();
        servicos.ExecutaComandoUpdate(caso.sql, params, linhas, codigo);
        EXPECT_EQ(codigo, QString(caso.codigo) == "9000" ? status9000 : QString(caso.codigo));
        EXPECT_EQ(linhas, caso.linhas);
        EXPECT_EQ(conexao.query("select ENVIAR_PRAMELBOX from ZKB_PARAMETRO where NUMERO_DN = '12345'")
                      .rows.at(0)
                      .at(0),
                  db::Value(caso.pramelbox));
    }
    // The insert runner: its own guard and description.
    qint64 linhas = 0;
    QString codigo;
    servicos.ExecutaComandoInsert("insert into GER_DBVERSAO (VERSAO) values (:V)", db::Params().set("V", "9"),
                                  linhas, codigo);
    EXPECT_EQ(codigo, "0000");
    EXPECT_EQ(linhas, 1);
    servicos.ExecutaComandoInsert("update GER_DBVERSAO set VERSAO = '8'", {}, linhas, codigo);
    EXPECT_EQ(codigo, common::MontaRespostaStatus("9000", "Comando de inclusão inválido",
                                                  "Comando em branco ou não foi informado corretamente"));
    // ExecutaComandoWO reports what failed.
    EXPECT_EQ(servicos.ExecutaComandoWO("update ZKB_PARAMETRO set URL_OUVEX = 'u'"), std::nullopt);
    const std::optional<QString> erro = servicos.ExecutaComandoWO("update ZKB_PARAMETRO set NADA = 'u'");
    ASSERT_TRUE(erro);
    EXPECT_TRUE(erro->contains("NADA")) << erro->toStdString();
}

TEST_F(OficinaNaBase, SubscriptionSetsTheChosenColumnForTheDealer) {
    const std::vector<CasoAssinatura> casos = casosAssinatura();
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        limpaAssinaturas(conexao);
        EXPECT_EQ(posta(pedidoAssinatura("7", caso.params)).toStdString(),
                  respostaAssinatura("7").toStdString());
        EXPECT_EQ(colunasAssinatura(conexao).toStdString(), caso.depois);
    }
    // The ID goes into the answer escaped.
    const QString answer = posta(pedidoAssinatura("a&amp;b&lt;c", {"DEALER", "12345"}));
    EXPECT_EQ(answer.toStdString(), respostaAssinatura("a&amp;b&lt;c").toStdString());
    EXPECT_TRUE(xml::isWellFormed(answer));
}

TEST_F(OficinaNaBase, AFailingSubscriptionUpdateAnswersDms1001eWithTheSubscriberTopic) {
    conexao.execute("alter table ZKB_PARAMETRO drop ENVIAR_PRAMELBOX");
    const QString answer =
        posta(pedidoAssinatura("8", {"DEALER", "12345", "SUBSCRIBER", "Pramel", "SUBJECT", "orders & more"}));
    EXPECT_TRUE(answer.contains(">DMS1001E</CODE>")) << answer.toStdString();
    EXPECT_TRUE(answer.contains(QString::fromUtf8("<TEXT LANG=\"pt\">Serviço não acessível</TEXT>")))
        << answer.toStdString();
    EXPECT_TRUE(answer.contains("<TOPIC NAME=\"SUBSCRIBER\">orders &amp; more</TOPIC>"))
        << answer.toStdString();
    EXPECT_FALSE(answer.contains(
        "<RESPONSE NAME=\"Subscription\" DTD=\"WorkshopOrder\" VERSION=\"1.0.0.0\" ID=\"8\"></RESPONSE>"));
    EXPECT_TRUE(xml::isWellFormed(answer)) << answer.toStdString();
}

// The Part's worked example, answered whole: a part at 12.50 in the catalogue, 2 of it, and 11.00 with a
// discount of 1.00 on the order.
TEST_F(OficinaNaBase, CalculatePricesTheOrderAndAnswersItWhole) {
    const QString answer = posta(pedidoCalculoExemplo());
    EXPECT_EQ(answer.toStdString(), respostaCalculoExemplo().toStdString());
    EXPECT_TRUE(xml::isWellFormed(answer));
}

// "tag>text<" fragments that the answer must hold, and ones it must not.
struct CasoCalculo {
    const char *nome;
    QString pedido;
    QStringList contem;
    QStringList naoContem = {};
};

QString precoPeca(const char *valor) {
    return QStringLiteral("<PRICE CURRENCY=\"BRL\" DISCOUNT=\"None\" TYPE=\"GROSS\">%1</PRICE>").arg(valor);
}
QString precoServico(const char *valor) {
    return QStringLiteral("<PRICE CURRENCY=\"BRL\" TYPE=\"GROSS\">%1</PRICE>").arg(valor);
}
QString total(const char *tag, const char *valor) {
    return QStringLiteral(">%2</%1>").arg(tag, valor);
}
QString ordem(const char *orderNo) {
    return QStringLiteral("          <ORDER_NO>%1</ORDER_NO>\r\n").arg(orderNo);
}
const QString kDealer = " DEALER=\"12345\"";
const QString kPreco = "            <PRICE>1</PRICE>\r\n";

TEST_F(OficinaNaBase, CalculateEdgeCases) {
    const CasoCalculo casos[] = {
        {"I12345: the order's price",
         pedidoCalculo(kDealer, ordem("I12345"), itemPeca("4711", "2", kPreco)),
         {precoPeca("22.00")}},
        {"i12345",
         pedidoCalculo(kDealer, ordem("i12345"), itemPeca("4711", "2", kPreco)),
         {precoPeca("22.00")}},
        {"12345X",
         pedidoCalculo(kDealer, ordem("12345X"), itemPeca("4711", "2", kPreco)),
         {precoPeca("22.00")}},
        {"no service order: the catalogue, and labour at the policy's price",
         pedidoCalculo(kDealer, ordem("55555"),
                       itemPeca("4711", "2", kPreco) + itemServico("01", "23", "45", "6", "150")),
         {precoPeca("25.00"), precoServico("131.03"), total("AMOUNT", "156.03"),
          total("TAX_AMOUNT", "0.00")}},
        {"the service model prices labour from the catalogue, the order's own labour wins",
         pedidoCalculo(kDealer, ordem("12345"),
                       itemServico("01", "23", "45", "6", "150") + itemServico("09", "99", "99", "9", "200")),
         {precoServico("150.00"), precoServico("90.00"), total("WAGES_AMOUNT", "240.00"),
          total("TAX_AMOUNT", "5.00"), total("AMOUNT", "235.00")}},
        {"the ORDER's DEALER wins over the parameter",
         pedidoCalculo(kDealer, ordem("12345"), itemPeca("4712", "1", kPreco), kDealerSemParametros),
         {precoPeca("30.00")}},
        {"without the ORDER's DEALER the parameter's dealer (no policy, no suffix)",
         pedidoCalculo("", ordem("12345"), itemPeca("4712", "1", kPreco), kDealerSemParametros),
         {precoPeca("0.00"), "<ORDER><ORDER_NO>12345</ORDER_NO>"}},
        {"absent advisor and references are present and empty",
         pedidoCalculo(kDealer, ordem("12345"), ""),
         {"<SERVICE_ADVISOR></SERVICE_ADVISOR>\t\t\t\t\t<CUSTOMER_REF></CUSTOMER_REF>",
          "<VEHICLE_REF ORIGIN=\"\"></VEHICLE_REF>", "<ORDER_STATUS>New</ORDER_STATUS>",
          "<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.1\">", "VERSION=\"1.0.0.0\" ID=\"61\""},
         {"<ORDER_TYPE>", "<DATE>", "COUNTRY_CODE="}},
        {"empty references",
         pedidoCalculo(kDealer,
                       ordem("12345") +
                           "          <SERVICE_ADVISOR/>\r\n          <CUSTOMER_REF></CUSTOMER_REF>\r\n"
                           "          <VEHICLE_REF ORIGIN=\"\"/>\r\n          <ORDER_STATUS/>\r\n",
                       ""),
         {"<SERVICE_ADVISOR></SERVICE_ADVISOR>", "<VEHICLE_REF ORIGIN=\"\"></VEHICLE_REF>",
          "<ORDER_STATUS>New</ORDER_STATUS>"}},
        {"two items with one part: the second answers 0.00",
         pedidoCalculo(
             kDealer, ordem("12345"),
             itemPeca("4711", "2", kPreco, " OIID=\"a\"") + itemPeca("4711", "3", kPreco, " OIID=\"b\"")),
         {precoPeca("22.00") + "</SPAREPART></ORDER_ITEM><ORDER_ITEM OIID=\"b\">", precoPeca("0.00"),
          total("MATERIAL_AMOUNT", "22.00")}},
        {"time units 150, 1 and 2 at the policy's 87.35",
         pedidoCalculo(kDealer, ordem("55555"),
                       itemServico("01", "23", "45", "6", "150") + itemServico("01", "23", "45", "7", "1") +
                           itemServico("01", "23", "45", "8", "2")),
         {precoServico("131.03"), precoServico("87.35"), precoServico("1.75"),
          total("WAGES_AMOUNT", "220.13")}},
        {"a decimal quantity written with a point or a comma",
         pedidoCalculo(kDealer, ordem("55555"),
                       itemPeca("4713", "1.5", kPreco) + itemPeca("4712", "0,5", kPreco)),
         {precoPeca("12.60"), precoPeca("15.00")}},
        {"a part without PRICE gets the price, its category and group",
         pedidoCalculo(kDealer, ordem("55555"), itemPeca("4713", "1")),
         {"<STOCKS>1</STOCKS>      " + precoPeca("8.40") +
          "      <SPAREPART_CATEGORY>VA</SPAREPART_CATEGORY>      <SPAREPART_GROUP>8</SPAREPART_GROUP>    "
          "</SPAREPART>"}},
        {"packets take the sums of their members, absent references included; packets add nothing to the "
         "sums",
         pedidoCalculo(kDealer, ordem("55555"),
                       itemPacote("K1", " PACKET_REF=\"K1\"") + itemPacote("K0") +
                           itemPeca("4711", "2", kPreco, " PACKET_REF=\"K1\"") +
                           itemServico("01", "23", "45", "6", "100", " PACKET_REF=\"K1\"") +
                           itemPeca("4713", "1", kPreco)),
         {"<PACKET_ID>K1</PACKET_ID>        " + precoServico("112.35") + "      </PACKET_INFO>",
          "<PACKET_ID>K0</PACKET_ID>        " + precoServico("8.40") + "      </PACKET_INFO>",
          total("AMOUNT", "120.75")}},
        {"an item without codes is copied as it came",
         pedidoCalculo(kDealer, ordem("12345"),
                       "        <ORDER_ITEM OIID=\"n\"><NOTE LANG=\"pt\">x</NOTE></ORDER_ITEM>\r\n"),
         {"</ORDER><ORDER_ITEM OIID=\"n\"><NOTE LANG=\"pt\">x</NOTE></ORDER_ITEM></DATA>"}},
        {"STOCKS that is no number prices 0.00",
         pedidoCalculo(kDealer, ordem("12345"), itemPeca("4712", "abc", kPreco)),
         {precoPeca("0.00")}},
        {"values holding & and < come back escaped",
         pedidoCalculo(kDealer,
                       ordem("12345") +
                           "          <SERVICE_ADVISOR>A &amp; B &lt;C&gt;</SERVICE_ADVISOR>\r\n"
                           "          <VEHICLE_REF ORIGIN=\"&quot;&lt;x\">V&amp;W</VEHICLE_REF>\r\n",
                       itemPeca("47&amp;11", "1", kPreco)),
         {"<SERVICE_ADVISOR>A &amp; B &lt;C&gt;</SERVICE_ADVISOR>",
          "<VEHICLE_REF ORIGIN=\"&quot;&lt;x\">V&amp;W<", "<SPAREPART_NO>47&amp;11</SPAREPART_NO>"}},
    };
    for (const CasoCalculo &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString answer = posta(caso.pedido);
        EXPECT_TRUE(xml::isWellFormed(answer)) << answer.toStdString();
        for (const QString &parte : caso.contem)
            EXPECT_TRUE(answer.contains(parte)) << parte.toStdString() << "\n" << answer.toStdString();
        for (const QString &parte : caso.naoContem)
            EXPECT_FALSE(answer.contains(parte)) << parte.toStdString() << "\n" << answer.toStdString();
    }
}

TEST_F(OficinaNaBase, CalculateVersionsAndTheBranchsPriceTable) {
    conexao.execute("update QXS_CONFIG_OUVEX set VERSAO = '2.5&' where NOME_METODO = 'Calculate'");
    conexao.execute("insert into PEC_PARAMETRO (EMPRESA, REVENDA, PRECO_PUBLICO_ATUAL) values (1, 3, 7)");
    conexao.execute(
        "insert into PEC_TABELA_PRECO_ITEM (EMPRESA, TABELA, ITEM_ESTOQUE, PRECO) values (1, 7, '2002', "
        "33.33)");
    const QString answer = posta(pedidoCalculo(
        kDealer, ordem("55555"), itemPeca("4712", "1", kPreco) + itemPeca("4713", "1", kPreco)));
    EXPECT_TRUE(answer.contains("<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.1\">")) << answer.toStdString();
    EXPECT_TRUE(answer.contains("VERSION=\"2.5&amp;\" ID=\"61\"")) << answer.toStdString();
    EXPECT_TRUE(answer.contains(precoPeca("33.33"))) << answer.toStdString();
    EXPECT_TRUE(answer.contains(precoPeca("8.40")))
        << answer.toStdString();  // no price in the table: its own price

    conexao.execute("delete from QXS_CONFIG_OUVEX where NOME_METODO = 'Calculate'");
    // Without the method's row the dispatcher answers DMS1001E; the module itself answers an empty version.
    auto modulo = abreModulo();
    TdmQxCWOServicos servicos(*modulo);
    const QString direto = servicos.Calculate("61", pedidoCalculo(kDealer, ordem("55555"), ""));
    EXPECT_TRUE(direto.contains("<RESPONSE NAME=\"Calculate\" DTD=\"WorkshopOrder\" VERSION=\"\" ID=\"61\">"))
        << direto.toStdString();
}

TEST_F(OficinaNaBase, APacketsOnlyRequestSkipsTheCatalogue) {
    ini("MONITOR=S\r\n");
    const QString answer = posta(pedidoCalculo(kDealer, ordem("12345"), itemPacote("K1")));
    EXPECT_TRUE(answer.contains("<PACKET_ID>K1</PACKET_ID>        " + precoServico("0.00")))
        << answer.toStdString();
    QFile trace(pasta.file(kArquivoTraceSql));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QString sql = QString::fromUtf8(trace.readAll());
    EXPECT_TRUE(sql.contains("from OFI_PECA_SOLICITADA S")) << sql.toStdString();
    EXPECT_FALSE(sql.contains("from PEC_ITEM_ESTOQUE where")) << sql.toStdString();
    EXPECT_FALSE(sql.contains("from OFI_SERVICO where")) << sql.toStdString();
}

TEST_F(OficinaNaBase, BadCalculationRequestsAnswerDms1001e) {
    const struct {
        const char *nome;
        QString pedido;
        const char *texto;  // in the error's text
    } casos[] = {
        {"ORDER_NO without digits", pedidoCalculo(kDealer, ordem("ABC"), itemPeca("4711", "1")),
         "N\xC3\xBAmero da O.S. inv\xC3\xA1lido: &quot;ABC&quot;"},
        {"empty ORDER_NO", pedidoCalculo(kDealer, ordem(""), itemPeca("4711", "1")),
         "N\xC3\xBAmero da O.S. inv\xC3\xA1lido: &quot;&quot;"},
        {"ORDER_NO with a sign", pedidoCalculo(kDealer, ordem("-12"), ""),
         "inv\xC3\xA1lido: &quot;-12&quot;"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString answer = posta(caso.pedido);
        EXPECT_TRUE(answer.contains(">DMS1001E</CODE>")) << answer.toStdString();
        EXPECT_TRUE(answer.contains(QString::fromUtf8(caso.texto))) << answer.toStdString();
    }
    // A body that is not XML never reaches the module through the dispatcher (its method reads empty); the
    // module itself refuses it.
    auto modulo = abreModulo();
    TdmQxCWOServicos servicos(*modulo);
    EXPECT_THROW(servicos.Calculate("3", "<MESSAGE><COMMAND><REQUEST NAME=\"Calculate\"><DATA>"),
                 std::exception);
}

// Every row of every table but QXS_LOG, as text.
QString fotografia(db::Connection &c) {
    QString texto;
    std::vector<schema::TableDef> tabelas = schema::dmsTables();
    for (const schema::TableDef &t : schema::integrationTables()) tabelas.push_back(t);
    for (const schema::TableDef &t : tabelas) {
        if (QString(t.name) == "QXS_LOG") continue;
        for (const auto &row : c.query(QStringLiteral("select * from %1").arg(t.name)).rows) {
            texto += t.name;
            for (const db::Value &v : row) texto += '|' + v.toString();
            texto += '\n';
        }
    }
    return texto;
}

TEST_F(OficinaNaBase, ACalculationWritesNothingButItsCallRow) {
    const QString antes = fotografia(conexao);
    const int linhas = int(linhasChamada(conexao).rows.size());
    posta(pedidoCalculo(
        kDealer, ordem("12345"),
        itemPeca("4711", "2", kPreco) + itemServico("01", "23", "45", "6", "150") + itemPacote("K1")));
    EXPECT_EQ(fotografia(conexao).toStdString(), antes.toStdString());
    EXPECT_EQ(int(linhasChamada(conexao).rows.size()), linhas + 1);
}

}  // namespace
}  // namespace qxs::collector
