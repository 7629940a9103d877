// The server's sessions over 127.0.0.1: admission, the users table, replacement on one channel, kick and
// disconnect, with the log lines they write.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <QCborArray>
#include <thread>

#include "mestrio_fixture.h"
#include "rpc/errors.h"

namespace qxs::server::testing {
namespace {

TEST(MestrioSessions, ClientsAppearWithTheirOwnPropertiesAndLeaveOnDisconnect) {
    ServidorMestrio servidor;
    ASSERT_TRUE(servidor.iniciou()) << servidor.log().toStdString();

    // Three clients connect at once from their own threads.
    const QStringList programas{"Ajustor", "Vigilo", "Guardio-Monitor"};
    // Sized before the threads start, so each one writes only its own slot and the vector never
    // moves; `i` is captured by value because the loop goes on changing it.
    std::vector<std::unique_ptr<ClienteConexao>> clientes(programas.size());
    std::vector<std::thread> threads;
    for (int i = 0; i < programas.size(); ++i)
        threads.emplace_back(
            [&, i] { clientes[i] = std::make_unique<ClienteConexao>(servidor.opcoesCliente(programas[i])); });
    // The slots may be read only after the joins; before that a client could still be under
    // construction.
    for (auto &t : threads) t.join();

    const auto linhas = servidor.host().usuarios()->linhas();
    ASSERT_EQ(linhas.size(), 3u);
    for (int i = 0; i < programas.size(); ++i) {
        // The three logins finish in no fixed order, so each row is looked up by its client's
        // session id and not by its position.
        const qint64 id = clientes[i]->rpc().sessionId();
        const auto linha = servidor.host().usuarios()->linha(id);
        ASSERT_TRUE(linha) << programas[i].toStdString();
        EXPECT_EQ(linha->userName, programas[i]);
        EXPECT_EQ(linha->computerName, "maquina-" + programas[i]);
        // The fixture's client options vary with the program's name, and the last part of the
        // address is the name's length: 7 for "Ajustor", 6 for "Vigilo", 15 for "Guardio-Monitor".
        // A row mixed up with another client's would show here.
        EXPECT_EQ(linha->computerIp, "10.1.1." + QString::number(programas[i].size()));
        EXPECT_EQ(linha->horaConexao, "17/12/2026 10:00:00");
        EXPECT_EQ(linha->dataCompila, "compilado " + programas[i]);
        EXPECT_FALSE(linha->ultimaRequisicao.isEmpty());
        EXPECT_TRUE(servidor.host().registro().temSessao(id));
        EXPECT_TRUE(servidor.log().contains(
            QStringLiteral("Id [%1] Usuario [%2]").arg(QString::number(id), programas[i])));
    }
    EXPECT_EQ(servidor.log().count("Conectou"), 3);
    EXPECT_EQ(servidor.host().registro().quantidadeTCP(), 3u);

    // A session that used the database: its connection and registrations go with the disconnect.
    ClienteConexao &primeiro = *clientes[0];
    const qint64 id = primeiro.rpc().sessionId();
    ASSERT_TRUE(primeiro.chama("ConectaBanco", {true}).toBool());
    // This handle is kept past the disconnect, so the test can still ask the connection itself
    // whether it was closed once the registry no longer knows the session.
    const auto conexao = servidor.host().registro().conexaoRegistrada(id);
    ASSERT_TRUE(conexao && conexao->aberta());
    EXPECT_NE(servidor.host().registro().conexaoServer(id), nullptr);
    primeiro.rpc().close();
    // The server handles the disconnect on its own thread, so the closing log line is awaited
    // before the registry and the users table are checked.
    ASSERT_TRUE(
        espera([&] { return servidor.log().contains("Finalizou desconexao " + QString::number(id)); }));
    EXPECT_TRUE(servidor.log().contains("Entrou desconexao " + QString::number(id)));
    EXPECT_FALSE(conexao->aberta());
    EXPECT_FALSE(servidor.host().registro().conhece(id));
    EXPECT_FALSE(servidor.host().usuarios()->linha(id));
    EXPECT_EQ(servidor.host().registro().quantidadeTCP(), 2u);
}

// Tries a wrong password and an empty one. Both logins must throw at the client, and the server
// must keep no row, no "Conectou" line and no counted connection.
TEST(MestrioSessions, AWrongPairNeverReachesTheUsersTable) {
    ServidorMestrio servidor;
    ASSERT_TRUE(servidor.iniciou());
    for (const QString &senha : {QStringLiteral("errada"), QString()}) {
        rpc::Client cliente;
        EXPECT_THROW(cliente.open(servidor.opcoesCliente("Intruso", senha)), rpc::Error);
    }
    // A refused login never got a session, so its disconnect is logged with id 0; two such lines
    // mean that both attempts are over and the checks below see the final state.
    ASSERT_TRUE(espera([&] { return servidor.log().count("Finalizou desconexao 0") == 2; }));
    EXPECT_TRUE(servidor.host().usuarios()->linhas().empty());
    EXPECT_FALSE(servidor.log().contains("Conectou"));
    EXPECT_EQ(servidor.host().registro().quantidadeTCP(), 0u);
}

// Renews the session on a channel that stays open. The old id must vanish from registry and users
// table and the new one take its place, leaving one row, and the old session's database set-up
// must not carry over.
TEST(MestrioSessions, ASecondConnectOnTheChannelReplacesTheFirst) {
    ServidorMestrio servidor;
    ASSERT_TRUE(servidor.iniciou());
    ClienteConexao cliente(servidor.opcoesCliente("Ajustor"));
    const qint64 antiga = cliente.rpc().sessionId();
    ASSERT_TRUE(cliente.chama("ConectaBanco", {true}).toBool());
    const auto conexaoAntiga = servidor.host().registro().conexaoRegistrada(antiga);
    ASSERT_TRUE(conexaoAntiga);

    cliente.rpc().renewSession();
    const qint64 nova = cliente.rpc().sessionId();
    ASSERT_NE(nova, antiga);
    EXPECT_FALSE(servidor.host().registro().conhece(antiga));
    EXPECT_FALSE(servidor.host().usuarios()->linha(antiga));
    EXPECT_TRUE(servidor.host().registro().temSessao(nova));
    EXPECT_TRUE(servidor.host().usuarios()->linha(nova));
    EXPECT_EQ(servidor.host().usuarios()->linhas().size(), 1u);
    // The new session starts with an unconfigured connection of its own.
    EXPECT_EQ(cliente.chama("ExecutaSQLInteger", {"select count(*) from QXS_PROCESSOS"}).toInteger(), -1);
    EXPECT_TRUE(cliente.chama("ConectaBanco", {true}).toBool());
    EXPECT_EQ(cliente.chama("ExecutaSQLInteger", {"select count(*) from QXS_PROCESSOS"}).toInteger(), 0);
}

// A kick removes the session's row, registrations and database connection but leaves the client's
// channel open, so the same client can go on calling and set itself up again with ConectaBanco.
TEST(MestrioSessions, AKickedSessionLosesItsRegistrationsAndConnectsAgain) {
    ServidorMestrio servidor;
    ASSERT_TRUE(servidor.iniciou());
    ClienteConexao cliente(servidor.opcoesCliente("Ajustor"));
    const qint64 id = cliente.rpc().sessionId();
    ASSERT_TRUE(cliente.chama("ConectaBanco", {true}).toBool());
    const auto conexao = servidor.host().registro().conexaoRegistrada(id);

    EXPECT_TRUE(servidor.host().KickUser(id));
    EXPECT_FALSE(servidor.host().usuarios()->linha(id));
    EXPECT_FALSE(servidor.host().registro().conhece(id));
    // Row and registrations are gone when KickUser returns, but the connection may close a little
    // later, so this one is polled.
    ASSERT_TRUE(espera([&] { return !conexao->aberta(); }));

    // Its next call runs on a new, unconfigured connection until it connects again.
    EXPECT_EQ(cliente.chama("ExecutaSQLInteger", {"select count(*) from QXS_PROCESSOS"}).toInteger(), -1);
    EXPECT_FALSE(cliente.chama("GetMensagemErro").toString().isEmpty());
    EXPECT_TRUE(cliente.chama("ConectaBanco", {true}).toBool());
    EXPECT_EQ(cliente.chama("ExecutaSQLInteger", {"select count(*) from QXS_PROCESSOS"}).toInteger(), 0);

    // A row without a session: removed, and the answer is false.
    UsuarioConectado orfa;
    orfa.id = 999999;
    // Put straight into the users table without a login, so the registry has no session for this
    // id.
    servidor.host().usuarios()->insere(orfa);
    EXPECT_FALSE(servidor.host().KickUser(999999));
    EXPECT_FALSE(servidor.host().usuarios()->linha(999999));

    // The disconnect of the kicked client finds no session.
    cliente.rpc().close();
    // The kicked client's channel counts until it closes, so the count falls to 0 only now.
    ASSERT_TRUE(espera([&] { return servidor.host().registro().quantidadeTCP() == 0; }));
    // Awaited before the check for a missing line below, which could otherwise pass merely because
    // the disconnect had not been handled yet.
    ASSERT_TRUE(espera([&] { return servidor.log().contains("Finalizou desconexao 0"); }));
    EXPECT_FALSE(servidor.log().contains("Entrou desconexao " + QString::number(id)));
}

}  // namespace
}  // namespace qxs::server::testing
