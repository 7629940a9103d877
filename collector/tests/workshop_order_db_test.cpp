// The workshop-order module on the embedded database: its shared look-ups and statement runners, and the
// order-event subscription through the web module in the test's process.
#include <gtest/gtest.h>

#include <QFile>

#include <functional>

#include "collector/collector_settings.h"
#include "collector/data_module.h"
#include "collector/web_module.h"
#include "collector/workshop_order_module.h"
#include "collector_db_fixture.h"
#include "collector_testing/collector_database.h"
#include "collector_testing/workshop_order_updates.h"
#include "collector_testing/workshop_orders.h"
#include "common/status_reply.h"
#include "schema/tables.h"
#include "schema_testing/test_database.h"
#include "testsupport/temp_dir.h"
#include "xml/xml.h"

namespace qxs::collector {
namespace {

using namespace qxs::collector::testing;

// Checks the workshop-order code against a seeded embedded database by two routes. posta sends an
// XML body to /WorkshopOrder and so passes through the dispatcher, while abreModulo opens a
// DataModule on which a test builds TdmQxCWOServicos and calls its methods directly. Both routes
// and the tests share one database: conexao seeds it in SetUp, changes settings or columns before
// a request and reads the rows left behind. The base SetUp has to run first, because semeiaOficina
// already needs that connection. Tests about writing compare a fotografia taken before the
// requests with one taken after.
class OficinaNaBase : public ColetorNaBase {
protected:
    void SetUp() override {
        ColetorNaBase::SetUp();
        semeiaOficina(conexao);
    }

    // The ini is read on each call, so a change to it must come before this call. The caller keeps
    // the pointer for as long as the TdmQxCWOServicos built on *modulo is in use.
    std::unique_ptr<DataModule> abreModulo() {
        auto modulo = std::make_unique<DataModule>(perfil(), leConfiguracao(perfil().iniPath()));
        modulo->AbrirConexao();
        return modulo;
    }

    QString posta(const QString &body) { return postaTexto("/WorkshopOrder", body); }
};

// A dealer number, when given, wins over company and branch: 12345 is asked with 9 and 9 and still
// gives -B, the suffix that an empty dealer gives for company 1 and branch 3. A dealer that is not
// found gives an empty suffix and does not fall back on the numbers, as 99999 with 1 and 3 shows.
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

// Each runner compares the start of the statement with its own verb before it runs it. The case of
// the letters does not matter, since UPDATE passes the guard and fails only on the unknown column,
// but a leading blank does: the first six characters are then a blank and updat.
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
        // Both outputs start with values that no run gives, so the table can tell an output left
        // alone from one set: linhas stays -7 when the statement is refused or fails, while codigo
        // is overwritten each time, with an empty text when the database rejects the statement.
        qint64 linhas = -7;
        QString codigo = "stale";
        const db::Params params =
            QString(caso.sql).contains(":DN") ? db::Params().set("DN", "12345") : db::Params();
        servicos.ExecutaComandoUpdate(caso.sql, params, linhas, codigo);
        EXPECT_EQ(codigo, QString(caso.codigo) == "9000" ? status9000 : QString(caso.codigo));
        EXPECT_EQ(linhas, caso.linhas);
        // The cases share the database and run in order: the first sets X, and the later ones must
        // leave it there.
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
    // No value means success; a failure comes back as the message, which has to name the column
    // that does not exist.
    const std::optional<QString> erro = servicos.ExecutaComandoWO("update ZKB_PARAMETRO set NADA = 'u'");
    ASSERT_TRUE(erro);
    EXPECT_TRUE(erro->contains("NADA")) << erro->toStdString();
}

TEST_F(OficinaNaBase, SubscriptionSetsTheChosenColumnForTheDealer) {
    const std::vector<CasoAssinatura> casos = casosAssinatura();
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each request runs on cleared subscription columns, so colunasAssinatura shows what this
        // one request set and nothing of the case before.
        limpaAssinaturas(conexao);
        EXPECT_EQ(posta(pedidoAssinatura("7", caso.params)).toStdString(),
                  respostaAssinatura("7").toStdString());
        EXPECT_EQ(colunasAssinatura(conexao).toStdString(), caso.depois);
    }
    // The ID goes into the answer escaped.
    const QString answer = posta(pedidoAssinatura("a&amp;b&lt;c", {"DEALER", "12345"}));
    // The entities in the request stand for a&b<c. The answer has to write them as entities again,
    // or it would no longer parse.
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
    // The topic is called SUBSCRIBER but carries the request's SUBJECT, not the subscriber Pramel,
    // with its & escaped.
    EXPECT_TRUE(answer.contains("<TOPIC NAME=\"SUBSCRIBER\">orders &amp; more</TOPIC>"))
        << answer.toStdString();
    EXPECT_FALSE(answer.contains(
        "<RESPONSE NAME=\"Subscription\" DTD=\"WorkshopOrder\" VERSION=\"1.0.0.0\" ID=\"8\"></RESPONSE>"));
    EXPECT_TRUE(xml::isWellFormed(answer)) << answer.toStdString();
}

