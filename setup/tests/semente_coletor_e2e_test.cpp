// The seed's collector operations of kind "C" answered by the real Colektra behind Apache from DMS rows of
// the test: the seed's QXS_CONFIG_OUVEX rows, read from the seed itself, on a database that the collector's
// processes and the test reach through a private Firebird server.
#include <gtest/gtest.h>

#include <QFile>
#include <memory>

#include "collector_testing/colektra_servido.h"
#include "collector_testing/collector_requests.h"
#include "config_script/script_leitor.h"

namespace qxs::setup {
namespace {

using namespace qxs::collector::testing;

[[gnu::constructor]] void comoUsuarioDoTeste() {
    prepareProcessForApache();
}

// The seed's QXS_CONFIG_OUVEX statements into the database, their values as the seed holds them.
int configuraDaSemente(db::Connection &c) {
    QFile f(QStringLiteral(QXS_SEED));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    config::LeitorScript leitor(f.readAll());
    int linhas = 0;
    while (const auto item = leitor.proximo()) {
        if (item->tipo != config::ItemScript::Tipo::Insercao) continue;
        const config::Insercao insercao = config::SeparaInsercao(item->texto);
        if (insercao.tabela != QLatin1String("QXS_CONFIG_OUVEX")) continue;
        QStringList marcas;
        db::Params valores;
        for (qsizetype i = 0; i < insercao.colunas.size(); ++i) {
            marcas << QStringLiteral("?");
            valores.add(insercao.valores[i].nulo() ? db::Value() : db::Value(insercao.valores[i].texto));
        }
        c.execute("insert into QXS_CONFIG_OUVEX (" + insercao.colunas.join(',') + ") values (" + marcas.join(',') + ")",
                  valores);
        ++linhas;
    }
    return linhas;
}

class SementeColetor : public ::testing::Test {
protected:
    void SetUp() override {
        conexao = coletor.base.connect();
        ASSERT_EQ(configuraDaSemente(conexao), 14);
        conexao.execute("insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA) values ('12345', 1, 3)");
        conexao.execute("insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, LOGRADOURO_ENTREGA, CEP_ENTREGA, "
                        "MUNICIPIO_ENTREGA, DDD_TELEFONE, TELEFONE) values (77, 'Ana Souza', 'F', 'Rua A, 10', "
                        "'01000-000', 'São Paulo', '11', '23456789')");
        conexao.execute("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 3, 555, 77)");
        conexao.execute("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CHASSI, MODELO) values (1, 3, 555, "
                        "'9BWZZZ377VT004251', 'GOL')");
        conexao.execute("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SITUACAO_OS, KILOMETRAGEM) "
                        "values (1, 3, 100, 555, 2, 15300)");
        conexao.execute("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SITUACAO_OS) values (1, 3, "
                        "101, 556, 1)");
        conexao.execute("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SITUACAO_OS) values (9, 9, "
                        "900, 1, 1)");
        conexao.execute("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM, "
                        "PRECO_PUBLICO_ATUAL, QTD_CONTABIL, QTD_ALOCADA) values (1, '1001', 'P1', 'Filtro de óleo', "
                        "12.5, 7, 2)");
        QString erro;
        ASSERT_TRUE(coletor.inicia(QStringLiteral(QXS_COLEKTRA_DIR), QStringLiteral(QXS_DEPLOY_SNIPPET), &erro))
            << erro.toStdString();
    }
    void TearDown() override {
        coletor.apache.stop();
        const QString log = coletor.apache.errorLog();
        EXPECT_EQ(falhasNoLog(log), QStringList()) << log.toStdString();
    }
    QString posta(const QString &servico, const QString &metodo, const QString &params) {
        const HttpAnswer r = httpRequest(coletor.porta, "POST", "/QorvDms/Colektra.dll/" + servico.toUtf8(),
                                         pedidoXml(servico, metodo, "41", "12345", params).toUtf8());
        EXPECT_EQ(r.status, 200) << coletor.apache.errorLog().toStdString();
        return QString::fromLatin1(r.body);
    }

    ColektraServido coletor;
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
    }
}

}  // namespace
}  // namespace qxs::setup
