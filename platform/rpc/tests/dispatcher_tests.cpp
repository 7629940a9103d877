/*
 * Checks the catalogue, the dispatcher and the connect proof directly, without a socket. A
 * catalogue lists the published methods and providers; a dispatcher is tied to one, takes a
 * factory per class and a handler per method, and checks a request against the catalogue before
 * the handler runs. The instances that the factories make live in a SessionObjects that the caller
 * passes to each request, so a test plays a session by keeping one in scope. The proof tests stand
 * apart and need only the protocol functions.
 */
#include <gtest/gtest.h>

#include "rpc/dispatcher.h"
#include "rpc/errors.h"
#include "rpc/protocol.h"
#include "test_service.h"

using namespace qxs::rpc;

namespace {

const QString kSoma = QStringLiteral("TdmTeste.Soma");

// Runs a call and gives the error's class, or "" when it succeeded.
QString errorClassOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const Error &e) {
        return e.className();
    }
    return {};
}

// Records its own destruction, which lets a test read the order in which instances were freed. The
// log pointer must be set before an object dies, since the destructor uses it without a check, and
// the vector must outlive the object.
struct Order {
    std::vector<QString> *log = nullptr;
    QString name;
    ~Order() { log->push_back(name); }
};

}  // namespace

TEST(RpcCatalogue, NamesAreListedOnceAndFoundWithTheirCase) {
    Catalogue c;
    c.addClass(QStringLiteral("TdmConexaoMestrio")).method(QStringLiteral("CriadmServer"));
    c.addClass(QStringLiteral("TdmQxSS")).method(QStringLiteral("CriaDMServer"));
    // Two classes publish the same method with different capitals, so a lookup that ignored case
    // would accept a spelling that belongs to the other class.
    EXPECT_NE(c.find(QStringLiteral("TdmConexaoMestrio.CriadmServer")), nullptr);
    EXPECT_EQ(c.find(QStringLiteral("TdmConexaoMestrio.CriaDMServer")), nullptr);
    EXPECT_NE(c.find(QStringLiteral("TdmQxSS.CriaDMServer")), nullptr);
    EXPECT_THROW(c.addClass(QStringLiteral("TdmQxSS")).method(QStringLiteral("CriaDMServer")),
                 CatalogueError);
    EXPECT_THROW(c.addClass(QStringLiteral("TdmQxSS"))
                     .provider(QStringLiteral("dspX"), true)
                     .provider(QStringLiteral("dspX"), false),
                 CatalogueError);
    const MethodSpec &spec = testCatalogue().published(QStringLiteral("TdmTeste.Troca"));
    // The result takes the ordinal after the last parameter: Troca has parameters 0 to 2, so its
    // result is 3.
    EXPECT_EQ(spec.resultOrdinal(), 3);
    EXPECT_THROW(testCatalogue().published(QStringLiteral("TdmTeste.Segredo")), CatalogueError);
}

TEST(RpcDispatcher, VerifyNamesEveryEntryWithoutAHandler) {
    Dispatcher d(testCatalogue());
    // A try block is used because the message matters too: it must list every gap at once, methods
    // and providers alike, and not just the first one found.
    try {
        d.verify();
        FAIL() << "an empty dispatcher passed";
    } catch (const CatalogueError &e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("TdmTeste.Soma"), std::string::npos);
        EXPECT_NE(text.find("TdmTeste.dspFixo"), std::string::npos);
        EXPECT_EQ(text.find("TdmTeste.Segredo"), std::string::npos);  // not published: needs no handler
    }
    EXPECT_NO_THROW(testDispatcher()->verify());
}

TEST(RpcDispatcher, BindingsAreCheckedAgainstTheCatalogue) {
    struct Other {
        void f(Call &) {}
    };
    struct Teste {
        void f(Call &) {}
    };
    Dispatcher d(testCatalogue());
    // A class that the catalogue does not list cannot be given a factory.
    EXPECT_THROW(d.addClass<Teste>(QStringLiteral("TdmOutro"),
                                   [](const CallContext &) { return std::make_unique<Teste>(); }),
                 CatalogueError);
    d.addClass<Teste>(QStringLiteral("TdmTeste"),
                      [](const CallContext &) { return std::make_unique<Teste>(); });
    EXPECT_THROW(d.bind(QStringLiteral("TdmTeste.Segredo"), &Teste::f), CatalogueError);  // not published
    EXPECT_THROW(d.bind(QStringLiteral("TdmTeste.soma"), &Teste::f), CatalogueError);     // case differs
    // The member function belongs to Other, while the factory registered for TdmTeste makes a
    // Teste; calling it on that instance would use the wrong type.
    EXPECT_THROW(d.bind(kSoma, &Other::f), CatalogueError);  // another class type
    // This succeeds because the refused bindings above left the method unbound. The second attempt
    // fails because a method takes one handler only.
    d.bind(kSoma, &Teste::f);
    EXPECT_THROW(d.bind(kSoma, &Teste::f), CatalogueError);
}

