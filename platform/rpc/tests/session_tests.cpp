// Sessions over real sockets on 127.0.0.1: admission, refusal, kick, keep-alive, many clients.
#include <gtest/gtest.h>

#include <QSet>
#include <algorithm>
#include <QtEndian>
#include <thread>

#include "raw_connection.h"
#include "rpc/errors.h"
#include "rpc/frame.h"
#include "test_service.h"

using namespace qxs::rpc;

namespace {

// Answers with the session its call runs in, so it also serves as a check that a connection is
// still served.
const QString kSessao = QStringLiteral("TdmTeste.Sessao");

// Gives the server's view of the session, to be compared with the id the client holds. Sessao sets
// a result on each call, so the optional is read directly.
qint64 sessionOf(Client &client) {
    return client.call(kSessao, {}).result->toInteger();
}

}  // namespace

// Compares one session as seen from four sides: the client, a call, the connect hook and the
// server's list. Then it follows the session to its end.
TEST(RpcSession, RightPairIsAdmittedWithItsPropertiesAndGetsIdSession) {
    HookLog log;
    ServerThread server(log);
    Client client;
    client.open(server.clientOptions());

    // A session id is above 0; 0 is what the disconnect hook reports for a connection that never
    // got one.
    ASSERT_GT(client.sessionId(), 0);
    EXPECT_EQ(client.sessionProperties().value(kIdSession), QString::number(client.sessionId()));
    EXPECT_EQ(sessionOf(client), client.sessionId());

    const auto connected = log.copy(log.connected);
    ASSERT_EQ(connected.size(), 1u);
    EXPECT_EQ(connected[0].session, client.sessionId());
    EXPECT_EQ(connected[0].user, kUser);
    EXPECT_EQ(connected[0].peerAddress, QHostAddress(QHostAddress::LocalHost));
    // clientOptions() fills in the same fixed properties for the same program name, so a second
    // call gives the values that were sent.
    const ClientProperties sent = clientProperties(QStringLiteral("Ajustor"));
    for (const QString &name :
         {kClientCurrentUser, kClientComputer, kClientIp, kClientConnectTime, kClientBuildDate})
        EXPECT_EQ(connected[0].property(name), sent.value(name)) << name.toStdString();
    // The client did not send this one: the server adds it before the connect hook runs.
    EXPECT_EQ(connected[0].property(kIdSession), QString::number(client.sessionId()));

    const auto sessions = server.server().sessions();
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions[0].session, client.sessionId());
    EXPECT_EQ(sessions[0].property(kClientComputer), QStringLiteral("estacao-07"));

    client.close();
    // The server learns of the close on a thread of its own, so the record has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return log.copy(log.disconnected).size() == 1; }));
    EXPECT_EQ(log.copy(log.disconnected)[0].session, connected[0].session);
    // No second wait: once the disconnect hook has run, the session must already be off the list.
    EXPECT_TRUE(server.server().sessions().isEmpty());
}

TEST(RpcSession, WrongPairIsRefusedWithNothingRegistered) {
    HookLog log;
    ServerThread server(log);
    // In order: wrong password, wrong user, right user with an empty password, and nothing at all.
    const std::pair<QString, QString> pairs[] = {{kUser, kPassword + u'!'},
                                                 {QStringLiteral("qorv"), kPassword},
                                                 {kUser, QString()},
                                                 {QString(), QString()}};
    for (const auto &[user, password] : pairs) {
        Client client;
        try {
            client.open(server.clientOptions(user, password));
            // An open() that returns means the pair was admitted; FAIL() also leaves the test.
            FAIL() << "admitted " << user.toStdString() << "/" << password.toStdString();
        } catch (const Error &e) {
            EXPECT_EQ(e.className(), QStringLiteral("EConnectionRefused"));
            EXPECT_FALSE(e.text().isEmpty());
        }
        EXPECT_FALSE(client.isOpen());
    }
    // Waiting for all four ends first makes the checks for empty lists below meaningful: no
    // attempt is still under way.
    ASSERT_TRUE(waitUntil([&] { return log.copy(log.disconnected).size() == std::size(pairs); }));
    EXPECT_TRUE(log.copy(log.connected).empty());
    // An admitted connect is recorded as a request of kind Connect, so an empty list shows that a
    // refused one is not reported as a request.
    EXPECT_TRUE(log.copy(log.requests).empty());
    // Each refused connection ends once, without a session. The ends may come in another order than the
    // connections: each is told on its own session's thread.
    auto opened = log.copy(log.opened);
    const auto disconnected = log.copy(log.disconnected);
    decltype(opened) ended;
    for (const auto &end : disconnected) {
        ended.push_back(end.channel);
        EXPECT_EQ(end.session, 0);
    }
    // With both lists sorted, ends told as 2, 1, 4, 3 still match channels opened as 1, 2, 3, 4,
    // while a channel told twice or not at all does not.
    std::sort(opened.begin(), opened.end());
    std::sort(ended.begin(), ended.end());
    EXPECT_EQ(ended, opened);
    EXPECT_TRUE(server.server().sessions().isEmpty());
}