// The worked example of a calculation, answered whole: a part at 12.50 in the catalogue, 2 of it, and 11.00
// with a discount of 1.00 on the order.
TEST_F(OficinaNaBase, CalculatePricesTheOrderAndAnswersItWhole) {
    const QString answer = posta(pedidoCalculoExemplo());
    EXPECT_EQ(answer.toStdString(), respostaCalculoExemplo().toStdString());
    EXPECT_TRUE(xml::isWellFormed(answer));
}

TEST_F(OficinaNaBase, CalculateEdgeCases) {
    for (const CasoCalculo &caso : casosCalculo()) {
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
    // The & in the version shows that the configured text is escaped when it goes into the
    // RESPONSE.
    conexao.execute("update QXS_CONFIG_OUVEX set VERSAO = '2.5&' where NOME_METODO = 'Calculate'");
    // Branch 3 of company 1 now uses price table 7, and that table prices only item 2002. Part
    // 4712 is that item and costs 33.33; part 4713 has no row in the table and keeps 8.40.
    conexao.execute("insert into PEC_PARAMETRO (EMPRESA, REVENDA, PRECO_PUBLICO_ATUAL) values (1, 3, 7)");
    conexao.execute(
        "insert into PEC_TABELA_PRECO_ITEM (EMPRESA, TABELA, ITEM_ESTOQUE, PRECO) values (1, 7, '2002', "
        "33.33)");
    const QString answer =
        posta(pedidoCalculo(kAtributoDealer, ordem("55555"),
                            itemPeca("4712", "1", kElementoPreco) + itemPeca("4713", "1", kElementoPreco)));
    EXPECT_TRUE(answer.contains("<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.1\">")) << answer.toStdString();
    EXPECT_TRUE(answer.contains("VERSION=\"2.5&amp;\" ID=\"61\"")) << answer.toStdString();
    EXPECT_TRUE(answer.contains(precoPeca("33.33"))) << answer.toStdString();
    EXPECT_TRUE(answer.contains(precoPeca("8.40")))
        << answer.toStdString();  // no price in the table: its own price

    conexao.execute("delete from QXS_CONFIG_OUVEX where NOME_METODO = 'Calculate'");
    // Without the method's row the dispatcher answers DMS1001E; the module itself answers an empty version.
    auto modulo = abreModulo();
    TdmQxCWOServicos servicos(*modulo);
    const QString direto = servicos.Calculate("61", pedidoCalculo(kAtributoDealer, ordem("55555"), ""));
    EXPECT_TRUE(direto.contains("<RESPONSE NAME=\"Calculate\" DTD=\"WorkshopOrder\" VERSION=\"\" ID=\"61\">"))
        << direto.toStdString();
}

TEST_F(OficinaNaBase, APacketsOnlyRequestSkipsTheCatalogue) {
    // MONITOR=S makes the collector write its SQL to the trace file read below, so it has to be
    // set before the request.
    ini("MONITOR=S\r\n");
    const QString answer = posta(pedidoCalculo(kAtributoDealer, ordem("12345"), itemPacote("K1")));
    EXPECT_TRUE(answer.contains("<PACKET_ID>K1</PACKET_ID>        " + precoServico("0.00")))
        << answer.toStdString();
    QFile trace(pasta.file(kArquivoTraceSql));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QString sql = QString::fromUtf8(trace.readAll());
    // This statement must be in the trace: it shows that tracing worked, without which the two
    // absences below would prove nothing.
    EXPECT_TRUE(sql.contains("from OFI_PECA_SOLICITADA S")) << sql.toStdString();
    EXPECT_FALSE(sql.contains("from PEC_ITEM_ESTOQUE where")) << sql.toStdString();
    EXPECT_FALSE(sql.contains("from OFI_SERVICO where")) << sql.toStdString();
}

// The order number is read as digits, so a sign is refused as well as letters or an empty text.
// The refused text is quoted in the error, with its quotation marks escaped.
TEST_F(OficinaNaBase, BadCalculationRequestsAnswerDms1001e) {
    const struct {
        const char *nome;
        QString pedido;
        const char *texto;  // in the error's text
    } casos[] = {
        {"ORDER_NO without digits", pedidoCalculo(kAtributoDealer, ordem("ABC"), itemPeca("4711", "1")),
         "N\xC3\xBAmero da O.S. inv\xC3\xA1lido: &quot;ABC&quot;"},
        {"empty ORDER_NO", pedidoCalculo(kAtributoDealer, ordem(""), itemPeca("4711", "1")),
         "N\xC3\xBAmero da O.S. inv\xC3\xA1lido: &quot;&quot;"},
        {"ORDER_NO with a sign", pedidoCalculo(kAtributoDealer, ordem("-12"), ""),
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
    // Cut off in the middle of DATA, the body cannot be parsed, and the direct call reports that
    // by throwing instead of answering.
    EXPECT_THROW(servicos.Calculate("3", "<MESSAGE><COMMAND><REQUEST NAME=\"Calculate\"><DATA>"),
                 std::exception);  // A COMMAND without REQUEST: the declaration alone, nothing looked up.
    EXPECT_EQ(
        servicos.Calculate("3", "<MESSAGE DTD=\"XMLMSG\" VERSION=\"1\"><COMMAND/></MESSAGE>").toStdString(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
}

TEST_F(OficinaNaBase, ACalculationWritesNothingButItsCallRow) {
    // The snapshot stays equal while linhasChamada grows by one, so it does not cover the call
    // rows; these are counted apart.
    const QString antes = fotografia(conexao);
    const int linhas = int(linhasChamada(conexao).rows.size());
    posta(pedidoCalculo(kAtributoDealer, ordem("12345"),
                        itemPeca("4711", "2", kElementoPreco) + itemServico("01", "23", "45", "6", "150") +
                            itemPacote("K1")));
    EXPECT_EQ(fotografia(conexao).toStdString(), antes.toStdString());
    EXPECT_EQ(int(linhasChamada(conexao).rows.size()), linhas + 1);
}

// A dealer longer than its column gets, in every method, the answer of a dealer that matches nothing, with no
// text of the database, and changes nothing.
TEST_F(OficinaNaBase, ADealerLongerThanItsColumnMatchesNothingInEveryMethod) {
    // The quotation marks belong to the searched text, so only attribute values change. The order
    // number 12345 in the UpdateOrder request is element text and stays, which keeps the dealer
    // the only difference.
    const auto comDealer = [](QString pedido, const QString &dealer) {
        return pedido.replace(QStringLiteral("\"12345\""), QLatin1Char('"') + dealer + QLatin1Char('"'));
    };
    const struct {
        const char *metodo;
        std::function<QString(const QString &)> pedido;
    } casos[] = {
        {"Subscription",
         [](const QString &d) {
             return pedidoAssinatura("7", {"DEALER", d, "SUBSCRIBER", "Pramel", "SUBJECT", "x"});
         }},
        {"Calculate", [&](const QString &d) { return comDealer(pedidoCalculoExemplo(), d); }},
        {"UpdateOrder",
         [&](const QString &d) {
             return comDealer(
                 pedidoAtualizacao(ordemAtualizacao("12345"), itemPeca("4711", "2", precoItem("12.5"))), d);
         }},
    };
    const QString antes = fotografia(conexao);
    for (const auto &caso : casos) {
        // 99999 has no parameter row, so its answer is what a dealer that matches nothing gets.
        const QString referencia = posta(caso.pedido(QStringLiteral("99999")));
        for (const int tamanho : {6, 100000}) {
            SCOPED_TRACE(std::string(caso.metodo) + " with a dealer of " + std::to_string(tamanho));
            const QString longo(tamanho, QChar(u'7'));
            const QString answer = posta(caso.pedido(longo));
            // An answer may repeat the dealer it was sent. Putting 99999 in its place leaves two
            // texts that must be equal, so a database message or a different code would show.
            EXPECT_EQ(QString(answer).replace(longo, QStringLiteral("99999")).toStdString(),
                      referencia.toStdString());
        }
    }
    EXPECT_EQ(fotografia(conexao).toStdString(), antes.toStdString());
}

}  // namespace
}  // namespace qxs::collector
