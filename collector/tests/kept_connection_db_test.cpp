// The collector host process's kept connection on the embedded database: one connection serves the
// requests, the answers and rows are those of a fresh connection per request, and a connection dropped in
// between is opened again.
#include <gtest/gtest.h>

#include <QFile>
#include <chrono>
#include <ostream>
#include <thread>

#include "collector/data_module.h"
#include "collector/kept_connection.h"
#include "collector/web_module.h"
#include "collector_testing/collector_database.h"
#include "collector_testing/collector_requests.h"
#include "collector_testing/configured_services.h"
#include "common/layout_routines.h"
#include "schema_testing/test_database.h"
#include "testsupport/temp_dir.h"

namespace qxs::collector {
namespace {

using namespace qxs::collector::testing;

qint64 idConexao(db::Connection &c) {
    return c.query("select current_connection from rdb$database").rows.at(0).at(0).toInt();
}

// The attachments of a database but the one asking and the test's own `propria` (a connection of its own,
// so that the monitoring tables are read afresh).
std::vector<qint64> outrasConexoes(const schema::testing::TestDatabase &base, db::Connection &propria) {
    db::Connection c = base.connect();
    std::vector<qint64> ids;
    for (const auto &row : c.query("select MON$ATTACHMENT_ID from MON$ATTACHMENTS "
                                   "where MON$ATTACHMENT_ID not in (current_connection, ?) and MON$SYSTEM_FLAG = 0",
                                   {idConexao(propria)})
                               .rows)
        ids.push_back(row[0].toInt());
    return ids;
}

// Kills the attachments of the database but the test's own, as an administrator or a restarted server
// would.
void derrubaConexoes(const schema::testing::TestDatabase &base, db::Connection &propria) {
    db::Connection c = base.connect();
    c.execute("delete from MON$ATTACHMENTS "
              "where MON$ATTACHMENT_ID not in (current_connection, ?) and MON$SYSTEM_FLAG = 0",
              {idConexao(propria)});
}

class ConexaoMantidaNaBase : public ::testing::Test {
protected:
    schema::testing::TestDatabase base;
    qxs::testing::TempDir pasta;
    db::Connection conexao = base.connect();

    void SetUp() override {
        prepara(conexao);
        escreveIni(perfil().iniPath(), "FIREBIRD", base.path());
    }

    static void prepara(db::Connection &c) {
        semeiaBase(c);
        semeiaEstoque(c);
        c.execute("update OFI_ORDEM_SERVICO set DTA_EMISSAO = '2026-03-05' where NRO_OS = 777");
        configuraServico(c, "GetEntry", common::MontaConfiguracao(documentoOrdem()));
        configuraServico(c, "GetStockInformation", common::MontaConfiguracao(documentoEstoque()));
    }

    ModuleProfile perfil() const {
        ModuleProfile p;
        p.folder = pasta.path();
        p.version = "1.0.0.4";
        return p;
    }

