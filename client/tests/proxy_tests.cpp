// The proxies against the server's catalogue, over loopback: every callable method of the catalogue has
// its proxy method, which sends the method's wire name with the values at the catalogue's ordinals and
// types and reads back the var and out values and the result.

#include <gtest/gtest.h>

#include <QSet>
#include <functional>

#include "client/conexao_mestrio_client.h"
#include "client/qxss_client.h"
#include "impressao_qt.h"
#include "rpc/errors.h"
#include "rtl/datetime.h"
#include "server/catalogue.h"
#include "servidor_falso.h"

namespace qxs::client {
namespace {

using rpc::ParamType;
using testing::ServidorFalso;
using testing::valorFixo;

// The values sent differ from the one the server answers with, so a proxy that merely left the
// caller's variable alone would fail the check.
const rtl::DateTime kDataEnviada = rtl::encodeDateTime(2025, 3, 4, 5, 6, 7, 0);
// The 600 milliseconds check that the fraction of a second survives the trip; the other dates have
// none.
const rtl::DateTime kDataEnviada2 = rtl::encodeDateTime(2024, 1, 2, 3, 4, 5, 600);
// Has to be the same instant as the DateTime text in valorFixo, "2026-12-17T10:11:12.0000"; change
// both together.
const rtl::DateTime kDataDoServidor = rtl::encodeDateTime(2026, 12, 17, 10, 11, 12, 0);
// Taken from valorFixo, so this expectation and the next follow the fake server when its answers
// change.
const QByteArray kBytesDoServidor = valorFixo(ParamType::Stream).toByteArray();
const QCborValue kVarianteDoServidor = valorFixo(ParamType::Variant);

// Holds references only: the test owns both proxies and must keep them alive while it runs the
// cases. One struct lets a single table drive both classes.
struct Proxies {
    TdmConexaoMestrioClient &mestrio;
    TdmQxSSClient &qxss;
};

struct CasoProxy {
    QString metodo;                        // wire name
    QCborArray enviados;                   // values the server must receive (null at out ordinals)
    std::function<void(Proxies &)> chama;  // calls the proxy and checks what it hands back
};

// The fake server records arguments as they travel, and dates travel as text, so the expected list
// needs the text form too.
QString data(rtl::DateTime valor) {
    return rpc::dateTimeText(valor);
}

// One entry for each method that clients may call. The expected results are the fake server's
// fixed values by type: true, "resposta", 42 or 2.5. The TdmQxSS entries must stay in the
// catalogue's order, because TheProxiesHoldEveryMethodOfBothServerClasses builds its expected
// order from them; a new method goes in at its catalogue position.
QList<CasoProxy> casos() {
    const QString m = QStringLiteral("TdmConexaoMestrio.");
    const QString q = QStringLiteral("TdmQxSS.");
    return {
        {m + "ConectaBanco", {true}, [](Proxies &p) { EXPECT_TRUE(p.mestrio.ConectaBanco(true)); }},
        {m + "EmTransacao", {}, [](Proxies &p) { EXPECT_TRUE(p.mestrio.EmTransacao()); }},
        {m + "ExecutaDML",
         {"delete from T", false},
         [](Proxies &p) { EXPECT_TRUE(p.mestrio.ExecutaDML("delete from T", false)); }},
        {m + "ExecutaDireto", {"commit"}, [](Proxies &p) { EXPECT_TRUE(p.mestrio.ExecutaDireto("commit")); }},
        {m + "ExecutaDMLParam",
         {QCborMap{{"sql", "x"}}},
         [](Proxies &p) {
             // A var parameter travels both ways: the server must receive {"sql": "x"}, and the
             // same variable must then hold the server's {"servidor": 1}.
             QCborValue conjunto = QCborMap{{"sql", "x"}};
             EXPECT_TRUE(p.mestrio.ExecutaDMLParam(conjunto));
             EXPECT_EQ(conjunto, kVarianteDoServidor);
         }},
        {m + "ExecutaSQLString",
         {"select 1"},
         [](Proxies &p) { EXPECT_EQ(p.mestrio.ExecutaSQLString("select 1"), "resposta"); }},
        {m + "ExecutaSQLInteger",
         {"select 2"},
         [](Proxies &p) { EXPECT_EQ(p.mestrio.ExecutaSQLInteger("select 2"), 42); }},
        {m + "ExecutaSQLFloat",
         {"select 3"},
         [](Proxies &p) { EXPECT_EQ(p.mestrio.ExecutaSQLFloat("select 3"), 2.5); }},
        {m + "IniciaTransacao", {}, [](Proxies &p) { EXPECT_TRUE(p.mestrio.IniciaTransacao()); }},
        {m + "ComitaTransacao", {}, [](Proxies &p) { EXPECT_TRUE(p.mestrio.ComitaTransacao()); }},
        {m + "RollbackTransacao", {}, [](Proxies &p) { EXPECT_TRUE(p.mestrio.RollbackTransacao()); }},
        {m + "GetMensagemErro", {}, [](Proxies &p) { EXPECT_EQ(p.mestrio.GetMensagemErro(), "resposta"); }},
        {m + "RetornaBanco", {}, [](Proxies &p) { EXPECT_EQ(p.mestrio.RetornaBanco(), "resposta"); }},
        {m + "RetornaDatabase", {}, [](Proxies &p) { EXPECT_EQ(p.mestrio.RetornaDatabase(), "resposta"); }},
        {m + "RetornaUsuarioBanco",
         {},
         [](Proxies &p) { EXPECT_EQ(p.mestrio.RetornaUsuarioBanco(), "resposta"); }},
        {m + "DataHoraBD", {}, [](Proxies &p) { EXPECT_EQ(p.mestrio.DataHoraBD(), kDataDoServidor); }},
        {m + "MostraMonitor",
         {"7", nullptr},
         [](Proxies &p) {
             // An out parameter starts with content on purpose. The server must see null at
             // ordinal 1, not "antes", and the call must replace the old bytes.
             QByteArray arquivo = "antes";
             EXPECT_TRUE(p.mestrio.MostraMonitor("7", arquivo));
             EXPECT_EQ(arquivo, kBytesDoServidor);
         }},
        {m + "ApplyUpdatesMem",
         {QCborMap{{"changes", 1}}, "QXS_PROCESSOS", 0},
         [](Proxies &p) {
             EXPECT_TRUE(p.mestrio.ApplyUpdatesMem(QCborMap{{"changes", 1}}, "QXS_PROCESSOS", 0));
         }},
        {m + "VerificaAtividadeCliente", {}, [](Proxies &p) { p.mestrio.VerificaAtividadeCliente(); }},
        {m + "CriadmServer", {}, [](Proxies &p) { p.mestrio.CriadmServer(); }},
        {m + "FechaSds", {"sdsConsulta"}, [](Proxies &p) { p.mestrio.FechaSds("sdsConsulta"); }},
        {m + "HabilitaMonitor", {true}, [](Proxies &p) { p.mestrio.HabilitaMonitor(true); }},
        {m + "SetMensagemErro",
         {"erro do cliente"},
         [](Proxies &p) { p.mestrio.SetMensagemErro("erro do cliente"); }},

        {q + "AgendaUmProcesso",
         {"OSVAT", data(kDataEnviada), data(kDataEnviada2)},
         [](Proxies &p) { EXPECT_EQ(p.qxss.AgendaUmProcesso("OSVAT", kDataEnviada, kDataEnviada2), 42); }},
        {q + "AgendouProcessos", {}, [](Proxies &p) { EXPECT_EQ(p.qxss.AgendouProcessos(), 42); }},
        {q + "SetaNaoExecutados", {}, [](Proxies &p) { EXPECT_EQ(p.qxss.SetaNaoExecutados(), 42); }},
        {q + "ConectaOrigem",
         {"INTERBASE", "h", "base.fdb", "u", "s"},
         [](Proxies &p) { EXPECT_TRUE(p.qxss.ConectaOrigem("INTERBASE", "h", "base.fdb", "u", "s")); }},
        {q + "ObtemProximoID",
         {"10", "WS1", "99999"},
         [](Proxies &p) { EXPECT_EQ(p.qxss.ObtemProximoID("10", "WS1", "99999"), "resposta"); }},
        {q + "DataBD", {}, [](Proxies &p) { EXPECT_EQ(p.qxss.DataBD(), kDataDoServidor); }},
        {q + "DataHoraBD", {}, [](Proxies &p) { EXPECT_EQ(p.qxss.DataHoraBD(), kDataDoServidor); }},
        {q + "RetornaListaUsuariosServer",
         {},
         [](Proxies &p) { EXPECT_EQ(p.qxss.RetornaListaUsuariosServer(), kVarianteDoServidor); }},
        {q + "MostraMonitor",
         {"8", nullptr},
         [](Proxies &p) {
             QByteArray arquivo;
             EXPECT_TRUE(p.qxss.MostraMonitor("8", arquivo));
             EXPECT_EQ(arquivo, kBytesDoServidor);
         }},
        {q + "KickUser", {3}, [](Proxies &p) { p.qxss.KickUser(3); }},
        {q + "HabilitaMonitor", {false, "3"}, [](Proxies &p) { p.qxss.HabilitaMonitor(false, "3"); }},
        {q + "RetornaValoresServer",
         {1, 2, data(kDataEnviada)},
         [](Proxies &p) {
             // Three var parameters in one call: 1, 2 and the date go out, and 42, 42 and the
             // server's date come back into the same variables. Starting values other than 42 show
             // that each one was written.
             qint32 memoria = 1, threads = 2;
             rtl::DateTime inicio = kDataEnviada;
             p.qxss.RetornaValoresServer(memoria, threads, inicio);
             EXPECT_EQ(memoria, 42);
             EXPECT_EQ(threads, 42);
             EXPECT_EQ(inicio, kDataDoServidor);
         }},
        {q + "CriaDMServer", {}, [](Proxies &p) { p.qxss.CriaDMServer(); }},
    };
}

// The event handlers of TdmQxSS, in the order of the proxy's command fields.
const QStringList kEventosQxSS = {"sdsPadraoAfterOpen",   "sdsPadraoBeforeOpen",    "sdsProcessoAfterOpen",
                                  "sdsRegistroAfterOpen", "sdsCampoAfterOpen",      "sdsGruposAfterOpen",
                                  "sdsWSCamposAfterOpen", "sdsWSAfterOpen",         "sdsParamAfterOpen",
                                  "sdsSAPEnvioAfterOpen", "sdsSAPRetornoAfterOpen", "sdsAgDiaAfterOpen",
                                  "sdsParSvcAfterOpen",   "sdsMonitorAfterOpen"};
// The methods the server refuses to clients, each called through its proxy method.
QList<CasoProxy> recusados() {
    // The expected values stay empty in these entries and are not compared, since a refused call
    // never reaches the code that records arguments.
    const QString m = QStringLiteral("TdmConexaoMestrio.");
    const QString q = QStringLiteral("TdmQxSS.");
    // Stands in for the object arguments of the event handlers. Its content does not matter,
    // because the server refuses the method by name.
    const QCborValue objeto = QCborMap{{"classe", "TObject"}};
    QList<CasoProxy> lista = {
        {m + "DSServerModuleCreate", {}, [=](Proxies &p) { p.mestrio.DSServerModuleCreate(objeto); }},
        {m + "sdsPadraoBeforeOpen", {}, [=](Proxies &p) { p.mestrio.sdsPadraoBeforeOpen(objeto); }},
        {m + "dspGravaRegistroGetTableName",
         {},
         [=](Proxies &p) {
             QString tabela = "QXS_PROCESSOS";
             p.mestrio.dspGravaRegistroGetTableName(objeto, objeto, tabela);
         }},
        {m + "sdsMonitorAfterOpen", {}, [=](Proxies &p) { p.mestrio.sdsMonitorAfterOpen(objeto); }},
        {m + "sdsMonitorBeforeOpen", {}, [=](Proxies &p) { p.mestrio.sdsMonitorBeforeOpen(objeto); }},
        {m + "SQLConnection", {}, [](Proxies &p) { p.mestrio.SQLConnection(); }},
        {m + "AtribuiConexao", {}, [](Proxies &p) { p.mestrio.AtribuiConexao(); }},
        {m + "AbreArqDat", {}, [](Proxies &p) { p.mestrio.AbreArqDat(); }},
        {m + "AbreArqIni", {}, [](Proxies &p) { p.mestrio.AbreArqIni(); }},
        {m + "AtribuiVariavel", {}, [](Proxies &p) { p.mestrio.AtribuiVariavel("[DATABASE]=/outro.fdb"); }},
        {m + "RemoveListaConexao", {}, [](Proxies &p) { p.mestrio.RemoveListaConexao(1); }},
        {q + "DSServerModuleCreate", {}, [=](Proxies &p) { p.qxss.DSServerModuleCreate(objeto); }},
    };
    using Evento = void (TdmQxSSClient::*)(const QCborValue &);
    // Pairs with kEventosQxSS by index: entry 0 of both is sdsPadraoAfterOpen, entry 13 of both is
    // sdsMonitorAfterOpen. The loop below runs over the names, so a name added without its pointer
    // would read past the end of this array.
    const Evento eventos[] = {&TdmQxSSClient::sdsPadraoAfterOpen,     &TdmQxSSClient::sdsPadraoBeforeOpen,
                              &TdmQxSSClient::sdsProcessoAfterOpen,   &TdmQxSSClient::sdsRegistroAfterOpen,
                              &TdmQxSSClient::sdsCampoAfterOpen,      &TdmQxSSClient::sdsGruposAfterOpen,
                              &TdmQxSSClient::sdsWSCamposAfterOpen,   &TdmQxSSClient::sdsWSAfterOpen,
                              &TdmQxSSClient::sdsParamAfterOpen,      &TdmQxSSClient::sdsSAPEnvioAfterOpen,
                              &TdmQxSSClient::sdsSAPRetornoAfterOpen, &TdmQxSSClient::sdsAgDiaAfterOpen,
                              &TdmQxSSClient::sdsParSvcAfterOpen,     &TdmQxSSClient::sdsMonitorAfterOpen};
    // The lambda copies the object and the member pointer, because it runs after this function has
    // returned and both locals are gone.
    for (qsizetype i = 0; i < kEventosQxSS.size(); ++i)
        lista.append({q + kEventosQxSS[i], {}, [objeto, evento = eventos[i]](Proxies &p) {
                          (p.qxss.*evento)(objeto);
                      }});
    return lista;
}

// Each test gets its own fake server and an open connection to it, so recorded calls and
// configured failures do not pass from one test to the next.
class ProxyTest : public ::testing::Test {
protected:
    void SetUp() override { conexao.open(servidor.opcoesCliente()); }