// Only the pair's user is admitted, and the proof covers the name and the properties as sent: a name or
// a property changed on the way is refused like a wrong password.
TEST(RpcSession, TheProofCoversTheUserNameAndTheProperties) {
    HookLog log;
    ServerThread server(log);
    const ClientProperties props = clientProperties(QStringLiteral("Ajustor"));
    // Differs from `props` in one value, so nothing but that value can cause the refusal.
    ClientProperties changed = props;
    changed[kClientCurrentUser] = QStringLiteral("outro");
    const QString admin = QStringLiteral("ADMIN");
    const QString longName(5000, QChar(u'a'));
    // Each row keeps what the connect frame carries apart from what the proof was made over. Where
    // the two differ, the proof does not fit the frame. Where they are equal, the proof fits and
    // the right password was used, so the name alone must lead to the refusal.
    const struct {
        const char *what;
        QString sentUser;
        ClientProperties sentProps;
        QString provenUser;
        ClientProperties provenProps;
    } refused[] = {
        {"proof for the pair's user, sent as another", admin, props, kUser, props},
        {"another name with its own proof", admin, props, admin, props},
        {"empty name", QString(), props, QString(), props},
        {"5 000-character name", longName, props, longName, props},
        {"name in other case", kUser.toLower(), props, kUser.toLower(), props},
        {"a property changed on the way", kUser, changed, kUser, props},
    };
    for (const auto &c : refused) {
        // Each row needs a new connection, because authenticate() starts by reading a hello.
        RawConnection raw(server.port());
        EXPECT_FALSE(raw.authenticate(c.sentUser, c.sentProps, c.provenUser, c.provenProps, kPassword))
            << c.what;
    }
    // The counterpart of the refusals: the same raw path with matching values is admitted, so the
    // rows above did not fail because of how this socket speaks.
    RawConnection right(server.port());
    EXPECT_TRUE(right.authenticate(kUser, props, kUser, props, kPassword));
    const auto connected = log.copy(log.connected);
    // One entry for seven attempts: the six refused ones did not reach the connect hook's record.
    ASSERT_EQ(connected.size(), 1u);
    EXPECT_EQ(connected[0].user, kUser);
    EXPECT_EQ(connected[0].property(kClientCurrentUser), props.value(kClientCurrentUser));
}

// A connection that does not prove the pair in time is closed, silent or trickling; an admitted one stays.
TEST(RpcSession, AConnectionWithoutSessionIsClosedPastTheTimeLimit) {
    HookLog log;
    ServerOptions options = ServerThread::defaultOptions();
    // Short enough to wait out, yet longer than the 200 ms pause between the two bytes below.
    options.authTimeout = std::chrono::milliseconds(400);
    ServerThread server(log, options);
    Client client;
    // Admitted before the others connect, so by the last check this connection is the oldest and
    // well past the limit.
    client.open(server.clientOptions());

    RawConnection silent(server.port());
    RawConnection trickling(server.port());
    ASSERT_TRUE(trickling.readFrame().has_value());    // hello
    ASSERT_TRUE(trickling.send(QByteArray(1, '\0')));  // one byte of a frame header, then another
    // Half the limit, so the second byte goes out while the connection should still be open.
    QThread::msleep(200);
    ASSERT_TRUE(trickling.send(QByteArray(1, '\0')));
    // The hello was not read on this one; waitClosed() drops it on the way to the close.
    EXPECT_TRUE(silent.waitClosed(5000));
    EXPECT_TRUE(trickling.waitClosed(5000));
    // With the 200 ms above, at least 700 ms have passed since the client was admitted, more than
    // the 400 ms limit. A limit that still ran for admitted connections would have closed it.
    QThread::msleep(500);
    EXPECT_EQ(sessionOf(client), client.sessionId());
}

