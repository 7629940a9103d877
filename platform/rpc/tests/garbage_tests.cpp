// Seeded random frames against a real server: no crash, the connection closed on garbage, and the
// server keeps serving well-behaved clients.
#include <gtest/gtest.h>

#include <QCborArray>
#include <QtEndian>
#include <random>

#include "raw_connection.h"
#include "rpc/frame.h"
#include "rpc/protocol.h"
#include "test_service.h"

using namespace qxs::rpc;

namespace {

QByteArray randomBytes(std::mt19937 &random, int maxLength) {
    QByteArray bytes;
    const int length = int(random() % (maxLength + 1));
    for (int i = 0; i < length; ++i) bytes.append(char(random()));
    return bytes;
}

QByteArray framed(const QByteArray &payload) {
    char header[4];
    qToBigEndian(quint32(payload.size()), header);
    return QByteArray(header, 4) + payload;
}

// A payload that is never a message the server accepts from this connection: random bytes, a map with
// random content but no known "t", a message cut short, or a well-formed message of the wrong kind.
QByteArray garbage(std::mt19937 &random, bool authenticated) {
    switch (random() % 5) {
        case 0:
            return randomBytes(random, 2000);
        case 1:
            return QByteArray(1, char(0xa0 | (random() % 16))) + randomBytes(random, 200);
        case 2: {
            QCborMap m;
            m.insert(QStringLiteral("t"), QString::fromLatin1(randomBytes(random, 8).toHex()));
            m.insert(QStringLiteral("id"), qint64(random()));
            m.insert(qint64(random() % 10), QCborValue(randomBytes(random, 50)));
            return QCborValue(m).toCbor();
        }
        case 3: {
            const QByteArray message =
                QCborValue(protocol::call(1, QStringLiteral("TdmTeste.Soma"), {1, 2})).toCbor();
            return message.left(qsizetype(random() % message.size()));
        }
        default:
            // Before authentication a call; afterwards a call without an id or a second hello.
            if (!authenticated)
                return QCborValue(protocol::call(1, QStringLiteral("TdmTeste.Soma"), {1, 2})).toCbor();
            return QCborValue(random() % 2 ? protocol::hello(protocol::newNonce())
                                           : QCborMap{{QStringLiteral("t"), QStringLiteral("call")}})
                .toCbor();
    }
}

}  // namespace

TEST(RpcGarbage, SeededRandomFramesCloseTheConnection) {
    HookLog log;
    ServerThread server(log);
    std::mt19937 random(9103);
    constexpr int kRounds = 120;
    for (int round = 0; round < kRounds; ++round) {
        RawConnection raw(server.port());
        const bool authenticated = round % 2 == 1;
        if (authenticated) {
            ASSERT_TRUE(raw.authenticate(kUser, kPassword)) << round;
        } else {
            ASSERT_TRUE(raw.readFrame().has_value()) << round;  // hello
        }
        const QByteArray payload = garbage(random, authenticated);
        ASSERT_TRUE(raw.send(framed(payload)));
        EXPECT_TRUE(raw.waitClosed()) << "round " << round << ": " << payload.toHex().left(80).toStdString();
    }
    ASSERT_TRUE(waitUntil([&] { return server.server().connectionCount() == 0; }));
    EXPECT_EQ(log.copy(log.disconnected).size(), size_t(kRounds));

    Client client;
    client.open(server.clientOptions());
    EXPECT_EQ(client.call(QStringLiteral("TdmTeste.Soma"), {20, 22}).result->toInteger(), 42);
}

TEST(RpcGarbage, MutatedCallsNeverCrashTheServer) {
    // Flipped bytes may still make a valid request: then an answer is fine, and garbage closes.
    HookLog log;
    ServerThread server(log);
    std::mt19937 random(5102);
    const QByteArray call = QCborValue(protocol::call(7, QStringLiteral("TdmTeste.Troca"),
                                                      {QStringLiteral("abc"), 21, QCborValue(nullptr)}))
                                .toCbor();
    for (int round = 0; round < 80; ++round) {
        RawConnection raw(server.port());
        ASSERT_TRUE(raw.authenticate(kUser, kPassword));
        QByteArray mutated = call;
        for (int flips = 1 + int(random() % 3); flips > 0; --flips)
            mutated[qsizetype(random() % mutated.size())] = char(random());
        ASSERT_TRUE(raw.send(framed(mutated)));
        const auto answer = raw.readFrame(3000);
        if (answer) {
            const QString type = protocol::typeOf(*answer);
            EXPECT_TRUE(type == protocol::tag::ret || type == protocol::tag::err) << type.toStdString();
        }
    }
    Client client;
    client.open(server.clientOptions());
    EXPECT_EQ(client.call(QStringLiteral("TdmTeste.Soma"), {1, 1}).result->toInteger(), 2);
}