TEST(RpcDispatcher, RefusesWhatTheCatalogueDoesNotPublishOrMatch) {
    auto d = testDispatcher();
    SessionObjects objects;
    const CallContext context(7, 3, {});
    // One SessionObjects serves all the calls, so the calls that succeed also show that earlier
    // refusals did no harm to the session.
    const auto call = [&](const QString &name, const QCborArray &params) {
        return errorClassOf([&] { d->call(objects, context, name, params); });
    };
    EXPECT_EQ(call(QStringLiteral("TdmTeste.Segredo"), {QCborValue(nullptr)}),
              QStringLiteral("EMethodNotFound"));
    EXPECT_EQ(call(QStringLiteral("TdmTeste.soma"), {1, 2}), QStringLiteral("EMethodNotFound"));
    EXPECT_EQ(call(QStringLiteral("TdmTeste"), {}), QStringLiteral("EMethodNotFound"));
    // Soma takes exactly two parameters: one is too few and three are too many.
    EXPECT_EQ(call(kSoma, {1}), QStringLiteral("EInvalidParameter"));
    EXPECT_EQ(call(kSoma, {1, 2, 3}), QStringLiteral("EInvalidParameter"));
    EXPECT_EQ(call(kSoma, {1, QStringLiteral("2")}), QStringLiteral("EInvalidParameter"));
    // The value is an integer but too large for the parameter: 2 to the power of 40 is
    // 1099511627776, beyond 32 bits. The cast comes first because shifting a plain int that far is
    // undefined.
    EXPECT_EQ(call(kSoma, {1, qint64(1) << 40}), QStringLiteral("EInvalidParameter"));
    EXPECT_EQ(call(kSoma, {1, 2}), QString());
    // The name and parameters are right here, so the handler runs, and the error it raises keeps
    // its own class.
    EXPECT_EQ(call(QStringLiteral("TdmTeste.Falha"), {QStringLiteral("x")}),
              QStringLiteral("EDatabaseError"));
    EXPECT_EQ(call(QStringLiteral("TdmTeste.FalhaConversao"), {}), QStringLiteral("EConvertError"));
}

TEST(RpcDispatcher, VarOutAndResultValuesByOrdinal) {
    auto d = testDispatcher();
    SessionObjects objects;
    const CallContext context(7, 3, {});
    // The caller sends a null to hold the place of the out parameter, so that the count and the
    // ordinals still match the declaration.
    const protocol::Reply troca = d->call(objects, context, QStringLiteral("TdmTeste.Troca"),
                                          {QStringLiteral("olá"), 21, QCborValue(nullptr)});
    ASSERT_EQ(troca.params.size(), 3);
    EXPECT_TRUE(troca.params.at(0).isNull());  // in values do not come back
    EXPECT_EQ(troca.params.at(1).toInteger(), 42);
    EXPECT_EQ(troca.params.at(2).toByteArray(), QStringLiteral("olá").toUtf8());
    EXPECT_EQ(troca.result, QCborValue(true));

    // A var value left alone goes back as sent, an out value left alone as null, and no result is sent.
    const protocol::Reply semSaida =
        d->call(objects, context, QStringLiteral("TdmTeste.SemSaida"), {5, QCborValue(nullptr)});
    EXPECT_EQ(semSaida.params.at(0).toInteger(), 6);
    EXPECT_TRUE(semSaida.params.at(1).isNull());
    // No result at all differs from a null result, which would be a value to send.
    EXPECT_FALSE(semSaida.result.has_value());
}

TEST(RpcDispatcher, CallChecksWhatTheMethodSets) {
    const MethodSpec &spec = testCatalogue().published(QStringLiteral("TdmTeste.Troca"));
    // The Call is built by hand, so its own checks are tested without a dispatcher or a handler.
    Call call(spec, CallContext(1, 1, {}), {QStringLiteral("a"), 1, QCborValue(nullptr)});
    EXPECT_THROW(call.set(0, QStringLiteral("b")), std::invalid_argument);  // in
    EXPECT_THROW(call.set(1, QStringLiteral("b")), std::invalid_argument);  // wrong type
    // Ordinal 4 lies past everything that Troca declares, as its result is already ordinal 3.
    EXPECT_THROW(call.set(4, true), std::invalid_argument);
    EXPECT_THROW(call.arg(2), std::out_of_range);  // out has no incoming value
    EXPECT_THROW(call.setResult(1), std::invalid_argument);
    // This must come before the valid setResult below. It also shows that the refused integer was
    // not kept as the result.
    EXPECT_THROW(call.replyResult(), Error);  // a result is due
    // Null is accepted for an out parameter whatever its declared type.
    call.set(2, QCborValue(nullptr));
    call.setResult(false);
    // A result of false counts as set and must not be taken for a missing one.
    EXPECT_EQ(call.replyResult(), QCborValue(false));
}

