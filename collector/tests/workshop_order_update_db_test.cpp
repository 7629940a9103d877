// UpdateOrder on the embedded database, through the web module in the test's process: the items written
// into the DMS in one transaction, the answer item by item, and every failure leaving the DMS as it was.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "collector/workshop_order_update.h"
#include "collector_db_fixture.h"
#include "collector_testing/collector_database.h"
#include "collector_testing/workshop_order_updates.h"
#include "rtl/clock.h"
#include "rtl/datetime.h"
#include "schema_testing/test_database.h"
#include "xml/xml.h"

namespace qxs::collector {
namespace {

using namespace qxs::collector::testing;

// Rows of a query, one line each, values joined by "|".
QString linhas(db::Connection &c, const QString &sql) {
    // Nulls come out as empty text, the same as an empty string; a query that has to tell them
    // apart uses coalesce, as the case of the blank description does. No rows at all give an empty
    // text as well. Values keep the scale of their column, as in 1.500 or 30.00.
    QStringList texto;
    for (const auto &row : c.query(sql).rows) {
        QStringList valores;
        for (const db::Value &v : row) valores << v.toString();
        texto << valores.join('|');
    }
    return texto.join('\n');
}

// One case of a table: the request's order and items, a change of the seeded rows, the item ids answered in
// order and the rows of a query afterwards.
struct CasoEscrita {
    const char *nome;
    QString ordem;
    QString itens;
    QString params;  // PARAM lines after OPTION and DEALER
    std::function<void(db::Connection &)> ajuste;
    const char *ids;  // "OIID=ID" per written item, blank-separated; empty: nothing written
    const char *consulta;
    const char *linhas;
};

QString idsRespondidos(const QString &answer) {
    // The ID has to follow the ORDER_ITEM tag directly, so an item answered with PACKET_INFO gives
    // no pair. Two written items read s=2 t=3, in the order of the answer.
    static const QRegularExpression item(
        QStringLiteral("<ORDER_ITEM OIID=\"([^\"]*)\"><ORDER_ITEM_ID>([^<]*)</ORDER_ITEM_ID>"));
    QStringList ids;
    for (auto it = item.globalMatch(answer); it.hasNext();) {
        const auto m = it.next();
        ids << m.captured(1) + "=" + m.captured(2);
    }
    return ids.join(' ');
}

// Seeds the update rows on top of the workshop rows and offers two ways to test: single tests use
// the fixture's database through posta and q, while tables of cases go through executaCasos, which
// gives each case a database of its own.
class AtualizacaoNaBase : public ColetorNaBase {
protected:
    void SetUp() override {
        ColetorNaBase::SetUp();
        semeiaOficina(conexao);
        semeiaAtualizacao(conexao);
    }

    QString posta(const QString &body) { return postaTexto("/WorkshopOrder", body); }
    QString q(const QString &sql) { return linhas(conexao, sql); }

    // A database of its own for one case of a table, seeded as the test's and changed by `ajuste`; the
    // collector's ini points to it.
    struct BaseDoCaso {
        // The order of the members matters: the connection is made from base and, being declared
        // after it, is closed before base is destroyed.
        schema::testing::TestDatabase base;
        db::Connection conexao = base.connect();
    };
    // Seeds in the same order as SetUp, then applies ajuste, and writes the ini last so that the
    // next request opens a finished database. The ini stays pointed at it, and the caller holds
    // the result until the case has been read.
    std::unique_ptr<BaseDoCaso> novaBase(const std::function<void(db::Connection &)> &ajuste) {
        auto b = std::make_unique<BaseDoCaso>();
        semeiaBase(b->conexao);
        semeiaOficina(b->conexao);
        semeiaAtualizacao(b->conexao);
        // Calling an empty std::function would throw, and some cases have no change to make.
        if (ajuste) ajuste(b->conexao);
        escreveIni(perfil().iniPath(), "FIREBIRD", b->base.path());
        return b;
    }

    // Every case starts from the same seeds, so line numbers and counters in the expected rows do
    // not depend on the cases before it. Each one checks three things: the pairs of OIID and ID,
    // whether DMS1002I appears, and the rows written.
    void executaCasos(const std::vector<CasoEscrita> &casos) {
        for (const CasoEscrita &caso : casos) {
            SCOPED_TRACE(caso.nome);
            auto b = novaBase(caso.ajuste);
            const QString answer = posta(pedidoAtualizacao(caso.ordem, caso.itens, caso.params));
            EXPECT_EQ(idsRespondidos(answer).toStdString(), caso.ids) << answer.toStdString();
            // A case that writes nothing lists its item as not written.
            EXPECT_EQ(answer.contains("<CODE>DMS1002I</CODE>"), !*caso.ids) << answer.toStdString();
            EXPECT_EQ(linhas(b->conexao, caso.consulta).toStdString(), caso.linhas);
        }
    }