// Past the cap of connections without a session, new ones are closed at once and one line is logged,
// while an admitted client is still served; once the idle ones go, new connections are taken again.
TEST(RpcSession, PastTheCapNewConnectionsAreClosedAtOnce) {
    HookLog log;
    ServerOptions options = ServerThread::defaultOptions();
    options.maxUnauthenticated = 3;
    // Has to be long enough for the three idle connections to hold their places while five more
    // are tried, and short enough for the wait for their end further down.
    options.authTimeout = std::chrono::milliseconds(1500);
    ServerThread server(log, options);
    Client client;
    // An admitted connection must not count towards the cap of 3; if it did, the third idle one
    // below would get no hello.
    client.open(server.clientOptions());

    // RawConnection can be neither copied nor moved, so the vector holds pointers. Keeping them
    // here keeps the sockets open and the places taken.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 3; ++i) {
        idle.push_back(std::make_unique<RawConnection>(server.port()));
        ASSERT_TRUE(idle.back()->readFrame().has_value()) << i;  // accepted: the hello came
    }
    for (int i = 0; i < 5; ++i) {
        RawConnection extra(server.port());
        // No hello may come. An empty answer could also mean that the time ran out, so the next
        // check asks for the close itself.
        EXPECT_FALSE(extra.readFrame(1000).has_value()) << i;
        EXPECT_TRUE(extra.waitClosed(1000)) << i;
    }
    EXPECT_EQ(sessionOf(client), client.sessionId());
    const auto lines = log.copy(log.lines);
    // Five connections were turned away, but the log must hold one line, not five.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("3"))) << lines[0].toStdString();

    // Their own time limit ends the idle connections, which frees the places that the last
    // connection needs.
    for (auto &c : idle) EXPECT_TRUE(c->waitClosed(5000));
    RawConnection later(server.port());
    EXPECT_TRUE(later.authenticate(kUser, kPassword));
}

// One address past its own cap of connections without a session closes its oldest ones, not the newest and
// not another address's; one line names it. Loopback addresses 127.0.0.2 and 127.0.0.3 stand for two peers.
TEST(RpcSession, AnAddressPastItsCapLosesItsOldestConnectionsWithoutASession) {
    HookLog log;
    ServerOptions options = ServerThread::defaultOptions();
    // With at most 3 kept for each of the two addresses, 6 connections stay, below this overall
    // cap of 10. So the cap per address is the one at work here.
    options.maxUnauthenticated = 10;
    options.maxUnauthenticatedPerPeer = 3;
    // Longer than the test can run, so the 17 closures below give one log line.
    options.peerCapLogEvery = std::chrono::hours(1);
    ServerThread server(log, options);

    std::vector<std::unique_ptr<RawConnection>> other;
    // These come first, so they are older than the noisy ones: picking the oldest connection
    // regardless of address would hit them. Three is also exactly the cap, which must still be
    // allowed.
    for (int i = 0; i < 3; ++i) other.push_back(std::make_unique<RawConnection>(server.port(), "127.0.0.3"));
    std::vector<std::unique_ptr<RawConnection>> noisy;
    for (int i = 0; i < 20; ++i) noisy.push_back(std::make_unique<RawConnection>(server.port(), "127.0.0.2"));
    // 20 connections less the 3 that may stay leaves 17, and the oldest must go: indexes 0 to 16.
    for (int i = 0; i < 17; ++i) EXPECT_TRUE(noisy[size_t(i)]->waitClosed(5000)) << i;
    // The address's three newest and the other address's connections stay and can still log in.
    for (int i = 17; i < 20; ++i) EXPECT_TRUE(noisy[size_t(i)]->authenticate(kUser, kPassword)) << i;
    // Logging in proves more than an open socket: the server still takes a proof on these
    // connections.
    for (auto &c : other) EXPECT_TRUE(c->authenticate(kUser, kPassword));
    const auto lines = log.copy(log.lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("127.0.0.2"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("3"))) << lines[0].toStdString();
}

