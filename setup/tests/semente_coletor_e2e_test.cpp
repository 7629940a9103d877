// The seed's collector operations of kind "C" answered by the real Colektra behind Apache from DMS rows of
// the test: the seed's QXS_CONFIG_OUVEX rows, read from the seed itself, on a database that the collector's
// processes and the test reach through a private Firebird server.
#include <gtest/gtest.h>

#include <QFile>
#include <memory>

#include "collector_testing/colektra_servido.h"
#include "collector_testing/collector_requests.h"
#include "setup/dms_ensaio.h"

namespace qxs::setup {
namespace {

using namespace qxs::collector::testing;

// Runs while the program loads, ahead of main, so the process is already prepared when gtest
// builds the first fixture and starts Apache.
[[gnu::constructor]] void comoUsuarioDoTeste() {
    prepareProcessForApache();
}

// gtest builds a new fixture for each test, so each starts its own Apache and fills in its own DMS
// rows. The rows hang together through contact 555 of company 1, branch 3, and the tests depend on
// which links are present and which are absent.
class SementeColetor : public ::testing::Test {
protected:
    void SetUp() override {
        conexao = coletor.base.connect();
        QFile semente(QStringLiteral(QXS_SEED));
        ASSERT_TRUE(semente.open(QIODevice::ReadOnly));
        const QByteArray bytes = semente.readAll();
        // The return value counts the rows written: 14, one for each QXS_CONFIG_OUVEX insert of
        // the seed. A second run over the same bytes must find them present and add none.
        ASSERT_EQ(GravaServicosColetor(conexao, bytes), 14);
        ASSERT_EQ(GravaServicosColetor(conexao, bytes), 0);  // once
        // Dealer number 12345 stands for company 1, branch 3; the DMS rows below that the default
        // dealer may see carry that pair.
        conexao.execute("insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA) values ('12345', 1, 3)");
        // Two other dealers: another branch of the same company, and another company.
        conexao.execute("insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA) values ('12346', 1, 4)");
        conexao.execute("insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA) values ('54321', 2, 1)");
        // This insert names no company or branch, so only the contact row that follows ties
        // customer 77 to the dealer's branch.
        conexao.execute("insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, LOGRADOURO_ENTREGA, CEP_ENTREGA, "
                        "MUNICIPIO_ENTREGA, DDD_TELEFONE, TELEFONE) values (77, 'Ana Souza', 'F', 'Rua A, 10', "
                        "'01000-000', 'São Paulo', '11', '23456789')");
        conexao.execute("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 3, 555, 77)");
        // The chassis is entered here and not on the order: the VIN expected for order 100 has to
        // be reached through contact 555.
        conexao.execute("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CHASSI, MODELO) values (1, 3, 555, "
                        "'9BWZZZ377VT004251', 'GOL')");
        conexao.execute("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SITUACAO_OS, KILOMETRAGEM) "
                        "values (1, 3, 100, 555, 2, 15300)");
        // Contact 556 has neither a CAC_CONTATO nor an OFI_ATENDIMENTO row, yet ListOrder must
        // still show order 101. A query that required those rows would lose it.
        conexao.execute("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SITUACAO_OS) values (1, 3, "
                        "101, 556, 1)");
        // No dealer of the test maps to company 9, branch 9, so order 900 showing up in an answer
        // means the company and branch filter failed.
        conexao.execute("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SITUACAO_OS) values (9, 9, "
                        "900, 1, 1)");
        // The company holds 30 pieces, a figure chosen to differ from the branch's own stock, so
        // an answer taken from the wrong table is noticed.
        conexao.execute("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM, "
                        "PRECO_PUBLICO_ATUAL, QTD_CONTABIL, QTD_ALOCADA) values (1, '1001', 'P1', 'Filtro de óleo', "
                        "12.5, 30, 0)");
        // Available stock at the branch is 7 - 2 = 5, the value the stock case expects.
        conexao.execute("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, QTD_ALOCADA) "
                        "values (1, 3, '1001', 7, 2)");
        QString erro;
        // If an assertion in SetUp fails, gtest skips the test body but still calls TearDown.
        ASSERT_TRUE(coletor.inicia(QStringLiteral(QXS_COLEKTRA_DIR), QStringLiteral(QXS_DEPLOY_SNIPPET), &erro))
            << erro.toStdString();
    }
    void TearDown() override {
        // Apache is stopped before its log is read, so that what it writes up to its end is
        // checked too. A failure in the log fails the test even when the answers were right.
        coletor.apache.stop();
        const QString log = coletor.apache.errorLog();
        EXPECT_EQ(falhasNoLog(log), QStringList()) << log.toStdString();
    }
    // A request of the dealer; an empty dealer: a request without the DEALER parameter.
    QString posta(const QString &servico, const QString &metodo, const QString &params,
                  const QString &dealer = QStringLiteral("12345")) {
        QString pedido = pedidoXml(servico, metodo, "41", dealer, params);
        // The text must match the generated line exactly, indentation and CR LF included;
        // otherwise nothing is removed and the request goes out with an empty DEALER instead of
        // none.
        if (dealer.isEmpty()) pedido.remove(QStringLiteral("      <PARAM NAME=\"DEALER\" VALUE=\"\"/>\r\n"));
        const HttpAnswer r = httpRequest(coletor.porta, "POST", "/QorvDms/Colektra.dll/" + servico.toUtf8(),
                                         pedido.toUtf8());
        EXPECT_EQ(r.status, 200) << coletor.apache.errorLog().toStdString();
        // The body is decoded as one byte per character, which the accented text in the expected
        // fragments relies on, although the request is sent as UTF-8.
        return QString::fromLatin1(r.body);
    }

