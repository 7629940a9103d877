// Whole requests over DMS rows through the test's query service: the main loop and its limit, no main row,
// nested groups with the enclosing row's values, and every way a nested query or the expansion can fail.
#include <QElapsedTimer>

#include "engine/message/soap_reply.h"
#include "engine/message/testing/request_driver.h"
#include "engine_fixture.h"
#include "xml/xml.h"

namespace {

using namespace qxs::engine;
using namespace qxs::engine::testing;
using qxs::db::Params;

// Stores a layout document and DMS rows over the fixture's own connection, sends a request through
// RespondePedido, and checks the answer XML, the error text and the statements that reached the
// query service. The document must be stored first, because the engine finds it by service and
// method name. The group PRINCIPAL runs the main query, and a group inside it runs its own query
// for the row being expanded. Group names drop out of element paths, so CLIENTE and CONTATO end up
// directly under RESULT. On an error the answer is empty and erro gives the cause.
const QString kCabecalho =
    "1|0|0[$]/MESSAGE;;;0;;;S\\\r\n"
    "2|1|0[$]/MESSAGE/RESULT;;;0;;;S\\\r\n"
    "3|2|0[$]/MESSAGE/RESULT/PRIMEIRO;<OU>NOME</OU>;;0;;;S\\\r\n"
    "4|2|1[$]/MESSAGE/RESULT/PRINCIPAL;;;1;CLIENTE|NOME;;N\\\r\n"
    "5|4|0[$]/MESSAGE/RESULT/PRINCIPAL/CLIENTE;<OU>NOME</OU>;ID=<OU>CLIENTE</OU>;0;;;S\\\r\n";
const QString kContatos =
    "6|4|1[$]/MESSAGE/RESULT/PRINCIPAL/CONTATOS;;;1;CONTATO;;N\\\r\n"
    "7|6|0[$]/MESSAGE/RESULT/PRINCIPAL/CONTATOS/CONTATO;<OU>CONTATO</OU>;;0;;;S\\\r\n";
const QString kPrincipal = "select CLIENTE, NOME from FAT_CLIENTE order by CLIENTE\\";
// The reference stands without quotes because the engine writes the value as a quoted literal.
// Joining by name makes a name with an apostrophe pass through the statement text.
const QString kSqlContatos =
    "select C.CONTATO from CAC_CONTATO C\\ join FAT_CLIENTE F on F.CLIENTE = C.CLIENTE\\"
    " where F.NOME = <#PRINCIPAL|S:NOME#> order by C.CONTATO\\";

// PRINCIPAL is written first, and the test without a main row relies on that when it takes
// comandos.first() as the main query. The texts go into CDATA as they are, so they must not hold
// "]]>".
QString documento(const QString &saida, const QString &contatos = kSqlContatos) {
    return "<?xml version=\"1.0\" "
           "encoding=\"UTF-8\"?><QorvTVConfig><INPUT><ELEMENT_INPUT><![CDATA[]]></ELEMENT_INPUT>"
           "<COMMAND_INPUT NAME=\"PRINCIPAL\"><![CDATA[" +
           kPrincipal + "]]></COMMAND_INPUT><COMMAND_INPUT NAME=\"CONTATOS\"><![CDATA[" + contatos +
           "]]></COMMAND_INPUT></INPUT><OUTPUT><XML_OUTPUT NAME=\"MASTER\"><![CDATA[" + saida +
           "]]></XML_OUTPUT></OUTPUT><SOURCE><MODULO "
           "NAME=\"F\"><![CDATA[]]></MODULO></SOURCE></QorvTVConfig>";
}

// NAME and DTD must match the method and service under which configura stores the document.
const QString kPedido =
    "<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.0\"><COMMAND><REQUEST NAME=\"GetClientes\" "
    "DTD=\"Clientes\" ID=\"1\" VERSION=\"1.0\"/></COMMAND></MESSAGE>";

class Expansion : public EngineTest {
protected:
    // Deletes the earlier document first, so a test can call this several times and the look-up
    // still finds one row.
    void configura(const QString &doc) {
        database.execute("delete from QXS_CONFIG_OUVEX");
        database.execute(
            "insert into QXS_CONFIG_OUVEX (NOME_SERVICO, NOME_METODO, VERSAO, TIPO_CONFIG, CONFIGURACAO) "
            "values ('Clientes', 'GetClientes', '1', 'C', ?)",
            Params{doc});
    }
    void cliente(int id, const QString &nome) {
        database.execute("insert into FAT_CLIENTE (CLIENTE, NOME) values (?, ?)", Params{id, nome});
    }
    void contato(int id, int cliente) {
        database.execute("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 1, ?, ?)",
                         Params{id, cliente});
    }
    // The children of RESULT as "NAME=text" items.
    static QStringList filhos(const QString &xml) {
        // EXPECT is used because gtest's ASSERT macros need a function that returns void. If
        // MESSAGE or RESULT is missing, pugixml gives null nodes without children and the list is
        // empty.
        pugi::xml_document doc;
        EXPECT_TRUE(qxs::xml::load(doc, xml)) << xml.toStdString();
        QStringList out;
        for (const pugi::xml_node &n : doc.child("MESSAGE").child("RESULT").children())
            out << QString::fromUtf8(n.name()) + u'=' + qxs::xml::textOf(pugi::xpath_node(n));
        return out;
    }
};

TEST_F(Expansion, TheMainLoopStopsAtOneHundredRows) {
    configura(documento(kCabecalho));
    // The inserts are committed before the request because the service gets the database's
    // parameters, not this connection.
    database.begin();
    for (int i = 1; i <= 150; ++i) cliente(i, QStringLiteral("C%1").arg(i));
    database.commit();
    const RespostaPedido resposta = RespondePedido(*modulos, kPedido);
    ASSERT_EQ(resposta.erro, "");
    const QStringList itens = filhos(resposta.xml);
    EXPECT_EQ(itens.first(), "PRIMEIRO=C1");
    // One PRIMEIRO from outside the group plus CLIENTE for C1 to C100; rows 101 to 150 are dropped
    // without an error.
    EXPECT_EQ(itens.size(), 101);
    EXPECT_EQ(itens.last(), "CLIENTE=C100");
}

// Runs the engine's steps one by one instead of calling RespondePedido, so the layout text can be
// checked before it becomes XML.
TEST_F(Expansion, NoMainRowGivesBlankSlotsOutsideTheGroup) {
    configura(documento(kCabecalho + kContatos));
    QStringList entradas, funcoes;
    qxs::common::TComandosSql comandos;
    qxs::common::TLayoutsXml layouts;
    QString tipo;
    modulos->LeConfigLayout(modulos->BuscaServicoConfig("clientes", "getclientes", tipo), entradas, comandos,
                            layouts, funcoes);
    modulos->TrocaValoresComandos(kPedido, entradas, comandos, layouts);
    qxs::dataset::ClientDataSet principal;
    CarregaDadosResposta(modulos->ConsultaSoap(comandos.first().Comando), principal);
    // A result without rows still opens the data set; a reply with an error status would leave it
    // closed.
    ASSERT_TRUE(principal.isActive());
    QString erro;
    // PRIMEIRO gets the mark ##ERRO_BRANCO## in its value slot, while PRINCIPAL and the CONTATOS
    // group inside it disappear.
    EXPECT_EQ(modulos->MontaResultadoLayout(comandos, layouts, principal, erro),
              "/MESSAGE;;;0;;;S\\\r\n/MESSAGE/RESULT;;;0;;;S\\\r\n/MESSAGE/RESULT/"
              "PRIMEIRO;##ERRO_BRANCO##;;0;;;S\\\r\n");
    EXPECT_EQ(erro, "");
    EXPECT_EQ(server.calls().size(), 2);  // the look-up and the main query: no nested query
}

TEST_F(Expansion, NestedGroupsTakeTheEnclosingRowAsALiteral) {
    configura(documento(kCabecalho + kContatos));
    cliente(1, "ANA");
    cliente(2, "O'HARA");
    cliente(3, "BIA");
    contato(20, 1);
    contato(11, 2);
    contato(10, 2);
    const RespostaPedido resposta = RespondePedido(*modulos, kPedido);
    ASSERT_EQ(resposta.erro, "");
    // The contacts stand right after their own client. The nested query's order puts 10 before 11,
    // and BIA, who has no contact, adds just her CLIENTE.
    EXPECT_EQ(filhos(resposta.xml),
              (QStringList{"PRIMEIRO=ANA", "CLIENTE=ANA", "CONTATO=20", "CLIENTE=O'HARA", "CONTATO=10",
                           "CONTATO=11", "CLIENTE=BIA"}));
    bool literal = false;
    // The service must have received 'O''HARA' in place of the reference, with quotes added and
    // the apostrophe doubled.
    for (const QxCSCall &call : server.calls())
        literal = literal || call.comando.endsWith("where F.NOME = 'O''HARA' order by C.CONTATO");
    EXPECT_TRUE(literal);
}

// One main row drives two sibling groups: HORA finds services by the row's timestamp, QTD by its
// quantity.
TEST_F(Expansion, NestedGroupsGetDatesAndDecimalsTheDatabaseReads) {
    // Services requested at the same moment as the order's first one, and in the same quantity.
    const QString saida =
        "1|0|0[$]/MESSAGE;;;0;;;S\\\r\n"
        "2|1|0[$]/MESSAGE/RESULT;;;0;;;S\\\r\n"
        "3|2|1[$]/MESSAGE/RESULT/PRINCIPAL;;;1;NRO_OS|DTA_REQUISICAO|QUANTIDADE;;N\\\r\n"
        "4|3|0[$]/MESSAGE/RESULT/PRINCIPAL/OS;<OU>NRO_OS</OU>;;0;;;S\\\r\n"
        "5|3|1[$]/MESSAGE/RESULT/PRINCIPAL/HORA;;;1;SERVICO;;N\\\r\n"
        "6|5|0[$]/MESSAGE/RESULT/PRINCIPAL/HORA/MESMA_HORA;<OU>SERVICO</OU>;;0;;;S\\\r\n"
        "7|3|1[$]/MESSAGE/RESULT/PRINCIPAL/QTD;;;1;SERVICO;;N\\\r\n"
        "8|7|0[$]/MESSAGE/RESULT/PRINCIPAL/QTD/MESMA_QTD;<OU>SERVICO</OU>;;0;;;S\\\r\n";
    const auto comando = [](const char *nome, const char *sql) {
        return QStringLiteral("<COMMAND_INPUT NAME=\"%1\"><![CDATA[%2]]></COMMAND_INPUT>").arg(nome, sql);
    };
    // Built by hand because documento offers just PRINCIPAL and CONTATOS. The date reference
    // stands bare and the quantity reference between quotes, yet both must end up with one pair of
    // quotes.
    configura(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><QorvTVConfig><INPUT><ELEMENT_INPUT><![CDATA[]]>"
        "</ELEMENT_INPUT>" +
        comando(
            "PRINCIPAL",
            "select NRO_OS, DTA_REQUISICAO, QUANTIDADE from OFI_SERVICO_OS\\ where NRO_LANCAMENTO = 1\\") +
        comando("HORA",
                "select SERVICO from OFI_SERVICO_OS\\ where DTA_REQUISICAO = "
                "<#PRINCIPAL|S:DTA_REQUISICAO#> order by SERVICO\\") +
        comando("QTD",
                "select SERVICO from OFI_SERVICO_OS\\ where QUANTIDADE = '<#PRINCIPAL|S:QUANTIDADE#>' "
                "order by SERVICO\\") +
        "</INPUT><OUTPUT><XML_OUTPUT NAME=\"MASTER\"><![CDATA[" + saida +
        "]]></XML_OUTPUT></OUTPUT><SOURCE><MODULO NAME=\"F\"><![CDATA[]]></MODULO></SOURCE>"
        "</QorvTVConfig>");
    const auto servico = [&](int lancamento, const char *nome, const char *quando, const char *quantidade) {
        database.execute(
            "insert into OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, SERVICO, DTA_REQUISICAO, "
            "QUANTIDADE) values (1, 1, 7, ?, ?, cast(? as timestamp), cast(? as numeric(15,3)))",
            Params{lancamento, nome, quando, quantidade});
    };
    // Day 5 of March, which a day-first text would make 3 May.
    servico(1, "A-TROCA", "2024-03-05 14:07:09", "1.5");
    // Has the first row's moment but another quantity, so it belongs under HORA and not under QTD.
    servico(2, "B-LAVAGEM", "2024-03-05 14:07:09", "2");
    // Has the first row's quantity, with day and month swapped. Under HORA it would show that
    // 2024-03-05 had been read as 3 May.
    servico(3, "C-ALINHAMENTO", "2024-05-03 14:07:09", "1.5");

    const RespostaPedido resposta = RespondePedido(*modulos, kPedido);
    ASSERT_EQ(resposta.erro, "");
    EXPECT_EQ(filhos(resposta.xml), (QStringList{"OS=7", "MESMA_HORA=A-TROCA", "MESMA_HORA=B-LAVAGEM",
                                                 "MESMA_QTD=A-TROCA", "MESMA_QTD=C-ALINHAMENTO"}));
    QStringList aninhados;
    for (const QxCSCall &call : server.calls())
        if (call.comando.contains("where DTA_REQUISICAO") || call.comando.contains("where QUANTIDADE"))
            aninhados << call.comando.mid(call.comando.indexOf("where"));
    // The timestamp goes out year first and with its seconds, and 1.5 goes out as 1.500.
    EXPECT_EQ(aninhados, (QStringList{"where DTA_REQUISICAO = '2024-03-05 14:07:09' order by SERVICO",
                                      "where QUANTIDADE = '1.500' order by SERVICO"}));
}

// The look-up and the main query succeed and the one nested query fails, yet no partial answer
// comes back.
TEST_F(Expansion, FailedNestedQueriesEndTheExpansion) {
    configura(documento(kCabecalho + kContatos));
    cliente(1, "ANA");
    const struct {
        QxCSAnswer answer;
        const char *erro;
    } casos[] = {
        {QxCSAnswer::ErrorCode, "9999"},   {QxCSAnswer::Fault, "Falha do serviço de consulta"},
        {QxCSAnswer::Http500, "HTTP 500"}, {QxCSAnswer::NotXml, "não é SOAP"},
        {QxCSAnswer::Late, "imed"},
    };
    for (const auto &caso : casos) {
        server.clearAnswers();
        // CAC_CONTATO occurs in the nested statement but not in the other two, so those run
        // normally. The delay of 2500 ms exceeds the fixture's call limit of 1500 ms.
        server.answer("CAC_CONTATO", caso.answer, std::chrono::milliseconds(2500));
        QElapsedTimer clock;
        clock.start();
        const RespostaPedido resposta = RespondePedido(*modulos, kPedido);
        // Two waits of 1500 ms would already reach this bound, so a second full wait fails the
        // test.
        EXPECT_LT(clock.elapsed(), 3000);
        EXPECT_EQ(resposta.xml, "");
        EXPECT_TRUE(resposta.erro.contains(QString::fromUtf8(caso.erro), Qt::CaseInsensitive))
            << resposta.erro.toStdString();
        EXPECT_FALSE(resposta.erro.contains(kSenhaTeste) || resposta.erro.contains(kTokenTeste));
    }
}

TEST_F(Expansion, GuardsEndForgedAndRunawayExpansions) {
    cliente(1, "ANA");
    contato(20, 1);
    contato(21, 1);
    // A stored line that forges the nested group's own "#LOOP:" line inside it.
    configura(documento(kCabecalho + kContatos + "8|6|1[$]#LOOP:CONTATOS|N;CONTATO;;0;;;S\\\r\n",
                        "select CONTATO from CAC_CONTATO order by CONTATO\\"));
    // The forged line opens CONTATOS again from inside CONTATOS, and its query finds rows at
    // whatever depth it runs, so the depth limit of 32 has to end it.
    RespostaPedido resposta = RespondePedido(*modulos, kPedido);
    EXPECT_EQ(resposta.xml, "");
    EXPECT_TRUE(resposta.erro.contains("32")) << resposta.erro.toStdString();

    configura(documento(kCabecalho + kContatos));
    // ANA's contacts 20 and 21 are one row more than this limit. The request then fails as a whole
    // instead of giving the first contact alone.
    modulos->limites.linhasAninhadas = 1;
    resposta = RespondePedido(*modulos, kPedido);
    EXPECT_EQ(resposta.xml, "");
    EXPECT_TRUE(resposta.erro.contains("mais de 1 linha")) << resposta.erro.toStdString();
}

// A document whose main group holds `niveis` groups nested one in another, G1 … Gn, each with its command.
QString aninhados(int niveis, const QString &comandoG2 = {}) {
    QString saida =
        "1|0|0[$]/M;;;0;;;S\\\r\n2|1|0[$]/M/PRINCIPAL;;;1;CLIENTE|NOME;;N\\\r\n"
        "3|2|0[$]/M/PRINCIPAL/CLIENTE;<OU>NOME</OU>;;0;;;S\\\r\n";
    QString comandos = "<COMMAND_INPUT NAME=\"PRINCIPAL\"><![CDATA[" + kPrincipal + "]]></COMMAND_INPUT>";
    QString caminho = "/M/PRINCIPAL";
    int pai = 2;
    for (int k = 1, id = 4; k <= niveis; ++k, id += 2) {
        caminho += QStringLiteral("/G%1").arg(k);
        saida += QStringLiteral("%1|%2|1[$]%3;;;1;V%4;;N\\\r\n%5|%1|0[$]%3/E%4;<OU>V%4</OU>;;0;;;S\\\r\n")
                     .arg(id)
                     .arg(pai)
                     .arg(caminho)
                     .arg(k)
                     .arg(id + 1);
        // RDB$DATABASE is a system table with one row, so deeper nesting does not multiply the
        // rows. comandoG2 replaces the query of the second level alone.
        const QString sql = k == 2 && !comandoG2.isEmpty()
                                ? comandoG2
                                : QStringLiteral("select %1 as V%1 from RDB$DATABASE\\").arg(k);
        comandos +=
            QStringLiteral("<COMMAND_INPUT NAME=\"G%1\"><![CDATA[%2]]></COMMAND_INPUT>").arg(k).arg(sql);
        pai = id;
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><QorvTVConfig><INPUT><ELEMENT_INPUT><![CDATA[]]>"
           "</ELEMENT_INPUT>" +
           comandos + "</INPUT><OUTPUT><XML_OUTPUT NAME=\"MASTER\"><![CDATA[" + saida +
           "]]></XML_OUTPUT></OUTPUT><SOURCE><MODULO "
           "NAME=\"F\"><![CDATA[]]></MODULO></SOURCE></QorvTVConfig>";
}

// PRINCIPAL counts as a level: 31 groups below it make 32 and pass, 32 groups make 33 and fail.
TEST_F(Expansion, ThirtyTwoLevelsWorkAndAReferenceTwoLevelsUpStaysAsWritten) {
    cliente(1, "ANA");
    configura(aninhados(31));
    RespostaPedido resposta = RespondePedido(*modulos, kPedido);
    ASSERT_EQ(resposta.erro, "");
    pugi::xml_document doc;
    ASSERT_TRUE(qxs::xml::load(doc, resposta.xml));
    // With the group names dropped from the path, the innermost element is /M/E31.
    EXPECT_EQ(qxs::xml::textOf(qxs::xml::selectFirst(doc, "/M/E31")), "31") << resposta.xml.toStdString();

    configura(aninhados(32));
    resposta = RespondePedido(*modulos, kPedido);
    EXPECT_EQ(resposta.xml, "");
    EXPECT_TRUE(resposta.erro.contains("32")) << resposta.erro.toStdString();

    configura(aninhados(2, "select '<#PRINCIPAL|S:NOME#>' as V2 from RDB$DATABASE where 1 = <#G1|N:V1#>\\"));
    server.clearCalls();
    resposta = RespondePedido(*modulos, kPedido);
    ASSERT_EQ(resposta.erro, "");
    // G1 directly encloses G2, so V1 is filled in as '1'. PRINCIPAL lies one level further out,
    // and its reference goes to the database as plain text. The deepest query runs last, so the
    // last call is that of G2.
    EXPECT_EQ(server.calls().last().comando,
              "select '<#PRINCIPAL|S:NOME#>' as V2 from RDB$DATABASE where 1 = '1'");
}

TEST_F(Expansion, MissingBlocksAndCommandsAreErrors) {
    cliente(1, "ANA");
    const struct {
        QString saida;
        QString comandoContatos;
        const char *erro;
    } casos[] = {
        {kCabecalho.left(kCabecalho.indexOf("4|2|1")), kSqlContatos, "PRINCIPAL|S"},
        {kCabecalho + kContatos, "", "comando"},
    };
    for (const auto &caso : casos) {
        QString doc = documento(caso.saida, caso.comandoContatos);
        // The group asks for CONTATOS while the document now offers contatos with an empty text,
        // so it has no statement to run.
        if (caso.comandoContatos.isEmpty()) doc.replace("NAME=\"CONTATOS\"", "NAME=\"contatos\"");
        configura(doc);
        const RespostaPedido resposta = RespondePedido(*modulos, kPedido);
        EXPECT_EQ(resposta.xml, "");
        EXPECT_TRUE(resposta.erro.contains(QString::fromUtf8(caso.erro))) << resposta.erro.toStdString();
    }
}

}  // namespace