// An exception from the connect hook turns a correct pair into a refusal, and its text must reach
// the client unchanged, accented letter included.
TEST(RpcSession, ConnectHookRefusesWithItsText) {
    HookLog log;
    // Set before the server starts, because the hook reads onConnect on a server thread without
    // taking the lock.
    log.onConnect = [](const SessionInfo &) { throw std::runtime_error("Banco de dados indisponível"); };
    ServerThread server(log);
    Client client;
    try {
        client.open(server.clientOptions());
        FAIL() << "admitted";
    } catch (const Error &e) {
        EXPECT_EQ(e.className(), QStringLiteral("EConnectionRefused"));
        EXPECT_EQ(e.text(), QStringLiteral("Banco de dados indisponível"));
    }
    // The client has its error before the server is done with the connection, so the count is
    // waited for.
    ASSERT_TRUE(waitUntil([&] { return server.server().connectionCount() == 0; }));
    EXPECT_TRUE(server.server().sessions().isEmpty());
}

// The length in the header alone must decide: the server may not wait for a body of that size from
// someone it has not admitted.
TEST(RpcSession, OversizedFrameBeforeAuthenticationClosesTheConnection) {
    HookLog log;
    ServerThread server(log);
    RawConnection raw(server.port());
    ASSERT_TRUE(raw.readFrame().has_value());  // hello
    char header[4];
    // One byte over the limit, the smallest length that must be refused, in the byte order that
    // readFrame() also expects.
    qToBigEndian(quint32(kDefaultMaxFrameBeforeAuth + 1), header);
    ASSERT_TRUE(raw.send(QByteArray(header, 4)));  // the header alone is enough
    EXPECT_TRUE(raw.waitClosed());
    // The end is reported although no session existed, just as for a refused pair.
    ASSERT_TRUE(waitUntil([&] { return log.copy(log.disconnected).size() == 1; }));
    EXPECT_TRUE(log.copy(log.connected).empty());
}

// Checks both sides of the switch: a frame too large before the login passes after it, and the
// larger limit is enforced in its turn.
TEST(RpcSession, AfterAuthenticationTheLargeLimitApplies) {
    HookLog log;
    ServerOptions options = ServerThread::defaultOptions();
    // 1 MiB leaves room for the 300 KiB echo below and stays small enough to go past by a header
    // alone.
    options.maxFrameAfterAuth = 1024 * 1024;
    ServerThread server(log, options);
    Client client;
    client.open(server.clientOptions());
    const QByteArray big(300 * 1024, 'z');  // beyond the limit before authentication
    EXPECT_EQ(client.call(QStringLiteral("TdmTeste.Eco"), {big}).result->toByteArray(), big);

    // A second connection takes the violation, as it will be closed; the client's own connection
    // must stay out of it.
    RawConnection raw(server.port());
    ASSERT_TRUE(raw.authenticate(kUser, kPassword));
    char header[4];
    // The header announces 1048577 bytes where 1048576 are allowed.
    qToBigEndian(quint32(options.maxFrameAfterAuth + 1), header);
    ASSERT_TRUE(raw.send(QByteArray(header, 4)));
    EXPECT_TRUE(raw.waitClosed());
    // Going over the limit ends the one connection that did it, not its neighbour.
    EXPECT_EQ(client.call(QStringLiteral("TdmTeste.Soma"), {1, 2}).result->toInteger(), 3);
}