    // Fixes the clock at noon of 7 May 2024, as 0.5 is half a day. The order lines must come out
    // dated 2024-05-07 00:00:00, which shows that the time of day is dropped.
    rtl::ScopedClock relogio{[] { return rtl::encodeDate(2024, 5, 7) + 0.5; }};
};

TEST_F(AtualizacaoNaBase, WritesPartsAndLabourAndAnswersEveryItem) {
    // Item 1 is a part new to the attendance and item 2 one already on it: that line shows 11.00,
    // not the 12.5 sent. Items 3 and 5 are labour, with a code the DMS knows and one it does not.
    // Item 4 is a packet, which writes no row and is only repeated in the answer. Quantities of
    // labour are sent in hundredths, so 150 becomes 1.500 and 1 becomes 0.010.
    const QString answer = posta(pedidoAtualizacao(
        ordemAtualizacao("12345"),
        itemPeca("4712", "1.5", precoItem("30.00"), oiid("1")) +
            itemPeca("4711", "2", precoItem("12.5"), oiid("2")) +
            itemServico("01", "23", "45", "6", "150", oiid("3"), textoFatura("troca d'óleo")) +
            itemPacote("K1", oiid("4"), textoFatura(" Pacote  ")) +
            itemServico("98", "76", "54", "3", "1", oiid("5"), textoFatura("   "))));
    EXPECT_EQ(answer.toStdString(),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
              "<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.0\"><RESULT><RESPONSE NAME=\"UpdateOrder\" "
              "DTD=\"WorkshopOrder\" VERSION=\"1.0.0.0\" ID=\"71\"><DATA><ORDER COUNTRY_CODE=\"BRA\" "
              "DEALER=\"12345\" OID=\"o-7\"><ORDER_NO>12345</ORDER_NO><ORDER_STATUS>Active</ORDER_STATUS>"
              "<DATE>2024-05-06</DATE>          <SERVICE_ADVISOR>ANA</SERVICE_ADVISOR>\t\t\t\t\t"
              "<CUSTOMER_REF>C-9</CUSTOMER_REF>          <VEHICLE_REF ORIGIN=\"VIN\">9BW</VEHICLE_REF>"
              "        </ORDER>"
              "<ORDER_ITEM OIID=\"1\"><ORDER_ITEM_ID>1</ORDER_ITEM_ID></ORDER_ITEM>"
              "<ORDER_ITEM OIID=\"2\"><ORDER_ITEM_ID>1</ORDER_ITEM_ID></ORDER_ITEM>"
              "<ORDER_ITEM OIID=\"3\"><ORDER_ITEM_ID>2</ORDER_ITEM_ID></ORDER_ITEM>"
              "<ORDER_ITEM OIID=\"4\"><PACKET_INFO ORIGIN=\"PASS\"><PACKET_ID>K1</PACKET_ID>"
              "<INVOICE_TEXT LANG=\"pt\">Pacote</INVOICE_TEXT></PACKET_INFO></ORDER_ITEM>"
              "<ORDER_ITEM OIID=\"5\"><ORDER_ITEM_ID>3</ORDER_ITEM_ID></ORDER_ITEM>"
              "</DATA></RESPONSE></RESULT></MESSAGE>");
    // The salesman of the advisor.
    EXPECT_EQ(q("select VENDEDOR from OFI_ATENDIMENTO where CONTATO = 900"), "7");
    // The system requisition, one above the attendance's largest, of the warranty requisition's kind.
    EXPECT_EQ(
        q("select NRO_SOLICITACAO, DES_SOLICITACAO, SITUACAO, TIPO_SERVICO_OS, TIPO_SERVICO, PROXIMA_PECA, "
          "PROXIMO_SERVICO, SECAO_OFICINA, POLITICA_PRECO_PECA from OFI_SOLICITACAO where CONTATO = 900 "
          "order by NRO_SOLICITACAO")
            .toStdString(),
        "1|CLIENTE|1|G|GAR|2|4|MEC|\n2|INTERNA|1|I|INT|1|1||\n"
        "3|REQUISIÇÃO SISTEMA ZK (VANTEL / MIROK)|1|G|GAR|3|1|MEC|2");
    // The first part a new line; the second part's item was on the attendance: that line took it.
    EXPECT_EQ(q("select NRO_SOLICITACAO, NRO_LANCAMENTO, OIID_QXS, SITUACAO, ITEM_ESTOQUE, QUANTIDADE, "
                "VAL_UNITARIO, "
                "TIPO_DESCONTO, ATUALIZAR_PRECO from OFI_PECA_SOLICITADA where CONTATO = 900 "
                "order by NRO_SOLICITACAO, NRO_LANCAMENTO")
                  .toStdString(),
              "1|1|2||2001|2.000|11.00||\n3|1|1|1|2002|1.500|30.00|N|S");
    // The labour: a known code at its service price, a new one at the warranty policy price.
    EXPECT_EQ(
        q("select NRO_SOLICITACAO, NRO_LANCAMENTO, OIID_QXS, SITUACAO, SERVICO, QUANTIDADE, VAL_UNITARIO, "
          "AGENDADO, DESCRICAO from OFI_SERVICO_SOLICITADO where CONTATO = 900 "
          "order by NRO_SOLICITACAO, NRO_LANCAMENTO")
            .toStdString(),
        "1|1|||S2||45.00||\n1|2|3|1|S1|1.500|100.00|N|TROCA D'ÓLEO\n1|3|5|1|101|0.010|60.00|N|");
    // The counter holds the last number given out. Only the unknown labour needed one, so it went
    // from 100 to 101, and 101 is the new service's code.
    EXPECT_EQ(q("select PROXIMO_NUMERO from GER_NUMERADOR").toStdString(), "101");
    // The labour code is the item's four code fields joined: 98, 76, 54 and 3 give 9876543.
    EXPECT_EQ(
        q("select SERVICO, MAODEOBRA, MODELO_SERVICO, CATEGORIA_SERVICO, CODIGO_TRIBUTACAO, UNIDADE_TEMPO, "
          "ACRESCIMO_DESCONTO, TIPO_REQUISICAO, ATIVO, MONTADORA from OFI_SERVICO where SERVICO = '101'")
            .toStdString(),
        "101|9876543|MS-GOL|C1|T1|0.01|A|1|S|S");
    EXPECT_EQ(q("select MAODEOBRA, DES_RESUMIDA, DES_MAODEOBRA from OFI_MAODEOBRA").toStdString(),
              "9876543||");
    // Both labour operations as lines of the order too, dated today.
    EXPECT_EQ(
        q("select NRO_OS, NRO_LANCAMENTO, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO_SOL, SERVICO, "
          "TIPO_SERVICO, "
          "DTA_REQUISICAO, QUANTIDADE, VAL_DESCONTO, PER_DESCONTO, VAL_SERVICO, TIPO_DESCONTO, "
          "TIPO_REQUISICAO, "
          "SITUACAO, DESCRICAO, MAODEOBRA_PAF from OFI_SERVICO_OS order by NRO_LANCAMENTO")
            .toStdString(),
        "12345|4|900|1|2|S1|GAR|2024-05-07 00:00:00.0000|1.500|0.00|0.0000|100.00|N|1|O|TROCA D'ÓLEO|"
        "00000000123456\n"
        "12345|5|900|1|3|101|GAR|2024-05-07 00:00:00.0000|0.010|0.00|0.0000|60.00|N|1|O||00000009876543");
    EXPECT_EQ(q("select PROXIMO_SERVICO from OFI_ORDEM_SERVICO where NRO_OS = 12345"), "6");
}

TEST_F(AtualizacaoNaBase, OrderNumbersAndTheirLetters) {
    const auto servico = [](const char *id, const char *unidades = "100") {
        return itemServico("09", "99", "99", "9", unidades, oiid(id));
    };
    const std::vector<CasoEscrita> casos = {
        {"12345I: an open order with internal work; the internal requisition, the internal policy price",
         ordemAtualizacao("12345I"),
         servico("a"),
         {},
         {},
         "a=1",
         "select NRO_SOLICITACAO, NRO_LANCAMENTO, SERVICO, QUANTIDADE, VAL_UNITARIO from "
         "OFI_SERVICO_SOLICITADO "
         "where OIID_QXS = 'a'",
         "2|1|S2|1.000|40.00"},
        {"12345: warranty (G), the warranty requisition",
         ordemAtualizacao("12345"),
         servico("a"),
         {},
         {},
         "a=2",
         "select NRO_SOLICITACAO, NRO_LANCAMENTO, SERVICO from OFI_SERVICO_SOLICITADO where OIID_QXS = 'a'",
         "1|2|S2"},
        {"1234X: no condition; no order, the number is the attendance, which has no service order",
         ordemAtualizacao("1234X", ""),
         itemPeca("4711", "1", precoItem("9.90"), oiid("p")) + servico("a", "1"),
         {},
         {},
         "p=3 a=1",
         "select 'P', NRO_SOLICITACAO, NRO_LANCAMENTO, QUANTIDADE, VAL_UNITARIO from OFI_PECA_SOLICITADA "
         "where CONTATO = 1234 union all select 'S', NRO_SOLICITACAO, NRO_LANCAMENTO, QUANTIDADE, "
         "VAL_UNITARIO "
         "from OFI_SERVICO_SOLICITADO where CONTATO = 1234 union all select 'O', NRO_SOLICITACAO, "
         "NRO_LANCAMENTO, "
         "QUANTIDADE, VAL_SERVICO from OFI_SERVICO_OS where CONTATO = 1234",
         "P|1|3|1.000|9.90\nS|1|1|0.010|40.00"},
        {"777B: a counter line with the next ORDEM, the branch's stock with nulls as 0 and the total",
         ordemAtualizacao("777B", ""),
         itemPeca("4712", "1.5", precoItem("30.05"), oiid("b")),
         {},
         [](db::Connection &c) {
             // The seeded line with ORDEM 4 makes the next one 5; without it the following case
             // starts at 1. The total is rounded half up: 1.5 times 30.05 is 45.075, stored as
             // 45.08.
             c.execute(
                 "insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ORDEM) values (1, 3, 777, "
                 "4)");
         },
         "b=-1",
         "select USUARIO, ATENDE_BALCAO, ITEM_ESTOQUE, ORDEM, QTDE_DISPONIVEL, QUANTIDADE, VAL_DESCONTO, "
         "VAL_UNITARIO, VAL_TOTAL, TIPO_TRANSACAO, ATUALIZAR_PRECO from PEC_PECA_BALCAO where ORDEM = 5",
         "66|777|2002|5|8.000|1.500|0.00|30.05|45.08|V1|S"},
        {"777B: an item without a row at the branch has no stock",
         ordemAtualizacao("777B", ""),
         itemPeca("4711", "2", precoItem("1"), oiid("b")),
         {},
         {},
         "b=-1",
         "select ORDEM, QTDE_DISPONIVEL, VAL_TOTAL from PEC_PECA_BALCAO",
         "1|0.000|2.00"},
        {"the order number only as a parameter: no ORDER element, the items after <DATA>",
         QString(),
         servico("a"),
         "      <PARAM NAME=\"ORDER_NO\" VALUE=\"12345\"/>\r\n",
         {},
         "a=2",
         "select NRO_SOLICITACAO, NRO_LANCAMENTO from OFI_SERVICO_SOLICITADO "
         "where OIID_QXS = 'a'",
         "1|2"},
    };
    executaCasos(casos);
}

TEST_F(AtualizacaoNaBase, PartsAndTheirRequisition) {
    const auto peca = [](const char *numero) { return itemPeca(numero, "1", precoItem("10"), oiid("p")); };
    // The attendance is seeded with requisitions 1 and 2, so 3 is the system requisition that
    // writing the part creates.
    const char *politica = "select POLITICA_PRECO_PECA from OFI_SOLICITACAO where NRO_SOLICITACAO = 3";
    // The inner lambda outlives this call, so it captures the pointer by value; the SQL behind it
    // is a literal that lasts.
    const auto parametros = [](const char *sql) { return [=](db::Connection &c) { c.execute(sql); }; };
    const std::vector<CasoEscrita> casos = {
        {"a part only the oil code map knows",
         ordemAtualizacao("12345"),
         peca("OLEO"),
         {},
         {},
         "p=1",
         "select NRO_SOLICITACAO, ITEM_ESTOQUE from OFI_PECA_SOLICITADA where OIID_QXS = 'p'",
         "3|2003"},
        {"the policy: markup prices with an item of markup price give 0",
         ordemAtualizacao("12345"),
         peca("4712"),
         {},
         [](db::Connection &c) {
             // Both changes are needed for policy 0: the next case sets the same flag without a
             // markup price and gets the normal policy 2.
             c.execute("update PEC_PARAMETRO set USA_PRECO_MARKUP_MIROK = 'S'");
             c.execute("update PEC_ITEM_ESTOQUE set PRECO_MARKUP = 5 where ITEM_ESTOQUE = '2002'");
         },
         "p=1",
         politica,
         "0"},
        {"the policy: markup prices without a markup price follow the policy",
         ordemAtualizacao("12345"),
         peca("4712"),
         {},
         parametros("update PEC_PARAMETRO set USA_PRECO_MARKUP_MIROK = 'S'"),
         "p=1",
         politica,
         "2"},
        {"the policy: '2' without its percentage gives 0",
         ordemAtualizacao("12345"),
         peca("4712"),
         {},
         parametros("update PEC_PARAMETRO set PCT_POLITICA_2 = null"),
         "p=1",
         politica,
         "0"},
        {"the policy: '4' with its percentage gives 4",
         ordemAtualizacao("12345"),
         peca("4712"),
         {},
         parametros("update PEC_PARAMETRO set POLITICA_PRECO_MIROK = '4', PCT_POLITICA_4 = 3"),
         "p=1",
         politica,
         "4"},
        {"the policy: no parts parameters give null",
         ordemAtualizacao("12345"),
         peca("4712"),
         {},
         parametros("delete from PEC_PARAMETRO"),
         "p=1",
         politica,
         ""},
        {"the requisition's largest line is reported, not the attendance's",
         ordemAtualizacao("12345"),
         peca("4712"),
         {},
         parametros(
             "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
             "ITEM_ESTOQUE) values (1, 3, 900, 2, 5, '2004')"),
         "p=1",
         "select NRO_SOLICITACAO, NRO_LANCAMENTO from OFI_PECA_SOLICITADA where OIID_QXS = 'p'",
         "3|1"},
        {"an empty price and quantity are 0.00",
         ordemAtualizacao("12345"),
         itemPeca("4712", " ", "            <PRICE> </PRICE>\r\n", oiid("p")),
         {},
         {},
         "p=1",
         "select QUANTIDADE, VAL_UNITARIO from OFI_PECA_SOLICITADA where OIID_QXS = 'p'",
         "0.000|0.00"},
    };
    executaCasos(casos);
}

TEST_F(AtualizacaoNaBase, LabourAndTheDealersSettings) {
    // Labour code 5555555 is not in the seeds, so writing it creates a service first and takes a
    // number for it.
    const auto servico = [](const char *unidades = "100", const QString &extra = {}) {
        return itemServico("55", "55", "55", "5", unidades, oiid("s"), extra);
    };
    // NRO_LANCAMENTO_SOL ties an order line to its requisition line, so both rows must show the
    // same pair, such as 1 and 2.
    const char *linhasServico =
        "select 'S', NRO_SOLICITACAO, NRO_LANCAMENTO from OFI_SERVICO_SOLICITADO where OIID_QXS = 's' "
        "union all select 'O', NRO_SOLICITACAO, NRO_LANCAMENTO_SOL from OFI_SERVICO_OS";
    const auto execucao = [](const char *sql) { return [=](db::Connection &c) { c.execute(sql); }; };
    const char *descricao = "select DESCRICAO from OFI_SERVICO_SOLICITADO where OIID_QXS = 's'";
    // INSERE_SERVICO_DIRETO_OS decides between two paths: without the column, or as seeded, the
    // labour joins the requisition found and also becomes an order line; with N it goes to a new
    // system requisition and gets no order line. Descriptions may count 35, an apostrophe counting
    // double. At 33 characters with two apostrophes the count is 35 and the text stays; at 35 with
    // one it is 36, so the apostrophe is removed and 34 remain. The text of 40 loses its
    // apostrophe, leaving 39, and is then cut to 35.
    const std::vector<CasoEscrita> casos = {
        {"without the column INSERE_SERVICO_DIRETO_OS: the requisition found and the order line",
         ordemAtualizacao("12345"),
         servico(),
         {},
         execucao("alter table ZKB_PARAMETRO drop INSERE_SERVICO_DIRETO_OS"),
         "s=2",
         linhasServico,
         "S|1|2\nO|1|2"},
        {"INSERE_SERVICO_DIRETO_OS 'N': a new system requisition, no order line",
         ordemAtualizacao("12345"),
         servico(),
         {},
         execucao("update ZKB_PARAMETRO set INSERE_SERVICO_DIRETO_OS = 'N'"),
         "s=1",
         "select 'S', NRO_SOLICITACAO, NRO_LANCAMENTO from OFI_SERVICO_SOLICITADO where OIID_QXS = 's' union "
         "all "
         "select 'O', NRO_SOLICITACAO, NRO_LANCAMENTO_SOL from OFI_SERVICO_OS union all select 'R', "
         "PROXIMA_PECA, "
         "PROXIMO_SERVICO from OFI_SOLICITACAO where NRO_SOLICITACAO = 3",
         "S|3|1\nR|1|2"},
        {"CATEGORIA_SERVICO null: not written",
         ordemAtualizacao("12345"),
         servico(),
         {},
         execucao("update ZKB_PARAMETRO set CATEGORIA_SERVICO = null"),
         "",
         "select count(*) from OFI_SERVICO_SOLICITADO where OIID_QXS = 's'",
         "0"},
        {"a description of 40 characters: its first 35, upper-cased",
         ordemAtualizacao("12345"),
         servico("100", textoFatura("abcdefghij'abcdefghijabcdefghijabcdefghi")),
         {},
         {},
         "s=2",
         descricao,
         "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDE"},
        {"33 characters with two apostrophes count 35: kept",
         ordemAtualizacao("12345"),
         servico("100", textoFatura("ação d'água ação d'água ação ação")),
         {},
         {},
         "s=2",
         descricao,
         "AÇÃO D'ÁGUA AÇÃO D'ÁGUA AÇÃO AÇÃO"},
        {"35 characters with an apostrophe count 36: the apostrophe goes",
         ordemAtualizacao("12345"),
         servico("100", textoFatura("abcdefghijabcdefghijabcdefghijabcd'")),
         {},
         {},
         "s=2",
         descricao,
         "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCD"},
        {"a description of blanks is null, an escaped one is read as text",
         ordemAtualizacao("12345"),
         servico("100", textoFatura("  ")) +
             itemServico("09", "99", "99", "9", "100", oiid("t"), textoFatura("óleo &amp; filtro")),
         {},
         {},
         "s=2 t=3",
         "select coalesce(DESCRICAO, 'null') from OFI_SERVICO_SOLICITADO where OIID_QXS in ('s', 't') "
         "order by NRO_LANCAMENTO",
         "null\nÓLEO & FILTRO"},
        {"labour code 1234: MAODEOBRA_PAF with zeros in front",
         ordemAtualizacao("12345"),
         itemServico("12", "3", "4", "", "100", oiid("s")),
         {},
         {},
         "s=2",
         "select MAODEOBRA_PAF from OFI_SERVICO_OS",
         "00000000001234"},
    };
    executaCasos(casos);
}

TEST_F(AtualizacaoNaBase, WithoutAnAdvisorTheSalesmanIsKeptAndTheAnswerSaysMinusOne) {
    // An empty advisor is no error: the request goes through, the salesman stays 3 as seeded and
    // the answer carries -1. In the first test the advisor ANA changes the same row to 7.
    const QString answer =
        posta(pedidoAtualizacao(ordemAtualizacao("12345", ""), itemPacote("K1", oiid("k"))));
    EXPECT_TRUE(answer.contains("<SERVICE_ADVISOR>-1</SERVICE_ADVISOR>")) << answer.toStdString();
    EXPECT_TRUE(
        answer.contains("<ORDER_ITEM OIID=\"k\"><PACKET_INFO ORIGIN=\"PASS\"><PACKET_ID>K1</PACKET_ID>"
                        "<INVOICE_TEXT LANG=\"pt\"></INVOICE_TEXT></PACKET_INFO></ORDER_ITEM>"))
        << answer.toStdString();
    EXPECT_EQ(q("select VENDEDOR from OFI_ATENDIMENTO where CONTATO = 900").toStdString(), "3");
    // An advisor that is no salesman leaves the salesman too; the answer carries the advisor escaped.
    const QString outro = posta(pedidoAtualizacao(ordemAtualizacao("12345", "B&amp;C"), {}));
    EXPECT_TRUE(outro.contains("<SERVICE_ADVISOR>B&amp;C</SERVICE_ADVISOR>")) << outro.toStdString();
    EXPECT_EQ(q("select VENDEDOR from OFI_ATENDIMENTO where CONTATO = 900").toStdString(), "3");
}

// Sets environment variables for the life of the object.
class Ambiente {
public:
    // The variables belong to the whole process, which is also where the web module runs, so the
    // object has to be alive while the request is posted.
    explicit Ambiente(std::initializer_list<std::pair<const char *, const char *>> valores) {
        for (const auto &[nome, valor] : valores) {
            nomes_.push_back(nome);
            qputenv(nome, valor);
        }
    }
    ~Ambiente() {
        // Unsetting them keeps the short waits away from tests that run later in the process.
        for (const char *nome : nomes_) qunsetenv(nome);
    }

private:
    std::vector<const char *> nomes_;
};

// The code is unknown to the seeds, so writing it has to raise GER_NUMERADOR, the row that the
// next two tests hold locked.
const QString kNovoServico = itemServico("55", "55", "55", "5", "100", oiid("n"));

TEST_F(AtualizacaoNaBase, ARowHeldLockedPastTheTimeoutFailsInBoundedTimeWritingNothing) {
    const Ambiente ambiente{{"QXS_WORKSHOP_LOCK_WAIT_S", "1"}, {"QXS_WORKSHOP_RETRY_MS", "1500"}};
    const QString antes = fotografia(conexao);
    conexao.begin();
    conexao.execute("update GER_NUMERADOR set PROXIMO_NUMERO = PROXIMO_NUMERO + 1");
    const auto inicio = std::chrono::steady_clock::now();
    const QString answer = posta(pedidoAtualizacao(ordemAtualizacao("12345"), kNovoServico));
    const auto tempo = std::chrono::steady_clock::now() - inicio;
    // The lock is released only after the answer, so the request could not get the counter at any
    // attempt, and the snapshot below reads the state without the raise.
    conexao.rollback();
    // Waits of 1 s run again for 1.5 s, then the labour counts as not written.
    EXPECT_TRUE(answer.contains("<TOPIC REF=\"OIID\">n</TOPIC>")) << answer.toStdString();
    // The lower bound shows that the request did not give up after its first wait: that ends at
    // about 1 s, inside the 1.5 s for new attempts. The upper bound is wide and only rules out a
    // wait without end.
    EXPECT_GE(tempo, std::chrono::milliseconds(1500));
    EXPECT_LT(tempo, std::chrono::seconds(10));
    EXPECT_EQ(fotografia(conexao).toStdString(), antes.toStdString());
}

TEST_F(AtualizacaoNaBase, AConflictThatClearsRunsTheRequestAgain) {
    conexao.begin();
    conexao.execute("update GER_NUMERADOR set PROXIMO_NUMERO = PROXIMO_NUMERO + 1");
    QString answer;
    // The request blocks, so it runs in a thread of its own while this one holds the lock. The
    // thread fills answer, which may be read only after join.
    std::thread pedido([&] { answer = posta(pedidoAtualizacao(ordemAtualizacao("12345"), kNovoServico)); });
    // Gives the request time to reach the locked counter. If it came later it would find the
    // commit done and take 102 without a conflict, so the results below would be the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    conexao.commit();
    pedido.join();
    // The request waited for the counter, met the other's commit as a conflict and ran again, taking 102.
    EXPECT_TRUE(answer.contains("<ORDER_ITEM OIID=\"n\"><ORDER_ITEM_ID>2</ORDER_ITEM_ID>"))
        << answer.toStdString();
    EXPECT_EQ(q("select PROXIMO_NUMERO from GER_NUMERADOR").toStdString(), "102");
    EXPECT_EQ(q("select SERVICO from OFI_SERVICO where MAODEOBRA = '5555555'").toStdString(), "102");
    // One row, not two: the first attempt was undone before the request ran again.
    EXPECT_EQ(q("select count(*) from OFI_SERVICO_SOLICITADO where OIID_QXS = 'n'").toStdString(), "1");
}

// A trigger that makes every insert (or update) of a table fail.
void falhaInsercao(db::Connection &c, const QString &tabela, const char *evento) {
    c.execute("create exception E_FALHA_TESTE 'falha de teste'");
    c.execute(QStringLiteral("create trigger T_FALHA_TESTE for %1 before %2 as begin "
                             "exception E_FALHA_TESTE; end")
                  .arg(tabela, QLatin1String(evento)));
}

// Undoes falhaInsercao in the opposite order, as Firebird does not drop an exception that a
// trigger still uses. Each falhaInsercao needs this call before the next, because the names are
// fixed.
void retiraFalha(db::Connection &c) {
    c.execute("drop trigger T_FALHA_TESTE");
    c.execute("drop exception E_FALHA_TESTE");
}

// Two kinds of failure are mixed here. Some end the request with an error for the order as a
// whole; others concern one item, which is then listed under its OIID while the good items are
// still answered with an ID. In both kinds nothing may remain in the DMS, not even the lines of
// the items that were answered.
TEST_F(AtualizacaoNaBase, EveryFailureLeavesTheDmsAsItWas) {
    const QString pecaBoa = itemPeca("4711", "1", precoItem("5"), oiid("1"));
    const QString servicoBom = itemServico("09", "99", "99", "9", "100", oiid("3"));
    // Needs a new service and number before its lines, so a failure at the order line comes after
    // several writes that have to be undone.
    const QString novoServico = itemServico("55", "55", "55", "5", "100", oiid("3"));
    const QString ordem = ordemAtualizacao("12345");
    // Puts an empty COMMAND in front of the good one: the structure is judged by the first, and
    // the request in the second is not used.
    const QString duasCommands =
        QString(pedidoAtualizacao(ordem, pecaBoa)).replace("<COMMAND>", "<COMMAND></COMMAND>  <COMMAND>");
    // With letter X and attendance 5555 the advisor decides how far the request gets: with one,
    // the salesman update changes no row and gives DMS1103E; without one, that step is passed and
    // the missing requisition gives DMS9000W.
    const struct {
        const char *nome;
        QString pedido;
        const char *trechos;  // "|"-separated texts the answer holds; empty: the answer is empty
        const char *tabelaFalha = nullptr;  // a table whose inserts (or updates) fail
        const char *evento = "insert";
    } casos[] = {
        {"an option other than New", pedidoAtualizacao(ordem, pecaBoa, {}, "Old"), ""},
        {"no REQUEST under the first COMMAND", duasCommands,
         ">DMS1006E</CODE>|Erro de estrutura do XML de entrada"},
        {"a dealer without a parameter row",
         QString(pedidoAtualizacao(ordem, pecaBoa)).replace("\"12345\"", "\"99999\""),
         ">DMS1118W</CODE>|Consultor desconhecido ou ausente|<TOPIC NAME=\"SERVICE_ADVISOR\"></TOPIC>"},
        {"no open order of the letter's kind (revision)",
         pedidoAtualizacao(ordemAtualizacao("12345R"), pecaBoa),
         ">DMS1103E</CODE>|Situação da O.S. não permite alteração."},
        {"a salesman update that changes no row (no attendance 5555)",
         pedidoAtualizacao(ordemAtualizacao("5555X"), pecaBoa),
         ">DMS1103E</CODE>|Dados não foram encontrados ou não disponiveis"},
        {"no requisition on the attendance", pedidoAtualizacao(ordemAtualizacao("5555X", ""), pecaBoa),
         ">DMS9000W</CODE>|Não há solicitacao cadastrada na O.S."},
        {"one item of three not found",
         pedidoAtualizacao(ordem, pecaBoa + itemPeca("0000", "1", {}, oiid("2")) + servicoBom),
         "<ORDER_ITEM OIID=\"1\"><ORDER_ITEM_ID>|<ORDER_ITEM OIID=\"3\"><ORDER_ITEM_ID>1</ORDER_ITEM_ID>|"
         "</RESULT><EXCEPTION>  <ERROR IDREFS=\"71\" LEVEL=\"Information\">    <CODE>DMS1002I</CODE>    "
         "<TEXT LANG=\"pt\">Item não encontrado</TEXT><TOPIC REF=\"OIID\">2</TOPIC>  </ERROR></EXCEPTION>"},
        {"one price that is not a number",
         pedidoAtualizacao(ordem,
                           pecaBoa + itemPeca("4712", "1", precoItem("12,5x"), oiid("a&b")) + servicoBom),
         "<ORDER_ITEM OIID=\"3\">|<TOPIC REF=\"OIID\">a&amp;b</TOPIC>"},
        {"the oil map does not know the part either",
         pedidoAtualizacao(ordem, itemPeca("OLEO-X", "1", {}, oiid("9"))), "<TOPIC REF=\"OIID\">9</TOPIC>"},
        {"order number 12345i", pedidoAtualizacao(ordemAtualizacao("12345i"), pecaBoa),
         ">DMS1001E</CODE>|Número da O.S. inválido: &quot;12345i&quot;"},
        {"an empty order number", pedidoAtualizacao(ordemAtualizacao(""), pecaBoa), ">DMS1001E</CODE>"},
        {"the parts writer's last statement fails", pedidoAtualizacao(ordem, pecaBoa + servicoBom),
         "<TOPIC REF=\"OIID\">1</TOPIC>", "OFI_PECA_SOLICITADA"},
        {"the counter line fails", pedidoAtualizacao(ordemAtualizacao("777B"), pecaBoa),
         "<TOPIC REF=\"OIID\">1</TOPIC>", "PEC_PECA_BALCAO"},
        {"the labour writer's last statement fails", pedidoAtualizacao(ordem, pecaBoa + novoServico),
         "<ORDER_ITEM OIID=\"1\">|<TOPIC REF=\"OIID\">3</TOPIC>", "OFI_SERVICO_OS"},
        {"a requisition's counter that cannot be raised (the attendance without service order)",
         pedidoAtualizacao(ordemAtualizacao("1234X", ""), pecaBoa), "<TOPIC REF=\"OIID\">1</TOPIC>",
         "OFI_SOLICITACAO", "update"},
        {"the order's labour counter that cannot be raised", pedidoAtualizacao(ordem, servicoBom),
         "<TOPIC REF=\"OIID\">3</TOPIC>", "OFI_ORDEM_SERVICO", "update"},
        {"a new system requisition that cannot be written", pedidoAtualizacao(ordem, pecaBoa),
         "<TOPIC REF=\"OIID\">1</TOPIC>", "OFI_SOLICITACAO"},
        {"a labour without any price (letter B)", pedidoAtualizacao(ordemAtualizacao("777B"), novoServico),
         "<TOPIC REF=\"OIID\">3</TOPIC>"},
        {"a part and a packet in one item whose part fails",
         pedidoAtualizacao(
             ordem, QString(itemPeca("0000", "1", "            <PACKET_ID>K</PACKET_ID>\r\n", oiid("7")))),
         "<TOPIC REF=\"OIID\">7</TOPIC>"},
    };
    // Taken once before the loop: as no case may leave a change, it is also the state each case
    // starts from.
    const QString antes = fotografia(conexao);
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (caso.tabelaFalha) falhaInsercao(conexao, caso.tabelaFalha, caso.evento);
        const QString answer = posta(caso.pedido);
        // Dropped before the checks, so the next case can create the same names again and the
        // snapshot is compared without the trigger in place.
        if (caso.tabelaFalha) retiraFalha(conexao);
        // An empty text is contained in any answer, so the case of an empty answer needs a check
        // of its own.
        if (!*caso.trechos)
            EXPECT_TRUE(answer.isEmpty()) << answer.toStdString();
        else
            for (const QString &trecho : QString::fromUtf8(caso.trechos).split('|'))
                EXPECT_TRUE(answer.contains(trecho)) << trecho.toStdString() << "\n" << answer.toStdString();
        EXPECT_EQ(fotografia(conexao).toStdString(), antes.toStdString());
    }
}

// A commit that the database refuses (here a commit trigger, once the parts were written) ends the update's
// transaction: the DMS stays as it was and the request's call row, written afterwards, is kept.
TEST_F(AtualizacaoNaBase, ARefusedCommitLeavesNoTransactionForTheCallRow) {
    conexao.execute("create exception E_COMMIT_RECUSADO 'commit recusado'");
    // Marks the transaction that inserted a part. A USER_TRANSACTION variable ends with its
    // transaction, so later ones start without the mark.
    conexao.execute("create trigger T_MARCA_PECA for OFI_PECA_SOLICITADA after insert as begin "
                    "rdb$set_context('USER_TRANSACTION', 'RECUSA_COMMIT', 'S'); end");
    // Refuses the commit of a marked transaction only, so the test's own statements and the call
    // row can still be committed.
    conexao.execute("create trigger T_RECUSA_COMMIT on transaction commit as begin "
                    "if (rdb$get_context('USER_TRANSACTION', 'RECUSA_COMMIT') = 'S') then "
                    "exception E_COMMIT_RECUSADO; end");
    const QString antes = fotografia(conexao);
    const QString answer =
        posta(pedidoAtualizacao(ordemAtualizacao("12345"), itemPeca("4711", "1", precoItem("5"), oiid("1"))));
    EXPECT_TRUE(answer.contains("commit recusado")) << answer.toStdString();
    EXPECT_EQ(fotografia(conexao).toStdString(), antes.toStdString());
    // If the update's transaction were still open, the call row would share its mark and be
    // refused with it.
    EXPECT_EQ(q("select count(*) from QXS_LOG where ID_REGISTRO = 'UpdateOrder'").toStdString(), "1");
}

}  // namespace
}  // namespace qxs::collector
