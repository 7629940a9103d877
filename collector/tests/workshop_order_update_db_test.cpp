// UpdateOrder on the embedded database, through the web module in the test's process: the items written
// into the DMS in one transaction, the answer item by item, and every failure leaving the DMS as it was.
#include <gtest/gtest.h>

#include <memory>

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
    QStringList texto;
    for (const auto &row : c.query(sql).rows) {
        QStringList valores;
        for (const db::Value &v : row) valores << v.toString();
        texto << valores.join('|');
    }
    return texto.join('\n');
}

class AtualizacaoNaBase : public ColetorNaBase {
protected:
    void SetUp() override {
        ColetorNaBase::SetUp();
        semeiaOficina(conexao);
        semeiaAtualizacao(conexao);
    }

    QString posta(const QString &body) { return postaTexto("/WorkshopOrder", body); }
    QString q(const QString &sql) { return linhas(conexao, sql); }

    rtl::ScopedClock relogio{[] { return rtl::encodeDate(2024, 5, 7) + 0.5; }};
};

TEST_F(AtualizacaoNaBase, WritesPartsAndLabourAndAnswersEveryItem) {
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
    EXPECT_EQ(q("select PROXIMO_NUMERO from GER_NUMERADOR").toStdString(), "101");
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

}  // namespace
}  // namespace qxs::collector