// An answer larger than the kernel takes at once waits for room while the client reads it; an answer behind
// it waits its turn, and both arrive whole and in order.
TEST(RpcSession, AnAnswerLargerThanTheKernelTakesAtOnceArrivesWholeWithTheNextBehindIt) {
    HookLog log;
    ServerThread server(log);
    RawConnection raw(server.port());
    ASSERT_TRUE(raw.authenticate(kUser, kPassword));
    QByteArray big(24 * 1024 * 1024, '\0');
    // The values repeat every 251 bytes and start 0, 131, 11. As 251 is prime, a lost or swapped
    // block of a power-of-two size shifts the pattern and shows up in the comparison.
    for (qsizetype i = 0; i < big.size(); ++i) big[i] = char(i * 131 % 251);
    // Both calls in one write: the second is read while the first answer is still going out.
    ASSERT_TRUE(raw.send(encodeFrame(protocol::call(1, QStringLiteral("TdmTeste.Eco"), {big})) +
                         encodeFrame(protocol::call(2, QStringLiteral("TdmTeste.Soma"), {1, 2}))));
    // Takes a longer limit than the default 5 s, as 24 MiB have to go up and come back first.
    const auto first = raw.readFrame(30000);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(protocol::idOf(*first), 1);
    const auto echoed = protocol::replyFrom(*first);
    ASSERT_TRUE(echoed && echoed->result);
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both arrays on a failure.
    EXPECT_TRUE(echoed->result->toByteArray() == big);
    // Part of this frame may already sit in the buffer, read along with the end of the first.
    const auto second = raw.readFrame();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(protocol::idOf(*second), 2);
    const auto sum = protocol::replyFrom(*second);
    ASSERT_TRUE(sum && sum->result);
    EXPECT_EQ(sum->result->toInteger(), 3);
}

// A kick marks the session and runs its hook, but closes nothing: the connection, the session id
// and the server object behind it all stay until the client leaves.
TEST(RpcSession, KickedSessionKeepsItsSocketAndItsCallsAreStillDispatched) {
    HookLog log;
    ServerThread server(log);
    Client kicked, other;
    kicked.open(server.clientOptions());
    other.open(server.clientOptions());
    const SessionId id = kicked.sessionId();
    // Conta counts the calls on one server object. The 1 here and the 2 after the kick show that
    // the object was not replaced.
    ASSERT_EQ(kicked.call(QStringLiteral("TdmTeste.Conta"), {}).result->toInteger(), 1);

    EXPECT_TRUE(server.server().kick(id));
    const auto kicks = log.copy(log.kicked);  // synchronous: registrations are gone when kick() returns
    ASSERT_EQ(kicks.size(), 1u);
    EXPECT_EQ(kicks[0].session, id);
    EXPECT_TRUE(kicks[0].kicked);
    EXPECT_EQ(kicks[0].property(kClientCurrentUser), QStringLiteral("Ajustor"));

    EXPECT_TRUE(kicked.isOpen());
    EXPECT_EQ(sessionOf(kicked), id);
    EXPECT_EQ(kicked.call(QStringLiteral("TdmTeste.Chutado"), {}).result, QCborValue(true));
    EXPECT_EQ(kicked.call(QStringLiteral("TdmTeste.Conta"), {}).result->toInteger(), 2);  // same instance
    // The mark belongs to one session; a second client of the same user is not touched.
    EXPECT_EQ(other.call(QStringLiteral("TdmTeste.Chutado"), {}).result, QCborValue(false));
    // A kicked session stays on the server's list and can be told by its flag.
    const auto listed = server.server().session(id);
    ASSERT_TRUE(listed.has_value());
    EXPECT_TRUE(listed->kicked);

    // Neither 0 nor an id that was not given out names a session, so both calls return false and
    // the count of kicks stays at 1.
    EXPECT_FALSE(server.server().kick(0));
    EXPECT_FALSE(server.server().kick(id + 1000));
    EXPECT_EQ(log.copy(log.kicked).size(), 1u);

    kicked.close();
    ASSERT_TRUE(waitUntil([&] { return log.copy(log.disconnected).size() == 1; }));
    EXPECT_EQ(log.copy(log.disconnected)[0].session, id);
    // The flag lasts to the end, so the disconnect hook can tell a kicked session from an ordinary
    // one.
    EXPECT_TRUE(log.copy(log.disconnected)[0].kicked);
}