    static HttpResponse posta(WebModule &modulo, const QString &path, const QString &body) {
        return modulo.handle({"POST", path, "127.0.0.1", body.toUtf8()});
    }
};

struct Pedido {
    const char *path;
    QString body;
};

// Requests of every kind of answer: AliveTest, configured services (a nested loop, stock warnings), a
// method not implemented, a fixed method without operation, an unknown method, an empty body, the
// warranty acknowledgements that mark a command, a fixed operation.
std::vector<Pedido> tabelaDePedidos() {
    return {
        {"/ShopData", pedidoXml("ShopData", "AliveTest", "1", "12345")},
        {"/ShopData", pedidoXml("ShopData", "GetEntry", "2", "12345",
                                "      <PARAM NAME=\"ORDER_NO\" VALUE=\"777\"/>\r\n")},
        {"/ShopData", pedidoEstoque("3", {"P1", "P2", "PX"})},
        {"/BusinessPartnerData", pedidoXml("BusinessPartnerData", "GetPartner", "4", "12345")},
        {"/ShopData", pedidoXml("ShopData", "GetPrices", "5", "12345")},
        {"/ShopData", pedidoXml("ShopData", "NoSuchMethod", "6", "99999")},
        {"/ShopData", ""},
        {"/ClaimProcessing", notificacaoXml("conv-wappo", "  <REASON>REJEITADO</REASON>\r\n")},
        {"/ClaimProcessing", notificacaoXml("conv-osvsd", QString(), true)},
        {"/WorkshopOrder", pedidoXml("WorkshopOrder", "Subscription", "7", "12345")},
        {"/ShopData", pedidoXml("ShopData", "AliveTest", "8", "12345")},
    };
}

// The rows the requests leave: the call rows without their time, and the commands' status.
std::vector<std::vector<db::Value>> rastros(db::Connection &c) {
    std::vector<std::vector<db::Value>> linhas;
    for (auto row : linhasChamada(c).rows) {
        row.pop_back();  // DATA_HORA
        linhas.push_back(std::move(row));
    }
    for (const auto &row : c.query("select ID, STATUS from QXS_COMANDO order by ID").rows) linhas.push_back(row);
    return linhas;
}

TEST_F(ConexaoMantidaNaBase, TheAnswersAndRowsOfARequestTableAreThoseOfAFreshConnectionPerRequest) {
    // The same requests on a second database: one web module per request there.
    schema::testing::TestDatabase outra;
    db::Connection outraConexao = outra.connect();
    prepara(outraConexao);
    qxs::testing::TempDir outraPasta;
    ModuleProfile perfilFresco = perfil();
    perfilFresco.folder = outraPasta.path();
    escreveIni(perfilFresco.iniPath(), "FIREBIRD", outra.path());

    WebModule mantido(perfil());
    for (const Pedido &pedido : tabelaDePedidos()) {
        SCOPED_TRACE(pedido.body.left(200).toStdString());
        WebModule fresco(perfilFresco);
        const HttpResponse esperada = posta(fresco, pedido.path, pedido.body);
        const HttpResponse obtida = posta(mantido, pedido.path, pedido.body);
        EXPECT_EQ(obtida.status, esperada.status);
        EXPECT_EQ(obtida.body, esperada.body);
    }
    EXPECT_EQ(rastros(conexao), rastros(outraConexao));
    EXPECT_EQ(statusComando(conexao, kComandoGarantia), "E");
}

TEST_F(ConexaoMantidaNaBase, OneConnectionServesEveryRequestOfTheProcess) {
    WebModule modulo(perfil());
    posta(modulo, "/ShopData", pedidoXml("ShopData", "AliveTest", "1", "12345"));
    const std::vector<qint64> primeira = outrasConexoes(base, conexao);
    ASSERT_EQ(primeira.size(), 1u);
    for (const Pedido &pedido : tabelaDePedidos()) posta(modulo, pedido.path, pedido.body);
    EXPECT_EQ(outrasConexoes(base, conexao), primeira);
    EXPECT_EQ(linhasChamada(conexao).rows.size(), 9u);  // all but the AliveTests
}

TEST_F(ConexaoMantidaNaBase, AConnectionKilledBetweenRequestsIsOpenedAgainAndTheNextRequestSucceeds) {
    escreveIni(perfil().iniPath(), "FIREBIRD", base.path(), "MONITOR=S\r\n");
    WebModule modulo(perfil());
    const QString pedido = pedidoXml("ShopData", "GetPrices", "1", "12345");
    const HttpResponse antes = posta(modulo, "/ShopData", pedido);
    const std::vector<qint64> primeira = outrasConexoes(base, conexao);
    ASSERT_EQ(primeira.size(), 1u);

    derrubaConexoes(base, conexao);
    ASSERT_TRUE(outrasConexoes(base, conexao).empty());
    const HttpResponse depois = posta(modulo, "/ShopData", pedido);
    EXPECT_EQ(depois.status, 200);
    EXPECT_EQ(depois.body, antes.body);
    EXPECT_EQ(linhasChamada(conexao).rows.size(), 2u);
    const std::vector<qint64> segunda = outrasConexoes(base, conexao);
    ASSERT_EQ(segunda.size(), 1u);
    EXPECT_NE(segunda, primeira);

    // The warranty acknowledgement's first statement is its own.
    derrubaConexoes(base, conexao);
    EXPECT_EQ(posta(modulo, "/ClaimProcessing", notificacaoXml("conv-wappo", "<REASON>REJEITADO</REASON>\r\n")).status,
              200);
    EXPECT_EQ(statusComando(conexao, kComandoGarantia), "E");
    EXPECT_EQ(linhasChamada(conexao).rows.size(), 3u);
}

TEST_F(ConexaoMantidaNaBase, AKilledConnectionThatCannotBeOpenedAgainAnswersAsAnOpenFailureDoes) {
    WebModule modulo(perfil());
    const QString pedido = pedidoXml("ShopData", "AliveTest", "1", "12345");
    ASSERT_EQ(posta(modulo, "/ShopData", pedido).status, 200);
    derrubaConexoes(base, conexao);
    const QString movida = base.path() + ".movida";
    ASSERT_TRUE(QFile::rename(base.path(), movida));
    const HttpResponse obtida = posta(modulo, "/ShopData", pedido);
    WebModule fresco(perfil());
    const HttpResponse esperada = posta(fresco, "/ShopData", pedido);
    EXPECT_EQ(obtida.status, 500);
    EXPECT_EQ(obtida.body, esperada.body);
    EXPECT_EQ(QString::fromLatin1(obtida.body), QStringLiteral("Banco de dados não acessível."));
    const HttpResponse garantia = posta(modulo, "/ClaimProcessing", notificacaoXml("conv-x", QString()));
    EXPECT_EQ(garantia.status, 500);
    EXPECT_EQ(garantia.body, esperada.body);

    ASSERT_TRUE(QFile::rename(movida, base.path()));
    EXPECT_EQ(posta(modulo, "/ShopData", pedido).status, 200);
}

TEST_F(ConexaoMantidaNaBase, ChangedConnectionValuesOpenANewConnectionAndCloseTheOldOne) {
    schema::testing::TestDatabase outra;
    db::Connection outraConexao = outra.connect();
    prepara(outraConexao);
    WebModule modulo(perfil());
    const QString pedido = pedidoXml("ShopData", "GetPrices", "1", "12345");
    posta(modulo, "/ShopData", pedido);
    ASSERT_EQ(outrasConexoes(base, conexao).size(), 1u);

    escreveIni(perfil().iniPath(), "FIREBIRD", outra.path());
    posta(modulo, "/ShopData", pedido);
    EXPECT_TRUE(outrasConexoes(base, conexao).empty());
    EXPECT_EQ(outrasConexoes(outra, outraConexao).size(), 1u);
    EXPECT_EQ(linhasChamada(conexao).rows.size(), 1u);
    EXPECT_EQ(linhasChamada(outraConexao).rows.size(), 1u);

    // A kind without a driver: the open failure's answer, and nothing kept.
    escreveIni(perfil().iniPath(), "PARADOX", outra.path());
    EXPECT_EQ(posta(modulo, "/ShopData", pedido).status, 500);
    EXPECT_TRUE(outrasConexoes(outra, outraConexao).empty());
}

TEST_F(ConexaoMantidaNaBase, TheSqlTraceFollowsTheIniOfEachRequest) {
    WebModule modulo(perfil());
    const QString pedido = pedidoXml("ShopData", "GetPrices", "1", "12345");
    escreveIni(perfil().iniPath(), "FIREBIRD", base.path(), "MONITOR=S\r\n");
    posta(modulo, "/ShopData", pedido);
    QFile trace(pasta.file(kArquivoTraceSql));
    const qint64 tamanho = trace.size();
    EXPECT_GT(tamanho, 0);
    escreveIni(perfil().iniPath(), "FIREBIRD", base.path());
    posta(modulo, "/ShopData", pedido);
    EXPECT_EQ(trace.size(), tamanho);
    EXPECT_EQ(outrasConexoes(base, conexao).size(), 1u);
}

TEST_F(ConexaoMantidaNaBase, ARequestLeavesNoTransactionOpenAndASessionStatementEndsTheReuse) {
    ConexaoMantida mantida;
    const ConfiguracaoColetor config = leConfiguracao(perfil().iniPath());
    {
        DataModule modulo(perfil(), config, mantida);
        modulo.AbrirConexao();
        modulo.conexao().begin();
        modulo.ExecutaDML("insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA) values ('55555', 1, 9)");
    }
    ASSERT_TRUE(mantida.conexao().isOpen());
    EXPECT_FALSE(mantida.conexao().inTransaction());
    EXPECT_TRUE(conexao.query("select 1 from ZKB_PARAMETRO where NUMERO_DN = '55555'").rows.empty());

    const struct {
        const char *sql;
        bool mantida;
    } casos[] = {
        {"select REVENDA from ZKB_PARAMETRO", true},
        {"update ZKB_PARAMETRO set REVENDA = REVENDA where 1 = 0", true},
        {"execute block as begin end", false},
        {"  /* kept? */ create sequence SEQ_SESSAO_TESTE", false},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.sql);
        {
            DataModule modulo(perfil(), config, mantida);
            modulo.AbrirConexao();
            modulo.ExecutaDML(caso.sql);
        }
        EXPECT_EQ(mantida.conexao().isOpen(), caso.mantida);
    }
}

// What a kept connection holds of the database between requests: its prepared statements and its open
// transactions (on Firebird the driver's read-only one, in which statements are also prepared).
struct Mantidos {
    qint64 comandos;
    qint64 transacoes;
    bool operator==(const Mantidos &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Mantidos &m) {
    return os << "{statements " << m.comandos << ", transactions " << m.transacoes << "}";
}

Mantidos mantidosPor(const schema::testing::TestDatabase &base, qint64 id) {
    db::Connection c = base.connect();
    const auto conta = [&](const char *tabela) {
        return c.query(QString("select count(*) from %1 where MON$ATTACHMENT_ID = ?").arg(tabela), {id})
            .rows.at(0)
            .at(0)
            .toInt();
    };
    return {conta("MON$STATEMENTS"), conta("MON$TRANSACTIONS")};
}

// Another program's drop of a table, waiting at most 2 s for the table to be let go.
void derrubaTabela(const schema::testing::TestDatabase &base, const char *tabela) {
    db::Connection outra = base.connect();
    try {
        outra.begin(2);
        outra.execute(QString("drop table %1").arg(tabela));
        outra.commit();
    } catch (const db::DbError &erro) {
        ADD_FAILURE() << erro.what();
    }
}

// The statements and the read-only transaction that make the next requests cheap are kept for a short
// while only: on Firebird they keep the tables they name in use, so that another program's drop of such a
// table would wait as long as they are kept. They are let go once the connection has been idle for
// kMantemNoMaximoMs (and the drop then passes), and a statement prepared before another program changed its
// table is then prepared again against the table as it is.
TEST_F(ConexaoMantidaNaBase, WhatAKeptConnectionKeepsIsLetGoOnceIdleAndHoldsBackNoDropOfATable) {
    const struct {
        const char *what;
        const char *sql;
    } pedidos[] = {
        {"read", "select A from T_USADA"},
        {"written", "insert into T_USADA (A) values (1)"},
    };
    qint64 agora = 0;
    ConexaoMantida mantida([&agora] { return agora; });
    const ConfiguracaoColetor config = leConfiguracao(perfil().iniPath());
    qint64 id = 0;
    for (const auto &p : pedidos) {
        SCOPED_TRACE(p.what);
        base.connect().execute("create table T_USADA (A integer)");
        for (int vez = 0; vez < 2; ++vez) {
            DataModule modulo(perfil(), config, mantida);
            modulo.AbrirConexao();
            modulo.conexao().execute(p.sql);
            if (id == 0) id = idConexao(modulo.conexao());
        }
        ASSERT_TRUE(mantida.conexao().isOpen());
        const Mantidos entrePedidos = mantidosPor(base, id);
        EXPECT_GE(entrePedidos.comandos, 1);
        EXPECT_EQ(entrePedidos.transacoes, 1);

        agora += ConexaoMantida::kMantemNoMaximoMs - 1;
        mantida.liberaSeOciosa();
        EXPECT_EQ(mantidosPor(base, id), entrePedidos);  // not idle long enough

        agora += 1;
        mantida.liberaSeOciosa();
        EXPECT_EQ(mantidosPor(base, id), (Mantidos{0, 0}));
        derrubaTabela(base, "T_USADA");
    }
    {
        DataModule modulo(perfil(), config, mantida);
        modulo.AbrirConexao();
        EXPECT_THROW(modulo.conexao().query("select A from T_USADA"), db::DbError);
        EXPECT_EQ(idConexao(modulo.conexao()), id);
    }

    // A column dropped by another program while the statement naming it is kept: once let go, the statement
    // is prepared again and the request learns that the column is gone.
    base.connect().execute("create table T_MUDADA (A integer, B integer)");
    const auto consulta = [&] {
        DataModule modulo(perfil(), config, mantida);
        modulo.AbrirConexao();
        return modulo.conexao().query("select A, B from T_MUDADA").columns.size();
    };
    EXPECT_EQ(consulta(), 2u);
    base.connect().execute("alter table T_MUDADA drop B");
    agora += ConexaoMantida::kMantemNoMaximoMs;
    mantida.liberaSeOciosa();
    EXPECT_THROW(consulta(), db::DbError);
}

// Under a steady flow of requests the connection is never idle: what it keeps is let go at the end of the
// first request that comes kMantemNoMaximoMs after it began to keep it.
TEST_F(ConexaoMantidaNaBase, UnderASteadyFlowOfRequestsWhatIsKeptIsLetGoEverySecond) {
    qint64 agora = 0;
    ConexaoMantida mantida([&agora] { return agora; });
    const ConfiguracaoColetor config = leConfiguracao(perfil().iniPath());
    qint64 id = 0;
    const auto pedido = [&] {
        DataModule modulo(perfil(), config, mantida);
        modulo.AbrirConexao();
        modulo.conexao().query("select count(*) from ZKB_PARAMETRO");
        id = idConexao(modulo.conexao());
        agora += ConexaoMantida::kMantemNoMaximoMs / 2;
    };
    pedido();  // begins to keep at 0
    pedido();  // ends at 1000: let go
    EXPECT_EQ(mantidosPor(base, id).transacoes, 0);
    pedido();  // begins to keep again at 1000
    EXPECT_EQ(mantidosPor(base, id).transacoes, 1);
    pedido();
    EXPECT_EQ(mantidosPor(base, id), (Mantidos{0, 0}));
}

// With the steady clock the instance's own thread lets go of what an idle connection keeps.
TEST_F(ConexaoMantidaNaBase, TheInstancesThreadLetsGoOfWhatAnIdleConnectionKeeps) {
    base.connect().execute("create table T_USADA (A integer)");
    ConexaoMantida mantida;
    qint64 id = 0;
    {
        DataModule modulo(perfil(), leConfiguracao(perfil().iniPath()), mantida);
        modulo.AbrirConexao();
        modulo.conexao().query("select A from T_USADA");
        id = idConexao(modulo.conexao());
    }
    Mantidos agora{};
    for (int espera = 0; espera < 100; ++espera) {
        agora = mantidosPor(base, id);
        if (agora == Mantidos{0, 0}) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(agora, (Mantidos{0, 0}));
    derrubaTabela(base, "T_USADA");
    EXPECT_TRUE(mantida.conexao().isOpen());
}

TEST_F(ConexaoMantidaNaBase, AConnectionIdleForTheCheckTimeIsPingedAndOpenedAgainWhenGone) {
    qint64 agora = 0;
    ConexaoMantida mantida([&agora] { return agora; });
    const db::ConnectionParams valores = base.params();
    mantida.obtem(valores, {});
    EXPECT_TRUE(mantida.abertaNestePedido());
    mantida.encerraPedido();

    agora += ConexaoMantida::kVerificaAposOciosoMs;
    mantida.obtem(valores, {});
    EXPECT_FALSE(mantida.abertaNestePedido());  // checked, alive
    mantida.encerraPedido();

    derrubaConexoes(base, conexao);
    agora += ConexaoMantida::kVerificaAposOciosoMs - 1;
    mantida.obtem(valores, {});
    EXPECT_FALSE(mantida.abertaNestePedido());  // not idle long enough to be checked
    mantida.encerraPedido();

    agora += ConexaoMantida::kVerificaAposOciosoMs;
    db::Connection &c = mantida.obtem(valores, {});
    EXPECT_TRUE(mantida.abertaNestePedido());
    EXPECT_EQ(c.query("select count(*) from ZKB_PARAMETRO").rows.at(0).at(0), db::Value(qint64(1)));
}

}  // namespace
}  // namespace qxs::collector