    // Declared before the client, so it is destroyed after it: the client goes away while its
    // server is still running.
    ServidorFalso servidor;
    rpc::Client conexao;
};

// Checks both directions. The first loop calls each proxy method and compares the wire name and
// values that arrived; the second walks the catalogue and looks for published methods without a
// case, and for unpublished ones that have one.
TEST_F(ProxyTest, EveryCallableMethodOfTheCatalogueHasItsProxyWithTheSameOrdinalsAndTypes) {
    const rpc::Catalogue &catalogo = server::catalogoMestrio();
    TdmConexaoMestrioClient mestrio(&conexao);
    TdmQxSSClient qxss(&conexao);
    Proxies proxies{mestrio, qxss};

    QSet<QString> comProxy;
    for (const CasoProxy &caso : casos()) {
        SCOPED_TRACE(caso.metodo.toStdString());
        comProxy.insert(caso.metodo);
        const rpc::MethodSpec *spec = catalogo.find(caso.metodo);
        ASSERT_NE(spec, nullptr) << "the proxy offers a method the server class does not have";
        ASSERT_TRUE(spec->published) << "the proxy offers a method the server does not let clients call";
        // The list keeps growing over the loop, so only the difference counts: each proxy method
        // must cause exactly one call, with no extra request hidden behind it. The size is
        // asserted first so that last() has an entry to read.
        const qsizetype antes = servidor.chamadas().size();
        caso.chama(proxies);
        const QList<testing::ChamadaRegistrada> chamadas = servidor.chamadas();
        ASSERT_EQ(chamadas.size(), antes + 1);
        EXPECT_EQ(chamadas.last().metodo, caso.metodo);
        // Compares position by position and by CBOR type, so swapped arguments or a number sent as
        // text both fail. Out ordinals appear as null.
        EXPECT_EQ(chamadas.last().valores, caso.enviados);
    }
    for (const rpc::MethodSpec &metodo : catalogo.methods()) {
        if (metodo.published)
            EXPECT_TRUE(comProxy.contains(metodo.wireName()))
                << "no proxy for " << metodo.wireName().toStdString();
        else
            EXPECT_FALSE(comProxy.contains(metodo.wireName()));
    }
}

// Compares names only and calls nothing. Callable and refused methods together must make up the
// whole catalogue, 34 + 28 = 62 entries.
TEST_F(ProxyTest, TheProxiesHoldEveryMethodOfBothServerClasses) {
    const rpc::Catalogue &catalogo = server::catalogoMestrio();
    QSet<QString> comProxy;
    // Builds the expected order of TdmQxSS: DSServerModuleCreate, then the 14 event handlers, then
    // the 13 callable methods in the order of casos().
    QStringList qxssNaOrdem = {"DSServerModuleCreate"};
    qxssNaOrdem += kEventosQxSS;
    for (const CasoProxy &caso : recusados()) comProxy.insert(caso.metodo);
    for (const CasoProxy &caso : casos()) {
        comProxy.insert(caso.metodo);
        // Cuts the class off the wire name: "TdmQxSS.KickUser" becomes "KickUser", the form that
        // the catalogue's name field has.
        if (caso.metodo.startsWith("TdmQxSS.")) qxssNaOrdem << caso.metodo.section('.', 1);
    }
    QStringList mestrio, qxss;
    for (const rpc::MethodSpec &metodo : catalogo.methods()) {
        (metodo.className == server::kClasseQxSS ? qxss : mestrio) << metodo.name;
        EXPECT_TRUE(comProxy.contains(metodo.wireName()))
            << "no proxy for " << metodo.wireName().toStdString();
    }
    // The loop showed that the catalogue is contained in the set; equal sizes then rule out a
    // proxy case for a method that the catalogue lacks.
    EXPECT_EQ(comProxy.size(), catalogo.methods().size());
    // The order of TdmConexaoMestrio's entries is the server catalogue's own test.
    EXPECT_EQ(mestrio.size(), 34);
    EXPECT_EQ(qxss, qxssNaOrdem);
    EXPECT_EQ(qxss.size(), 28);
}

// A refusal has to arrive as an exception that names the method, for every unpublished entry, and
// must leave the connection usable.
TEST_F(ProxyTest, AMethodTheServerRefusesReachesTheCallerAsThatRefusal) {
    TdmConexaoMestrioClient mestrio(&conexao);
    TdmQxSSClient qxss(&conexao);
    Proxies proxies{mestrio, qxss};
    for (const CasoProxy &caso : recusados()) {
        SCOPED_TRACE(caso.metodo.toStdString());
        const rpc::MethodSpec *spec = server::catalogoMestrio().find(caso.metodo);
        ASSERT_NE(spec, nullptr);
        EXPECT_FALSE(spec->published);
        try {
            caso.chama(proxies);
            // ADD_FAILURE rather than FAIL, so that one method wrongly accepted does not stop the
            // loop and hide the others.
            ADD_FAILURE() << "no error";
        } catch (const rpc::Error &erro) {
            EXPECT_EQ(erro.className(), "EMethodNotFound");
            EXPECT_TRUE(erro.text().endsWith(caso.metodo)) << erro.text().toStdString();
        }
    }
    // No refused call got as far as a bound handler, since the handler records before it answers.
    // The call after it shows that the same connection still works after all the refusals.
    EXPECT_TRUE(servidor.chamadas().isEmpty());
    EXPECT_TRUE(mestrio.ConectaBanco(true));
}

// Preparation is lazy and goes by method, not by argument: making the proxy prepares nothing, two
// ExecutaSQLInteger calls share one command, and GetMensagemErro adds the second.
TEST_F(ProxyTest, EachMethodIsPreparedOnceAndReused) {
    TdmConexaoMestrioClient mestrio(&conexao);
    EXPECT_EQ(mestrio.comandosPreparados(), 0);
    mestrio.ExecutaSQLInteger("select 1");
    mestrio.ExecutaSQLInteger("select 2");
    EXPECT_EQ(mestrio.comandosPreparados(), 1);
    mestrio.GetMensagemErro();
    EXPECT_EQ(mestrio.comandosPreparados(), 2);
    const QList<testing::ChamadaRegistrada> chamadas = servidor.chamadas();
    ASSERT_EQ(chamadas.size(), 3);
    // The reused command must carry the new argument, not the "select 1" left from its first use.
    EXPECT_EQ(chamadas[1].valores, QCborArray({"select 2"}));
}

// The fake server throws inside the method's handler, so this covers an error raised by server
// code, unlike the refusals above.
TEST_F(ProxyTest, AServerErrorReachesTheCallerWithItsTextAndTheNextCallWorks) {
    TdmConexaoMestrioClient mestrio(&conexao);
    servidor.falhaEm("TdmConexaoMestrio.ConectaBanco", "banco fora do ar");
    try {
        mestrio.ConectaBanco(true);
        FAIL() << "no error";
    } catch (const rpc::Error &erro) {
        EXPECT_EQ(erro.className(), "EDatabaseError");
        EXPECT_EQ(erro.text(), "banco fora do ar");
    }
    // The configured failure stays until it is cleared; without this line the next call would fail
    // too.
    servidor.naoFalha();
    EXPECT_TRUE(mestrio.ConectaBanco(true));
}

TEST(ProxySemConexao, AProxyOnAConnectionThatIsNotOpenIsRefusedWithTheExactText) {
    rpc::Client fechada;
    // A client never opened and a null pointer must give the same error. The cast gives both list
    // elements one type, without which the loop's list could not be deduced.
    for (rpc::Client *conexao : {&fechada, static_cast<rpc::Client *>(nullptr)}) {
        try {
            TdmConexaoMestrioClient proxy(conexao);
            FAIL() << "proxy made";
        } catch (const rpc::Error &erro) {
            EXPECT_EQ(erro.text(), "Connection cannot be nil.  Make sure the connection has been opened.");
        }
        // The braces matter: with parentheses the statement would declare a new variable called
        // conexao instead of building a proxy from the existing one.
        EXPECT_THROW(TdmQxSSClient{conexao}, rpc::Error);
    }
}

}  // namespace
}  // namespace qxs::client
