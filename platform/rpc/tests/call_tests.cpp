// Calls and provider messages over real sockets on 127.0.0.1.
#include <gtest/gtest.h>

#include <QCborArray>
#include <limits>

#include "raw_connection.h"
#include "rpc/errors.h"
#include "rpc/frame.h"
#include "rpc/protocol.h"
#include "test_service.h"

using namespace qxs::rpc;

namespace {

// Runs each test against its own server and an already connected client. Members are destroyed in
// reverse order of declaration, so the client goes first, then the server, and last the log that
// the server was given. Moving log below server would hand the server a log that is not built yet.
class RpcCall : public ::testing::Test {
protected:
    void SetUp() override { client.open(server.clientOptions()); }

    HookLog log;
    ServerThread server{log};
    Client client;
};

// Hands back a copy of the error so that a test can look at both its class and its text. When f
// throws nothing the class name is empty, so a comparison with the expected class fails. An
// exception of another type passes through and fails the test.
Error errorOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const Error &e) {
        return e;
    }
    return Error(QString(), QString());
}

}  // namespace

TEST_F(RpcCall, VarAndOutParametersRoundTripByOrdinal) {
    // Troca has an in text at ordinal 0, a var integer at 1, an out value at 2 and a Boolean
    // result.
    MethodCall troca(client, testCatalogue(), QStringLiteral("TdmTeste.Troca"));
    troca.set(0, QStringLiteral("relatório")).set(1, 21);
    troca.execute();
    EXPECT_EQ(troca.value(1).toInteger(), 42);
    EXPECT_EQ(troca.value(2).toByteArray(), QStringLiteral("relatório").toUtf8());
    EXPECT_EQ(troca.result(), QCborValue(true));
    EXPECT_THROW(troca.value(0), std::out_of_range);  // an in value does not come back

    // The prepared call is executed again with new values.
    troca.set(1, -5);
    // The outputs of the second run replace those of the first: -5 comes back doubled as -10, not
    // as the earlier 42.
    troca.execute();
    EXPECT_EQ(troca.value(1).toInteger(), -10);

    MethodCall semSaida(client, testCatalogue(), QStringLiteral("TdmTeste.SemSaida"));
    semSaida.set(0, 7).execute();
    EXPECT_EQ(semSaida.value(0).toInteger(), 8);
    EXPECT_TRUE(semSaida.value(1).isNull());  // an out value the server left alone
}

TEST_F(RpcCall, ARecordedRequestIsSentAgainUnderANewId) {
    QList<QCborMap> gravados;
    // The recorder writes to a local list through a reference, while the client belongs to the
    // fixture and outlives that list. It is therefore taken off again before the test ends.
    client.setRecorder([&](const QCborMap &pedido) { gravados << pedido; });
    MethodCall troca(client, testCatalogue(), QStringLiteral("TdmTeste.Troca"));
    troca.set(0, QStringLiteral("x")).set(1, 21).execute();
    client.setRecorder(nullptr);
    ASSERT_EQ(gravados.size(), 1);
    // resend gives back the raw answer message and not a decoded reply, so the id can be read from
    // it before replyFrom unpacks the result.
    const QCborMap resposta = client.resend(gravados[0]);
    EXPECT_NE(protocol::idOf(resposta), protocol::idOf(gravados[0]));
    const auto reply = protocol::replyFrom(resposta);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->result, QCborValue(true));
    troca.set(1, 1).execute();  // the connection goes on in order
    EXPECT_EQ(troca.value(1).toInteger(), 2);
}

TEST_F(RpcCall, MethodCallChecksTheCatalogueBeforeSending) {
    EXPECT_THROW(MethodCall(client, testCatalogue(), QStringLiteral("TdmTeste.Segredo")), CatalogueError);
    EXPECT_THROW(MethodCall(client, testCatalogue(), QStringLiteral("TdmTeste.troca")), CatalogueError);
    MethodCall troca(client, testCatalogue(), QStringLiteral("TdmTeste.Troca"));
    EXPECT_THROW(troca.set(2, QByteArray("x")), std::invalid_argument);  // out
    EXPECT_THROW(troca.set(1, QStringLiteral("21")), std::invalid_argument);
    // There is no value to read before the first execute, even for a var ordinal.
    EXPECT_THROW(troca.value(1), std::logic_error);
    // The refused set of ordinal 1 above stored nothing, so filling ordinal 0 still leaves the
    // call incomplete.
    troca.set(0, QStringLiteral("a"));
    EXPECT_THROW(troca.execute(), std::invalid_argument);  // ordinal 1 unset
    // The log counts what arrived at the server, so a count of 1, from the connect in SetUp, shows
    // that the failures above were all found on the client's side.
    EXPECT_TRUE(log.copy(log.requests).size() == 1);       // only the connect reached the server
}