    ColektraServido coletor;
    // Declared after coletor, so it is destroyed first and the connection is closed before the
    // database it came from goes away.
    db::Connection conexao;
};

TEST_F(SementeColetor, EachKindCOperationAnswersFromTheDmsTables) {
    struct Caso {
        const char *servico, *metodo;
        QString params;
        QStringList esperado;
    };
    const auto param = [](const char *nome, const char *valor) {
        return QStringLiteral("      <PARAM NAME=\"%1\" VALUE=\"%2\"/>\r\n").arg(nome, valor);
    };
    // Fragments are compared, not whole answers. The stock and price ones stop before the closing
    // tag, so decimals may follow: a price of 12.5 matches whatever its decimal separator.
    const Caso casos[] = {
        {"BusinessPartnerData", "GetEntry", param("CUSTOMER_NO", "77"),
         {"<RESPONSE NAME=\"GetEntry\" ID=\"41\">", "<BUSINESSPARTNER NO=\"77\" TYPE=\"F\">", "<NAME>Ana Souza</NAME>",
          "STREET=\"Rua A, 10\"", "CITY=\"São Paulo\"", "<PHONE AREA=\"11\">23456789</PHONE>"}},
        {"CustomerVehicleData", "GetEntry", param("VIN", "9BWZZZ377VT004251"),
         {"<VEHICLE VIN=\"9BWZZZ377VT004251\" MODEL=\"GOL\">", "<OWNER NO=\"77\">Ana Souza</OWNER>"}},
        {"ShopData", "GetStockInformation", param("SPAREPART_NO", "P1"),
         {"<SPAREPART NO=\"P1\">", "<DESCRIPTION>Filtro de óleo</DESCRIPTION>", "<AVAILABLE>5", "<PRICE>12"}},
        {"WorkshopOrder", "GetOrder", param("ORDER_NO", "100"),
         {"<ORDER NO=\"100\" CONTACT=\"555\" STATUS=\"2\">", "<VIN>9BWZZZ377VT004251</VIN>", "<MILEAGE>15300</MILEAGE>"}},
        {"WorkshopOrder", "ListOrder", QString(),
         {"<ORDER NO=\"100\" CONTACT=\"555\" STATUS=\"2\"", "<ORDER NO=\"101\" CONTACT=\"556\" STATUS=\"1\""}},
    };
    for (const Caso &c : casos) {
        const QString resposta = posta(c.servico, c.metodo, c.params);
        for (const QString &trecho : c.esperado)
            EXPECT_TRUE(resposta.contains(trecho)) << c.servico << "." << c.metodo << ": " << trecho.toStdString()
                                                   << "\n" << resposta.toStdString();
        EXPECT_FALSE(resposta.contains("NO=\"900\"")) << resposta.toStdString();
        // Another company's dealer, a dealer without a ZKB_PARAMETRO row and a request without a dealer get
        // the answer of no data and nothing of the rows.
        for (const QString &outro : {QStringLiteral("54321"), QStringLiteral("77777"), QString()}) {
            const QString nada = posta(c.servico, c.metodo, c.params, outro);
            const QString caso = QStringLiteral("%1.%2 for dealer [%3]").arg(c.servico, c.metodo, outro);
            EXPECT_TRUE(nada.contains(QLatin1String(c.metodo) == QLatin1String("GetStockInformation") ? "DMS1114W"
                                                                                                      : "DMS1111I"))
                << caso.toStdString() << "\n" << nada.toStdString();
            // The RESPONSE fragment is left out because it names only the operation and the
            // request's ID, not data from a row.
            for (const QString &trecho : c.esperado)
                if (!trecho.startsWith(QLatin1String("<RESPONSE")))
                    EXPECT_FALSE(nada.contains(trecho)) << caso.toStdString() << ": " << trecho.toStdString() << "\n"
                                                        << nada.toStdString();
        }
    }
}

// Another branch of the dealer's company: not its customer, not its orders, not its stock.
TEST_F(SementeColetor, AnotherBranchOfTheCompanyGetsNothingOfTheDealersBranch) {
    const auto param = [](const char *nome, const char *valor) {
        return QStringLiteral("      <PARAM NAME=\"%1\" VALUE=\"%2\"/>\r\n").arg(nome, valor);
    };
    EXPECT_TRUE(posta("BusinessPartnerData", "GetEntry", param("CUSTOMER_NO", "77"), "12346").contains("DMS1111I"));
    EXPECT_TRUE(posta("WorkshopOrder", "ListOrder", QString(), "12346").contains("DMS1111I"));
    // Dealer 12346 shares company 1, so the item itself is found, but branch 4 has no
    // PEC_ITEM_REVENDA row: the answer is the part with 0 available, neither the company's 30 nor
    // the no-data code.
    const QString estoque = posta("ShopData", "GetStockInformation", param("SPAREPART_NO", "P1"), "12346");
    EXPECT_TRUE(estoque.contains("<AVAILABLE>0")) << estoque.toStdString();
}

}  // namespace
}  // namespace qxs::setup