TEST(RpcDispatcher, InstancesAreMadeOncePerSessionAndFreedInReverseOrder) {
    // Declared outside the inner block because the instances write to it while the session's
    // objects are being destroyed.
    std::vector<QString> freed;
    int made = 0;
    Catalogue c;
    c.addClass(QStringLiteral("A")).method(QStringLiteral("F"));
    c.addClass(QStringLiteral("B")).method(QStringLiteral("F"));
    Dispatcher d(c);
    d.addClass<Order>(QStringLiteral("A"), [&](const CallContext &) {
        ++made;
        auto order = std::make_unique<Order>();
        order->log = &freed;
        order->name = QStringLiteral("A");
        return order;
    });
    d.addClass<Order>(QStringLiteral("B"), [&](const CallContext &) {
        ++made;
        auto order = std::make_unique<Order>();
        order->log = &freed;
        order->name = QStringLiteral("B");
        return order;
    });
    // The class type is named here because a lambda, unlike a pointer to a member function, offers
    // nothing to deduce it from.
    d.bind<Order>(QStringLiteral("A.F"), [](Order &, Call &) {});
    d.bind<Order>(QStringLiteral("B.F"), [](Order &, Call &) {});
    {
        SessionObjects objects;
        const CallContext context(1, 1, {});
        d.call(objects, context, QStringLiteral("A.F"), {});
        d.call(objects, context, QStringLiteral("B.F"), {});
        // The third call finds the A made by the first, so made stays at 2.
        d.call(objects, context, QStringLiteral("A.F"), {});
        EXPECT_EQ(made, 2);
        EXPECT_TRUE(objects.has(QStringLiteral("B")));
        EXPECT_TRUE(freed.empty());
    }
    // B was made last and is freed first, so an instance may rely on those made before it until
    // its own end.
    EXPECT_EQ(freed, (std::vector<QString>{QStringLiteral("B"), QStringLiteral("A")}));
}

TEST(RpcDispatcher, ProvidersRefuseCommandTextTheyDoNotAllow) {
    auto d = testDispatcher();
    SessionObjects objects;
    const CallContext context(1, 1, {});
    OpenRequest open{QStringLiteral("TdmTeste"), QStringLiteral("dspFixo"), QStringLiteral("select 1"), {}};
    EXPECT_EQ(errorClassOf([&] { d->open(objects, context, open); }), QStringLiteral("EProviderError"));
    // Without command text the same provider opens normally: the text was the reason for the
    // refusal, not the provider.
    open.commandText.reset();
    EXPECT_EQ(errorClassOf([&] { d->open(objects, context, open); }), QString());
    open.provider = QStringLiteral("dspNenhum");
    EXPECT_EQ(errorClassOf([&] { d->open(objects, context, open); }), QStringLiteral("EProviderNotFound"));
    ExecuteRequest execute{
        QStringLiteral("TdmTeste"), QStringLiteral("dspFixo"), QStringLiteral("delete"), {}};
    EXPECT_EQ(errorClassOf([&] { d->execute(objects, context, execute); }), QStringLiteral("EProviderError"));
}

TEST(RpcProtocol, ProofDependsOnNoncePasswordUserAndEveryProperty) {
    const QByteArray nonce = protocol::newNonce();
    ASSERT_EQ(nonce.size(), protocol::kNonceSize);
    EXPECT_NE(protocol::newNonce(), nonce);
    const ClientProperties props = clientProperties(QStringLiteral("Ajustor"));
    const QByteArray proof = protocol::connectProof(nonce, kUser, props, kPassword);
    EXPECT_EQ(proof.size(), 32);
    // The proof is recomputed from the same inputs, as a server holding the password would do, and
    // must come out the same.
    EXPECT_TRUE(protocol::proofMatches(proof, protocol::connectProof(nonce, kUser, props, kPassword)));

    ClientProperties changed = props;
    changed[kClientComputer] += u'x';
    ClientProperties moved = props;  // the same bytes, split between name and value differently
    moved.remove(kClientIp);
    // The first character of the value moves to the end of the name: "ab" with "cd" would become
    // "abc" with "d". Joined without boundaries both read "abcd", so the proof has to mark where
    // each part ends. The value must not be empty, or nothing would move and the case would fail.
    moved.insert(kClientIp + props.value(kClientIp).left(1), props.value(kClientIp).mid(1));
    ClientProperties added = props;
    // An added property with an empty value must still change the proof, because its name counts.
    added.insert(QStringLiteral("extra"), QString());
    const struct {
        const char *what;
        QByteArray other;
    } cases[] = {
        {"password", protocol::connectProof(nonce, kUser, props, kPassword + u'x')},
        {"user", protocol::connectProof(nonce, QStringLiteral("qorv"), props, kPassword)},
        {"nonce", protocol::connectProof(protocol::newNonce(), kUser, props, kPassword)},
        {"property value", protocol::connectProof(nonce, kUser, changed, kPassword)},
        {"property boundary", protocol::connectProof(nonce, kUser, moved, kPassword)},
        {"property added", protocol::connectProof(nonce, kUser, added, kPassword)},
        {"no properties", protocol::connectProof(nonce, kUser, {}, kPassword)},
        {"cut", proof.left(31)},
    };
    for (const auto &c : cases) EXPECT_FALSE(protocol::proofMatches(proof, c.other)) << c.what;
    // Two empty proofs are equal byte for byte but still do not match, so an absent proof cannot
    // pass by comparison with another.
    EXPECT_FALSE(protocol::proofMatches(QByteArray(), QByteArray()));
}