TEST_F(RpcCall, ServerErrorArrivesWithItsClassAndText) {
    const QString text = QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint \"PK_QXS_LOG\"");
    // Quotation marks in the text, and the accented letters in the conversion error below, must
    // arrive unaltered.
    const Error db = errorOf([&] { client.call(QStringLiteral("TdmTeste.Falha"), {text}); });
    EXPECT_EQ(db.className(), QStringLiteral("EDatabaseError"));
    EXPECT_EQ(db.text(), text);
    const Error conversion = errorOf([&] { client.call(QStringLiteral("TdmTeste.FalhaConversao"), {}); });
    EXPECT_EQ(conversion.className(), QStringLiteral("EConvertError"));
    EXPECT_EQ(conversion.text(), QStringLiteral("'abc' não é um valor inteiro válido"));

    MethodCall falha(client, testCatalogue(), QStringLiteral("TdmTeste.Falha"));
    falha.set(0, QStringLiteral("de novo"));
    EXPECT_THROW(falha.execute(), Error);
    EXPECT_THROW(falha.execute(), Error);  // the call stays usable
    // A server error ends only its own call; the same connection still answers the next one.
    EXPECT_EQ(client.call(QStringLiteral("TdmTeste.Soma"), {2, 3}).result->toInteger(), 5);
}

TEST_F(RpcCall, NamesTheServerDoesNotPublishAreRefused) {
    // The names fail in different ways: unpublished, wrong case in the method, wrong case in the
    // class, unknown method, no class, and empty. Each is sent with one null parameter, and the
    // answer is still about the name and not about the parameters.
    for (const char *name :
         {"TdmTeste.Segredo", "TdmTeste.soma", "tdmteste.Soma", "TdmTeste.Nada", "Soma", ""}) {
        const Error e = errorOf([&] { client.call(QString::fromLatin1(name), {QCborValue(nullptr)}); });
        EXPECT_EQ(e.className(), QStringLiteral("EMethodNotFound")) << name;
    }
    const Error wrongType = errorOf([&] { client.call(QStringLiteral("TdmTeste.Soma"), {1, 2.5}); });
    EXPECT_EQ(wrongType.className(), QStringLiteral("EInvalidParameter"));
    EXPECT_EQ(client.call(QStringLiteral("TdmTeste.Soma"), {2, 3}).result->toInteger(), 5);
}

TEST_F(RpcCall, ValuesKeepNullUnchangedExactIntegersDecimalsTimesAndBytes) {
    QCborMap change;
    // The old and new lists hold values that a careless encoding would blur: null beside
    // unchanged, integers too large for a double to hold exactly, and a decimal of 22 digits that
    // is kept as text for the same reason.
    change.insert(QStringLiteral("old"),
                  QCborArray{QCborValue(nullptr), QStringLiteral("1899-12-30T00:00:00.0000")});
    change.insert(
        QStringLiteral("new"),
        QCborArray{unchangedValue(), QCborValue(nullptr), std::numeric_limits<qint64>::max(),
                   std::numeric_limits<qint64>::min() + 1, QStringLiteral("-123456789012345678.9012"),
                   dateTimeText(46008.0 + 372345678.0 / kTimeTicksPerDay), QByteArray("\0\xff\x01", 3),
                   1.0 / 3});
    const QCborMap delta{{QStringLiteral("changes"), QCborArray{change}}};
    const QCborValue back = *client.call(QStringLiteral("TdmTeste.Eco"), {delta}).result;
    EXPECT_EQ(back, QCborValue(delta));
    const QCborArray values = back.toMap()
                                  .value(QStringLiteral("changes"))
                                  .toArray()
                                  .at(0)
                                  .toMap()
                                  .value(QStringLiteral("new"))
                                  .toArray();
    // Unchanged travels as CBOR undefined and null as CBOR null. If the two were merged, a field
    // set to null could not be told from one left alone.
    EXPECT_TRUE(values.at(0).isUndefined());
    EXPECT_TRUE(values.at(1).isNull());
    EXPECT_EQ(values.at(2).toInteger(), std::numeric_limits<qint64>::max());
    // Day 46008 counted from 1899-12-30 is 2025-12-17. The ticks are tenths of a millisecond:
    // 372345678 of them are 37234.5678 seconds, which is 10:20:34.5678.
    EXPECT_EQ(values.at(5).toString(), QStringLiteral("2025-12-17T10:20:34.5678"));
    // The comparison is exact on purpose: a double narrowed to a float on the way would not be
    // equal.
    EXPECT_EQ(values.at(7).toDouble(), 1.0 / 3);
}

