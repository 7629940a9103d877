// The workshop-order module on the embedded database: its shared look-ups and statement runners, and the
// order-event subscription through the web module in the test's process.
#include <gtest/gtest.h>

#include "collector/collector_settings.h"
#include "collector/data_module.h"
#include "collector/web_module.h"
#include "collector/workshop_order_module.h"
#include "collector_testing/collector_database.h"
#include "collector_testing/workshop_orders.h"
#include "common/status_reply.h"
#include "schema_testing/test_database.h"
#include "testsupport/temp_dir.h"
#include "xml/xml.h"

namespace qxs::collector {
namespace {

using namespace qxs::collector::testing;

class OficinaNaBase : public ::testing::Test {
protected:
    schema::testing::TestDatabase base;
    qxs::testing::TempDir pasta;
    db::Connection conexao = base.connect();

    void SetUp() override {
        semeiaBase(conexao);
        semeiaOficina(conexao);
        escreveIni(perfil().iniPath(), "FIREBIRD", base.path());
    }

    ModuleProfile perfil() const {
        ModuleProfile p;
        p.folder = pasta.path();
        p.version = "1.0.0.4";
        return p;
    }

    std::unique_ptr<DataModule> abreModulo() {
        auto modulo = std::make_unique<DataModule>(perfil(), leConfiguracao(perfil().iniPath()));
        modulo->AbrirConexao();
        return modulo;
    }

    QString posta(const QString &body) {
        WebModule modulo(perfil());
        return QString::fromLatin1(
            modulo.handle({"POST", "/WorkshopOrder", "127.0.0.1", body.toUtf8()}).body);
    }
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

QString pedidoAssinatura(const QString &id, const QStringList &params) {
    QString linhas;
    for (int i = 0; i + 1 < params.size(); i += 2)
        linhas += QStringLiteral("      <PARAM NAME=\"%1\" VALUE=\"%2\"/>\r\n").arg(params[i], params[i + 1]);
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.0\">\r\n"
               "  <COMMAND>\r\n"
               "    <REQUEST NAME=\"Subscription\" DTD=\"WorkshopOrder\" VERSION=\"1.0.0.0\" ID=\"%1\">\r\n"
               "%2"
               "    </REQUEST>\r\n"
               "  </COMMAND>\r\n"
               "</MESSAGE>\r\n")
        .arg(id, linhas);
}

QString respostaAssinatura(const QString &id) {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.0\">  "
           "<RESULT>"
           "    <RESPONSE NAME=\"Subscription\" DTD=\"WorkshopOrder\" VERSION=\"1.0.0.0\" ID=\"" +
           id + "\"></RESPONSE>  </RESULT></MESSAGE>";
}

// "dealer:ORDERSERVICE,PRAMELBOX,ORDERSERVICEPARTS" per row, in dealer order.
QString colunasAssinatura(db::Connection &c) {
    QStringList linhas;
    for (const auto &row : c.query("select NUMERO_DN, ENVIAR_ORDERSERVICE, ENVIAR_PRAMELBOX, "
                                   "ENVIAR_ORDERSERVICEPARTS from ZKB_PARAMETRO order by NUMERO_DN")
                               .rows)
        linhas << row[0].toString() + ":" + row[1].toString() + "," + row[2].toString() + "," +
                      row[3].toString();
    return linhas.join(' ');
}

TEST_F(OficinaNaBase, SubscriptionSetsTheChosenColumnForTheDealer) {
    const struct {
        QStringList params;
        const char *depois;
        const char *nome;
    } casos[] = {
        {{"DEALER", "12345", "SUBSCRIBER", "Automaker.OrderServiceParts", "SUBJECT", "orders"},
         "12345:N,N,A 54321:N,N,N",
         "subject, no option, a subscriber ending in OrderServiceParts"},
        {{"DEALER", "12345", "SUBSCRIBER", "orderservice", "SUBJECT", "orders"},
         "12345:A,N,N 54321:N,N,N",
         "orderservice in lower case"},
        {{"DEALER", "12345", "SUBSCRIBER", "Pramel", "SUBJECT", "orders"},
         "12345:N,A,N 54321:N,N,N",
         "any other service"},
        {{"DEALER", "12345", "SUBSCRIBER", "OrderService", "SUBJECT", "orders", "OPTION", "cancel"},
         "12345:0,N,N 54321:N,N,N",
         "subject and option: any option cancels"},
        {{"DEALER", "12345", "SUBSCRIBER", "OrderService"},
         "12345:0,N,N 54321:N,N,N",
         "neither subject nor option"},
        {{"SUBSCRIBER", "OrderService", "SUBJECT", "orders"},
         "12345:A,N,N 54321:A,N,N",
         "no DEALER: every dealer's row"},
        {{"DEALER", "77777", "SUBSCRIBER", "OrderService", "SUBJECT", "orders"},
         "12345:N,N,N 54321:N,N,N",
         "a dealer without a row: nothing changes"},
        {{"DEALER", "1'--", "SUBSCRIBER", "OrderService", "SUBJECT", "orders"},
         "12345:N,N,N 54321:N,N,N",
         "a hostile dealer is only a value"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        conexao.execute(
            "update ZKB_PARAMETRO set ENVIAR_ORDERSERVICE = 'N', ENVIAR_PRAMELBOX = 'N', "
            "ENVIAR_ORDERSERVICEPARTS = 'N'");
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

}  // namespace
}  // namespace qxs::collector
