// NewClaim on the embedded database, through the web module in the test's process: the claim number and
// damage marks written onto the order's rows in one transaction, the mirrored answer, and the refusals that
// write nothing.
#include <gtest/gtest.h>

#include "collector/web_module.h"
#include "collector_db_fixture.h"
#include "collector_testing/collector_database.h"
#include "collector_testing/workshop_order_updates.h"

namespace qxs::collector {
namespace {

using namespace qxs::collector::testing;

class ClaimNaBase : public ColetorNaBase {
protected:
    void SetUp() override {
        ColetorNaBase::SetUp();
        semeiaOficina(conexao);
        semeiaAtualizacao(conexao);
        semeiaClaim(conexao);
    }

    QString posta(const QString &body) { return postaTexto("/ClaimProcessing", body); }

    QString linhas(const QString &sql) {
        QStringList texto;
        for (const auto &row : conexao.query(sql).rows) {
            QStringList valores;
            for (const db::Value &v : row) valores << v.toString();
            texto << valores.join('|');
        }
        return texto.join('\n');
    }

    // NRO_LANCAMENTO, CLAIM_NO_QXS, DAMAGE_CAUSING_QXS and QUANTIDADE of the order's labour lines; the same
    // of its part lines; the requested labour of requisition 4; the order's claim and warranty states.
    QString estado() {
        return linhas(
            "select 'OL', NRO_LANCAMENTO, CLAIM_NO_QXS, DAMAGE_CAUSING_QXS, QUANTIDADE from OFI_SERVICO_OS "
            "union all select 'PE', NRO_LANCAMENTO, CLAIM_NO_QXS, DAMAGE_CAUSING_QXS, QUANTIDADE "
            "from OFI_PECA_OS union all select 'SO', NRO_LANCAMENTO, 0, '', QUANTIDADE "
            "from OFI_SERVICO_SOLICITADO where NRO_SOLICITACAO = 4 union all select 'OS', NRO_OS, "
            "CLAIM_NO_QXS, WARRANTY_STATUS, WARRANTY_STATUS_REVISAO from OFI_ORDEM_SERVICO "
            "where NRO_OS = 12345");
    }
};

const QStringList kParams = {"DEALER", "12345", "ORDER_NO", "12345", "CLAIM_NO", "123"};

TEST_F(ClaimNaBase, WritesTheClaimAndAnswersTheMirroredRequest) {
    const QString pedido =
        pedidoClaim(kParams, itemClaim("1", "X", pecaClaim("4711")) +
                                 itemClaim("503", "Y", servicoClaim("01", "23", "45", "6", "150")));
    const QString answer = posta(pedido);
    QString esperado = QString(pedido)
                           .replace("<COMMAND>", "<RESULT>")
                           .replace("</COMMAND>", "</RESULT>")
                           .replace("REQUEST", "RESPONSE");
    esperado.replace(esperado.indexOf("<HEADER>"),
                     esperado.indexOf("</HEADER>") + 9 - esperado.indexOf("<HEADER>"),
                     "<HEADER><FROM>DN12345</FROM><TO>Automaker</TO><CPA_ID>cpa-1</CPA_ID>"
                     "<CONVERSATION_ID>conv-claim</CONVERSATION_ID><REF_TO_MESSAGE_ID>m-9</REF_TO_MESSAGE_ID>"
                     "</HEADER>");
    esperado.replace("encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\"");
    EXPECT_EQ(answer.toStdString(), esperado.toStdString());
    // Claim "123" is 12; item 503 touches only order labour line 3 (revision) and its requested line; the
    // part's rows (item 2001) get the claim and the mark; revision has nothing left, warranty has.
    EXPECT_EQ(estado().toStdString(),
              "OL|1|||9.000\nOL|2|||9.000\nOL|3|12|Y|1.500\n"
              "PE|10|12|X|1.000\nPE|11|||1.000\n"
              "SO|1|0||1.500\n"
              "OS|12345|12||R");
}

TEST_F(ClaimNaBase, NothingLeftUnclaimedClosesTheWarranty) {
    posta(pedidoClaim({"DEALER", "12345", "ORDER_NO", "12345", "CLAIM_NO", "7"},
                      itemClaim("1", "A", pecaClaim("4711")) + itemClaim("2", "B", pecaClaim("4712")) +
                          itemClaim("x", "C", servicoClaim("01", "23", "45", "6", "1")) +
                          itemClaim("2", "D", servicoClaim("09", "99", "99", "9", "abc"))));
    // TIMEUNITS "1" is 1; "abc" is 0; every line of the labour codes, not narrowed.
    EXPECT_EQ(estado().toStdString(),
              "OL|1|7|C|9.000\nOL|2|7|D|9.000\nOL|3|7|C|1.000\n"
              "PE|10|7|A|1.000\nPE|11|7|B|1.000\n"
              "SO|1|0||1.000\n"
              "OS|12345|7|R|R");
}

TEST_F(ClaimNaBase, AWarrantyPartRowLeftUnclaimedKeepsTheWarrantyOpen) {
    conexao.execute("update OFI_SERVICO_OS set TIPO_SERVICO = 'REV'");
    posta(pedidoClaim(kParams, itemClaim("1", "A", pecaClaim("4711")) +
                                   itemClaim("1", "C", servicoClaim("01", "23", "45", "6", "100")) +
                                   itemClaim("1", "D", servicoClaim("09", "99", "99", "9", "100"))));
    EXPECT_EQ(
        linhas("select WARRANTY_STATUS, WARRANTY_STATUS_REVISAO from OFI_ORDEM_SERVICO where NRO_OS = 12345")
            .toStdString(),
        "|R");
}

TEST_F(ClaimNaBase, TheOrderIsFoundByConversationOrByDealerAndNumber) {
    // Another conversation: the dealer and order number find it, its call row existing.
    posta(pedidoClaim(kParams, itemClaim("1", "A", pecaClaim("4711"))).replace("conv-claim", "conv-outra"));
    EXPECT_EQ(linhas("select CLAIM_NO_QXS from OFI_ORDEM_SERVICO where NRO_OS = 12345").toStdString(), "12");
    // A conversation id longer than any the log holds finds nothing; the dealer and number still do.
    posta(pedidoClaim({"DEALER", "12345", "ORDER_NO", "12345", "CLAIM_NO", "56"}, itemClaim("1", "A", pecaClaim("4711")))
              .replace("conv-claim", QString(40000, u'c')));
    EXPECT_EQ(linhas("select CLAIM_NO_QXS from OFI_ORDEM_SERVICO where NRO_OS = 12345").toStdString(), "56");
    // The conversation finds it whatever the parameters say.
    posta(pedidoClaim({"DEALER", "00000", "ORDER_NO", "1", "CLAIM_NO", "34"},
                      itemClaim("1", "A", pecaClaim("4711"))));
    EXPECT_EQ(linhas("select CLAIM_NO_QXS from OFI_ORDEM_SERVICO where NRO_OS = 12345").toStdString(), "34");
}

TEST_F(ClaimNaBase, RefusalsWriteNothingAndAFailingStatementAnswersDms1001e) {
    const QString item = itemClaim("1", "A", pecaClaim("4711"));
    const struct {
        const char *nome;
        QString pedido;
        bool espelhada;
        const char *gatilho = nullptr;  // a trigger body that makes the updates of OFI_SERVICO_OS fail
    } casos[] = {
        {"no order of the conversation nor of the dealer and number",
         pedidoClaim({"DEALER", "12345", "ORDER_NO", "777", "CLAIM_NO", "5"}, item)
             .replace("conv-claim", "c2"),
         true},
        {"an order without a call row",
         pedidoClaim({"DEALER", "12345", "ORDER_NO", "778x", "CLAIM_NO", "5"}, item)
             .replace("conv-claim", "c2"),
         true},
        {"claim number 1a", pedidoClaim({"DEALER", "12345", "ORDER_NO", "12345", "CLAIM_NO", "1a"}, item),
         true},
        {"no claim number", pedidoClaim({"DEALER", "12345", "ORDER_NO", "12345"}, item), true},
        {"a failing statement after others ran",
         pedidoClaim(kParams, item + itemClaim("1", "C", servicoClaim("01", "23", "45", "6", "100"))), false,
         "OFI_SERVICO_OS"},
    };
    const QString antes = fotografia(conexao);
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (caso.gatilho) {
            conexao.execute("create exception E_FALHA_TESTE 'falha de teste'");
            conexao.execute(QStringLiteral("create trigger T_FALHA_TESTE for %1 before update as begin "
                                           "exception E_FALHA_TESTE; end")
                                .arg(caso.gatilho));
        }
        const QString answer = posta(caso.pedido);
        if (caso.gatilho) {
            conexao.execute("drop trigger T_FALHA_TESTE");
            conexao.execute("drop exception E_FALHA_TESTE");
        }
        if (caso.espelhada) {
            EXPECT_TRUE(answer.contains("<RESPONSE NAME=\"NewClaim\"")) << answer.toStdString();
            EXPECT_TRUE(answer.contains("<REF_TO_MESSAGE_ID>m-9</REF_TO_MESSAGE_ID>"))
                << answer.toStdString();
        } else {
            EXPECT_TRUE(answer.contains(">DMS1001E</CODE>")) << answer.toStdString();
            EXPECT_TRUE(answer.contains("Serviço não acessível-")) << answer.toStdString();
            EXPECT_TRUE(answer.contains("falha de teste")) << answer.toStdString();
        }
        EXPECT_EQ(fotografia(conexao).toStdString(), antes.toStdString());
    }
}

TEST_F(ClaimNaBase, TheStandAloneBuildTakesTheCourtesyTimeOffWarrantyLabour) {
    conexao.execute("update OFI_ORDEM_SERVICO set CORTESIA_QXS = 'S' where NRO_OS = 12345");
    conexao.execute("update OFI_SOLICITACAO set TIPO_SERVICO_OS = 'G' where NRO_SOLICITACAO = 4");
    const ModuleProfile colektrix = ModuleProfile::standalone(pasta.path());
    escreveIni(colektrix.iniPath(), "FIREBIRD", base.path());
    WebModule modulo(colektrix);
    const QString pedido =
        pedidoClaim(kParams, itemClaim("1", "C", servicoClaim("01", "23", "45", "6", "150")));
    EXPECT_EQ(modulo.handle({"POST", "/ClaimProcessing", "127.0.0.1", pedido.toUtf8()}).status, 200);
    // Requisition 4 is now of warranty: its requested line and the warranty order lines of S1 take 1.50 −
    // 0.07; the revision line 3 takes 1.50; both order lines of S1 get the claim.
    EXPECT_EQ(estado().toStdString(),
              "OL|1|12|C|1.430\nOL|2|||9.000\nOL|3|12|C|1.500\n"
              "PE|10|||1.000\nPE|11|||1.000\n"
              "SO|1|0||1.430\n"
              "OS|12345|12||R");
}

}  // namespace
}  // namespace qxs::collector