TEST_F(RpcCall, ProviderOpenApplyAndExecute) {
    const QList<ProviderParam> params = {
        {QStringLiteral("PROCESSO"), ParamType::Text, QStringLiteral("OSVAT")},
        {QStringLiteral("VALOR"), ParamType::Decimal, QStringLiteral("10.50")},
        {QStringLiteral("DATA"), ParamType::DateTime, QCborValue(nullptr)}};
    const QCborValue packet = client.openProvider({QStringLiteral("TdmTeste"), QStringLiteral("dspTeste"),
                                                   QStringLiteral("select * from QXS_REGISTROS"), params});
    EXPECT_EQ(packet.toMap().value(QStringLiteral("sql")).toString(),
              QStringLiteral("select * from QXS_REGISTROS"));
    // The test provider returns each parameter as name, type name and value, which shows that the
    // type arrives too, even where the value is null.
    const QCborArray echoed = packet.toMap().value(QStringLiteral("params")).toArray();
    ASSERT_EQ(echoed.size(), 3);
    EXPECT_EQ(echoed.at(0).toArray(),
              (QCborArray{QStringLiteral("PROCESSO"), QStringLiteral("string"), QStringLiteral("OSVAT")}));
    EXPECT_EQ(echoed.at(1).toArray().at(2).toString(), QStringLiteral("10.50"));
    EXPECT_EQ(echoed.at(2).toArray(),
              (QCborArray{QStringLiteral("DATA"), QStringLiteral("datetime"), QCborValue(nullptr)}));
    EXPECT_EQ(packet.toMap().value(QStringLiteral("session")).toInteger(), client.sessionId());

    // dspFixo does not accept command text, so the provider is found but the open is refused. An
    // unknown provider gives a different class, as the next check shows.
    const Error refused = errorOf([&] {
        client.openProvider(
            {QStringLiteral("TdmTeste"), QStringLiteral("dspFixo"), QStringLiteral("select 1"), {}});
    });
    EXPECT_EQ(refused.className(), QStringLiteral("EProviderError"));
    EXPECT_EQ(errorOf([&] {
                  client.openProvider({QStringLiteral("TdmTeste"), QStringLiteral("dspNada"), {}, {}});
              }).className(),
              QStringLiteral("EProviderNotFound"));

    const auto fail = [](bool f) { return QCborMap{{QStringLiteral("fail"), f}}; };
    // The changes at positions 1 and 3 fail. Each reported error holds the position, a code of 100
    // plus the position, and a text.
    const QCborMap delta{
        {QStringLiteral("changes"), QCborArray{fail(false), fail(true), fail(false), fail(true)}}};
    // A limit of -1 lets the apply go on past errors, so both failures are reported.
    const ApplyResult all =
        client.applyProvider({QStringLiteral("TdmTeste"), QStringLiteral("dspTeste"), delta, -1});
    EXPECT_EQ(all.errorCount, 2);
    EXPECT_EQ(all.errors, (QList<ApplyError>{{1, 101, QStringLiteral("falhou 1")},
                                             {3, 103, QStringLiteral("falhou 3")}}));
    // A limit of 0 tolerates no error: the apply stops at the first failure and the count stays at
    // 1, although position 3 would fail too.
    const ApplyResult limited =
        client.applyProvider({QStringLiteral("TdmTeste"), QStringLiteral("dspTeste"), delta, 0});
    EXPECT_EQ(limited.errorCount, 1);

    EXPECT_EQ(client.executeProvider({QStringLiteral("TdmTeste"), QStringLiteral("dspTeste"),
                                      QStringLiteral("delete from QXS_LOG where ID = :ID"), params}),
              3);
}

TEST_F(RpcCall, RequestsOfOneSessionRunOneAtATimeInArrivalOrder) {
    // A raw connection is used because client.call waits for its answer, so it could not have
    // several requests under way. It is also a session of its own, with a fresh counter.
    RawConnection raw(server.port());
    ASSERT_TRUE(raw.authenticate(kUser, kPassword));
    QByteArray burst;
    for (int id = 1; id <= 50; ++id)
        burst += encodeFrame(protocol::call(id, QStringLiteral("TdmTeste.Conta"), {}));
    ASSERT_TRUE(raw.send(burst));  // all at once, before any answer
    for (int id = 1; id <= 50; ++id) {
        // The answers are read in the order they arrive, so an answer that overtook another would
        // show up as a wrong id.
        const auto answer = raw.readFrame();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(protocol::idOf(*answer), id);
        const auto reply = protocol::replyFrom(*answer);
        ASSERT_TRUE(reply && reply->result);
        EXPECT_EQ(reply->result->toInteger(), id);  // the session's instance counted them in order
    }
}