// post() hands work to a session from outside and returns without waiting for it, so the test
// collects the results under a lock and polls.
TEST(RpcSession, PostedTasksRunOnTheSessionThreadInOrder) {
    HookLog log;
    ServerThread server(log);
    Client client;
    client.open(server.clientOptions());
    std::mutex mutex;
    std::vector<int> ran;
    QThread *taskThread = nullptr;
    // Each task copies i, which changes while earlier tasks may still wait to run. The rest is
    // captured by reference, so the test has to see all three finish before it ends.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(server.server().post(client.sessionId(), [&, i] {
            std::lock_guard lock(mutex);
            ran.push_back(i);
            taskThread = QThread::currentThread();
        }));
    // An unknown session is reported by the return value, and the task is not taken.
    EXPECT_FALSE(server.server().post(client.sessionId() + 1000, [] {}));
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(mutex);
        return ran.size() == 3;
    }));
    // Read without the lock: all three tasks have run and no other writes to the list.
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_NE(taskThread, QThread::currentThread());
    // A null pointer would also pass the check before this one, so it is ruled out separately.
    EXPECT_NE(taskThread, nullptr);
    EXPECT_EQ(sessionOf(client), client.sessionId());  // the session goes on
}

// One connection can carry sessions one after another. The new one must start from fresh state,
// and the old one must leave nothing behind.
TEST(RpcSession, SecondConnectOnOneConnectionReplacesTheSession) {
    HookLog log;
    ServerThread server(log);
    Client client;
    client.open(server.clientOptions());
    const SessionId first = client.sessionId();
    ASSERT_EQ(client.call(QStringLiteral("TdmTeste.Conta"), {}).result->toInteger(), 1);
    // The counter spans the whole process, so 1 also means that no object of an earlier test is
    // still alive.
    ASSERT_EQ(liveTestObjects.load(), 1);

    client.renewSession();
    EXPECT_NE(client.sessionId(), first);
    EXPECT_EQ(client.sessionProperties().value(kIdSession), QString::number(client.sessionId()));
    // Checked without waiting: the old object must be destroyed by the time renewSession()
    // returns.
    EXPECT_EQ(liveTestObjects.load(), 0);  // the first session's instance is gone
    // Counting starts again at 1, so the call reached a new object.
    EXPECT_EQ(client.call(QStringLiteral("TdmTeste.Conta"), {}).result->toInteger(), 1);
    EXPECT_EQ(sessionOf(client), client.sessionId());

    const auto connected = log.copy(log.connected);
    ASSERT_EQ(connected.size(), 2u);
    // Two sessions but one channel: the socket was kept.
    EXPECT_EQ(connected[0].channel, connected[1].channel);
    const auto sessions = server.server().sessions();
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions[0].session, client.sessionId());
    // The disconnect hook tells of the end of a connection, so replacing a session does not
    // trigger it.
    EXPECT_TRUE(log.copy(log.disconnected).empty());
}

TEST(RpcSession, VanishedClientIsDisconnectedByKeepAlive) {
    HookLog log;
    ServerOptions options = ServerThread::defaultOptions();
    // These settings must let the server give up on the peer later than the 1 s check below and
    // within the 20 s wait after it.
    options.keepAlive = KeepAlive{3000, 1000, 2};
    ServerThread server(log, options);
    RawConnection raw(server.port());
    ASSERT_TRUE(raw.authenticate(kUser, kPassword));
    ASSERT_EQ(server.server().sessions().size(), 1);
    // Let the last acknowledgements go out: data left unacknowledged would be found by retransmission.
    QThread::msleep(500);
    if (!raw.vanish()) GTEST_SKIP() << "closing a socket silently needs CAP_NET_ADMIN";
    // Nothing tells the server that the peer is gone until its first probe, seconds later.
    QThread::msleep(1000);
    // Shows that the peer really vanished in silence: a FIN or RST would have been noticed by now,
    // and the test would prove nothing about keep-alive.
    EXPECT_TRUE(log.copy(log.disconnected).empty());
    ASSERT_TRUE(waitUntil([&] { return log.copy(log.disconnected).size() == 1; }, 20000));
    // The end is reported with its session id, not with the 0 of a connection that was never
    // admitted.
    EXPECT_GT(log.copy(log.disconnected)[0].session, 0);
    EXPECT_TRUE(server.server().sessions().isEmpty());
}

