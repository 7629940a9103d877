// One peer that keeps opening connections and never logs in, against the server's other clients: only its
// own oldest silent connections are closed. Loopback addresses stand for peers (127.0.0.2 the noisy one).
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <QTcpSocket>
#include <memory>
#include <vector>

#include "mestrio_fixture.h"

namespace qxs::server::testing {
namespace {

std::unique_ptr<QTcpSocket> conexaoSilenciosa(quint16 porta, const QString &de) {
    auto socket = std::make_unique<QTcpSocket>();
    if (!socket->bind(QHostAddress(de))) return nullptr;
    socket->connectToHost(QStringLiteral("127.0.0.1"), porta);
    if (!socket->waitForConnected(5000)) return nullptr;
    return socket;
}

TEST(MestrioPeerCap, APeerOfSilentConnectionsDoesNotLockTheOthersOut) {
    ServidorMestrio servidor;
    ASSERT_TRUE(servidor.iniciou()) << servidor.log().toStdString();
    // More than the cap of connections without a session of the whole server (256 by default).
    std::vector<std::unique_ptr<QTcpSocket>> silenciosas;
    for (int i = 0; i < 300; ++i) {
        silenciosas.push_back(conexaoSilenciosa(servidor.porta(), QStringLiteral("127.0.0.2")));
        ASSERT_TRUE(silenciosas.back()) << i;
    }

    std::vector<std::unique_ptr<ClienteConexao>> clientes;
    for (int i = 0; i < 33; ++i) {
        try {
            clientes.push_back(std::make_unique<ClienteConexao>(servidor.opcoesCliente("Envidor")));
        } catch (const std::exception &erro) {
            FAIL() << "login " << i << " refused: " << erro.what();
        }
    }
    const QString log = servidor.log();
    EXPECT_EQ(log.count(QStringLiteral("127.0.0.2")), 1) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Conexão recusada"))) << log.toStdString();
}

}  // namespace
}  // namespace qxs::server::testing