// The request hook must run whatever becomes of the request, so the list mixes successful calls, a
// refused one and a failing one.
TEST(RpcSession, PerCallHookSeesEveryRequest) {
    HookLog log;
    ServerThread server(log);
    Client client;
    client.open(server.clientOptions());
    client.call(QStringLiteral("TdmTeste.Soma"), {1, 2});
    // Segredo is in the catalogue as unpublished, so the client gets an error, but the attempt
    // must still be recorded.
    EXPECT_THROW(client.call(QStringLiteral("TdmTeste.Segredo"), {QCborValue(nullptr)}), Error);
    EXPECT_THROW(client.call(QStringLiteral("TdmTeste.Falha"), {QStringLiteral("x")}), Error);
    // Provider requests are recorded under the class and provider names joined by a dot, in the
    // same form as a method.
    client.openProvider({QStringLiteral("TdmTeste"), QStringLiteral("dspTeste"), std::nullopt, {}});
    client.applyProvider({QStringLiteral("TdmTeste"), QStringLiteral("dspTeste"), QCborMap{}, -1});
    client.executeProvider({QStringLiteral("TdmTeste"), QStringLiteral("dspTeste"), QStringLiteral("x"), {}});

    const auto requests = log.copy(log.requests);
    const std::vector<std::pair<RequestKind, QString>> expected = {
        {RequestKind::Connect, QString()},
        {RequestKind::Call, QStringLiteral("TdmTeste.Soma")},
        {RequestKind::Call, QStringLiteral("TdmTeste.Segredo")},
        {RequestKind::Call, QStringLiteral("TdmTeste.Falha")},
        {RequestKind::Open, QStringLiteral("TdmTeste.dspTeste")},
        {RequestKind::Apply, QStringLiteral("TdmTeste.dspTeste")},
        {RequestKind::Execute, QStringLiteral("TdmTeste.dspTeste")},
    };
    // The sizes must match before the loop, which reads both lists by the same index.
    ASSERT_EQ(requests.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(requests[i].kind, expected[i].first) << i;
        EXPECT_EQ(requests[i].name, expected[i].second) << i;
        // This holds for the connect entry too: it already carries the id of the session it
        // created.
        EXPECT_EQ(requests[i].session, client.sessionId()) << i;
    }
}

// A pause begins with an answer and is reported once; only a further request can lead to another
// report.
TEST(RpcSession, ASessionIsReportedIdleOncePerPauseAfterItsAnswers) {
    HookLog log;
    ServerOptions options = ServerThread::defaultOptions();
    options.idleAfter = std::chrono::milliseconds(100);
    ServerThread server(log, options);
    Client client;
    client.open(server.clientOptions());
    client.call(QStringLiteral("TdmTeste.Soma"), {1, 2});
    ASSERT_TRUE(waitUntil([&] { return log.copy(log.idle).size() == 1; }));
    EXPECT_EQ(log.copy(log.idle)[0], client.sessionId());
    // Five times the idle time: a timer that kept repeating would have reported several times by
    // now.
    QThread::msleep(500);
    EXPECT_EQ(log.copy(log.idle).size(), 1u);  // one pause, one report
    // A call that ends in an error is an answer like any other: it ends the first pause and starts
    // the second.
    EXPECT_THROW(client.call(QStringLiteral("TdmTeste.Falha"), {QStringLiteral("x")}), Error);
    ASSERT_TRUE(waitUntil([&] { return log.copy(log.idle).size() == 2; }));
}

TEST(RpcSession, TwoHundredClientsFromSeveralThreadsEachGetTheirOwnSession) {
    HookLog log;
    ServerThread server(log);
    // 8 threads with 25 clients each make 200 sessions, all open at the same moment.
    constexpr int kThreads = 8, kPerThread = 25, kTotal = kThreads * kPerThread;
    std::mutex mutex;
    QSet<qint64> ids;
    std::atomic<int> opened{0}, failures{0};
    std::atomic<bool> release{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Only t is copied, as it changes with the loop. The shared state is used by reference,
        // which holds because the threads are joined before it goes out of scope.
        threads.emplace_back([&, t] {
            std::vector<std::unique_ptr<Client>> clients;
            try {
                for (int i = 0; i < kPerThread; ++i) {
                    auto client = std::make_unique<Client>();
                    ClientOptions options = server.clientOptions();
                    // Names run from cliente-0-0 to cliente-7-24, each used once, so properties
                    // mixed up between sessions would leave fewer than 200 distinct names at the
                    // end.
                    options.properties = clientProperties(QStringLiteral("cliente-%1-%2").arg(t).arg(i));
                    client->open(options);
                    clients.push_back(std::move(client));
                    ++opened;
                }
                // Keeps this thread's clients open until the main thread has counted the sessions.
                waitUntil([&] { return release.load(); }, 60000);
                for (auto &client : clients) {
                    const qint64 id = sessionOf(*client);
                    const qint64 first =
                        client->call(QStringLiteral("TdmTeste.Conta"), {}).result->toInteger();
                    const qint64 second =
                        client->call(QStringLiteral("TdmTeste.Conta"), {}).result->toInteger();
                    // The counts 1 and 2 show that each session has an object of its own; with a
                    // shared one, another client's calls would push them up.
                    if (id != client->sessionId() || first != 1 || second != 2) ++failures;
                    std::lock_guard lock(mutex);
                    ids.insert(id);
                }
            } catch (const std::exception &e) {
                // An exception that left the thread function would end the whole process, so it is
                // turned into a test failure here.
                ADD_FAILURE() << e.what();
                ++failures;
            }
        });
    }
    // A failure ends the wait early, since the full count can then no longer be reached.
    const bool allOpen = waitUntil([&] { return opened.load() == kTotal || failures.load() > 0; }, 60000);
    // EXPECT, not ASSERT: leaving the test here would destroy threads that are not yet joined,
    // which terminates the process.
    EXPECT_TRUE(allOpen);
    EXPECT_EQ(server.server().sessions().size(), kTotal);
    release = true;
    for (auto &thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    // A session id given out twice would be stored once and make the set smaller than 200.
    EXPECT_EQ(ids.size(), kTotal);
    // The clients were destroyed as their threads ended; the server records each end in its own
    // time.
    ASSERT_TRUE(waitUntil([&] { return log.copy(log.disconnected).size() == size_t(kTotal); }, 60000));
    EXPECT_EQ(server.server().connectionCount(), 0);
    const auto connected = log.copy(log.connected);
    QSet<QString> programs;
    for (const SessionInfo &info : connected) programs.insert(info.property(kClientCurrentUser));
    EXPECT_EQ(programs.size(), kTotal);
}

TEST(RpcSession, LostServerEndsTheClientWithATransportError) {
    HookLog log;
    // Held by pointer so that the server can be destroyed while the client still lives.
    auto server = std::make_unique<ServerThread>(log);
    // Taken now, because the last check needs the port after the server object is gone.
    ClientOptions options = server->clientOptions();
    Client client;
    client.open(options);
    server.reset();  // closes every connection and waits for their threads
    // Needs no wait: destroying the server returns after its sessions have ended and told their
    // hooks.
    EXPECT_EQ(log.copy(log.disconnected).size(), 1u);
    EXPECT_THROW(client.call(kSessao, {}), TransportError);
    EXPECT_FALSE(client.isOpen());
    // The client does not connect again by itself; a later call fails in the same way.
    EXPECT_THROW(client.call(kSessao, {}), TransportError);
    EXPECT_THROW(client.open(options), TransportError);  // nobody listens on the port any more
}
