/*
 * Runs a real server for the tests on a thread of its own. testCatalogue() declares the methods
 * and providers of one small class, testDispatcher() binds the same names to code, and
 * ServerThread hands the result to a Server on a free loopback port. HookLog records what the
 * server reports through its hooks, which run on server threads, so tests wait for entries with
 * waitUntil(). The hooks keep the address of their HookLog, so the log must outlive the server.
 */
#include "test_service.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <stdexcept>

#include "rpc/errors.h"
#include "rpc/protocol.h"

using namespace qxs::rpc;

// Atomic because sessions create and destroy their objects on server threads while a test reads
// the count.
std::atomic<int> liveTestObjects{0};

namespace {

// Stands for the runtime's conversion error: its class name must reach the client.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TestProvider : public ProviderEndpoint {
public:
    // The packet tells what the provider received.
    QCborValue open(const OpenRequest &request, const CallContext &context) override {
        QCborMap packet;
        // A request without command text puts an undefined value here, which a test can tell from
        // an empty text.
        packet.insert(QStringLiteral("sql"),
                      request.commandText ? QCborValue(*request.commandText) : QCborValue());
        QCborArray params;
        for (const ProviderParam &p : request.params)
            params.append(QCborArray{p.name, typeName(p.type), p.value});
        packet.insert(QStringLiteral("params"), params);
        packet.insert(QStringLiteral("session"), context.session());
        return packet;
    }
    // Every change whose "fail" entry is true fails with code 100 + its index.
    ApplyResult apply(const ApplyRequest &request, const CallContext &) override {
        ApplyResult result;
        // toMap() and toArray() give empty containers for a value of another type, so a delta
        // without changes yields no errors.
        const QCborArray changes = request.delta.toMap().value(QStringLiteral("changes")).toArray();
        for (qsizetype i = 0; i < changes.size(); ++i) {
            if (!changes.at(i).toMap().value(QStringLiteral("fail")).toBool()) continue;
            // The change at index 2 gives code 102 and the text "falhou 2"; the index lets a test
            // match an error to its change.
            result.errors.append({i, qint32(100 + i), QStringLiteral("falhou %1").arg(i)});
            ++result.errorCount;
            // A negative maxErrors sets no limit. With 0 the first error already stops the loop,
            // with 1 the second does, and later changes are then not looked at.
            if (request.maxErrors >= 0 && result.errorCount > request.maxErrors) break;
        }
        return result;
    }
    qint64 execute(const ExecuteRequest &request, const CallContext &) override {
        // Answers with the number of parameters, which shows that they arrived.
        return request.params.size();
    }
};

// The class behind the calls. Each method shows one trait of a call: arguments, var and out
// values, errors, the call's context, or state kept between calls. Its constructor and destructor
// keep the count of live objects.
class TdmTeste {
public:
    TdmTeste() { ++liveTestObjects; }
    ~TdmTeste() { --liveTestObjects; }

    void soma(Call &call) { call.setResult(call.int32(0) + call.int32(1)); }
    void troca(Call &call) {
        // Argument 1 is both read and written, argument 2 only written: "abc" and 21 come back as
        // 42, three bytes and a true result.
        call.set(1, call.int32(1) * 2);
        call.set(2, call.text(0).toUtf8());
        call.setResult(true);
    }
    // The caller chooses the error's text, so a test can send any wording through.
    void falha(Call &call) { throw Error(QStringLiteral("EDatabaseError"), call.text(0)); }
    // Leaves as an ordinary C++ exception, unlike the library's own Error in falha().
    void falhaConversao(Call &) { throw EConvertError("'abc' não é um valor inteiro válido"); }
    void eco(Call &call) { call.setResult(call.arg(0)); }
    void sessao(Call &call) { call.setResult(call.context().session()); }
    // Counts for this object alone, so a 1 tells a test that it reached a new object.
    void conta(Call &call) { call.setResult(++count_); }
    void chutado(Call &call) { call.setResult(call.context().kicked()); }
    void semSaida(Call &call) { call.set(0, call.int32(0) + 1); }  // leaves its out value and result unset

    TestProvider dspTeste;
    // Runs the same code as dspTeste; the two differ in the flag they get in the catalogue.
    TestProvider dspFixo;

private:
    int count_ = 0;
};

}  // namespace

const Catalogue &testCatalogue() {
    // Built on the first call, which C++ makes thread-safe for a local static, and kept until the
    // program ends, so the returned reference stays valid.
    static const Catalogue catalogue = [] {
        Catalogue c;
        c.addClass(QStringLiteral("TdmTeste"))
            .method(QStringLiteral("Soma"), {inParam("a", ParamType::Int32), inParam("b", ParamType::Int32)},
                    ParamType::Int32)
            .method(QStringLiteral("Troca"),
                    {inParam("pTexto", ParamType::Text), varParam("pNumero", ParamType::Int32),
                     outParam("pFileStr", ParamType::Stream)},
                    ParamType::Boolean)
            .method(QStringLiteral("Falha"), {inParam("pMensagem", ParamType::Text)})
            .method(QStringLiteral("FalhaConversao"))
            .method(QStringLiteral("Eco"), {inParam("pValor", ParamType::Variant)}, ParamType::Variant)
            .method(QStringLiteral("Sessao"), {}, ParamType::Int64)
            .method(QStringLiteral("Conta"), {}, ParamType::Int32)
            .method(QStringLiteral("Chutado"), {}, ParamType::Boolean)
            .method(QStringLiteral("SemSaida"),
                    {varParam("pNumero", ParamType::Int32), outParam("pFileStr", ParamType::Stream)})
            .unpublished(QStringLiteral("Segredo"), {inParam("Sender", ParamType::Object)})
            .provider(QStringLiteral("dspTeste"), true)
            .provider(QStringLiteral("dspFixo"), false);
        return c;
    }();
    return catalogue;
}

// The names bound here have to match those in the catalogue. Segredo, declared there as
// unpublished, has no binding.
std::shared_ptr<Dispatcher> testDispatcher() {
    auto d = std::make_shared<Dispatcher>(testCatalogue());
    // The factory makes a new object each time and ignores the context, so no state passes from
    // one object to the next.
    d->addClass<TdmTeste>(QStringLiteral("TdmTeste"),
                          [](const CallContext &) { return std::make_unique<TdmTeste>(); });
    d->bind(QStringLiteral("TdmTeste.Soma"), &TdmTeste::soma);
    d->bind(QStringLiteral("TdmTeste.Troca"), &TdmTeste::troca);
    d->bind(QStringLiteral("TdmTeste.Falha"), &TdmTeste::falha);
    d->bind(QStringLiteral("TdmTeste.FalhaConversao"), &TdmTeste::falhaConversao);
    d->bind(QStringLiteral("TdmTeste.Eco"), &TdmTeste::eco);
    d->bind(QStringLiteral("TdmTeste.Sessao"), &TdmTeste::sessao);
    d->bind(QStringLiteral("TdmTeste.Conta"), &TdmTeste::conta);
    d->bind(QStringLiteral("TdmTeste.Chutado"), &TdmTeste::chutado);
    d->bind(QStringLiteral("TdmTeste.SemSaida"), &TdmTeste::semSaida);
    // The provider is a member of the object, so the reference is good for as long as that object
    // lives.
    d->bindProvider<TdmTeste>(QStringLiteral("TdmTeste"), QStringLiteral("dspTeste"),
                              [](TdmTeste &o) -> ProviderEndpoint & { return o.dspTeste; });
    d->bindProvider<TdmTeste>(QStringLiteral("TdmTeste"), QStringLiteral("dspFixo"),
                              [](TdmTeste &o) -> ProviderEndpoint & { return o.dspFixo; });
    return d;
}

// Each hook takes the same lock before it appends, since several sessions may report at once from
// different threads.
ServerHooks HookLog::hooks() {
    ServerHooks h;
    h.channelOpened = [this](ChannelId channel, const QHostAddress &) {
        std::lock_guard lock(mutex);
        opened.push_back(channel);
    };
    h.sessionConnected = [this](const SessionInfo &info) {
        // Runs before the entry is added, so when it throws, the refused session is not recorded
        // as connected. It also runs outside the lock, so a slow one does not hold up the other
        // hooks.
        if (onConnect) onConnect(info);
        std::lock_guard lock(mutex);
        connected.push_back(info);
    };
    h.disconnected = [this](const DisconnectInfo &info) {
        std::lock_guard lock(mutex);
        disconnected.push_back(info);
    };
    h.kicked = [this](const SessionInfo &info) {
        std::lock_guard lock(mutex);
        kicked.push_back(info);
    };
    h.request = [this](const RequestInfo &info) {
        std::lock_guard lock(mutex);
        requests.push_back(info);
    };
    h.idle = [this](SessionId session) {
        std::lock_guard lock(mutex);
        idle.push_back(session);
    };
    h.log = [this](const QString &line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    };
    return h;
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        // Comes after the condition, so the condition is tested at least once even with a timeout
        // of 0, and once more after the last sleep.
        if (deadline.hasExpired()) return false;
        QThread::msleep(10);
    }
    return true;
}

ServerOptions ServerThread::defaultOptions() {
    ServerOptions options;
    options.user = kUser;
    options.password = kPassword;
    return options;
}

ServerThread::ServerThread(HookLog &log, ServerOptions options) {
    // An object that lives on the new thread, so that calls queued to it run there.
    context_ = new QObject;
    context_->moveToThread(&thread_);
    thread_.start();
    // The call blocks until the server listens, so port_ is set when the constructor returns and
    // the references captured here stay valid. The server is created on the thread that will run
    // it.
    QMetaObject::invokeMethod(
        context_,
        [&] {
            server_ = std::make_unique<Server>(testDispatcher(), options, log.hooks());
            // Port 0 lets the system pick a free port, so servers of tests running side by side do
            // not collide; the next line reads back which one it was.
            if (!server_->listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("listen failed");
            port_ = server_->port();
        },
        Qt::BlockingQueuedConnection);
}

ServerThread::~ServerThread() {
    // The server is destroyed on the thread it was created on, and the blocking call waits until
    // that is done. The thread's event loop must still be running for this, so quit() comes
    // afterwards.
    QMetaObject::invokeMethod(
        context_,
        [&] {
            server_.reset();
            delete context_;
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

// Gives options that fit this server; a test passes another pair to be refused.
ClientOptions ServerThread::clientOptions(const QString &user, const QString &password) const {
    ClientOptions options;
    options.host = QStringLiteral("127.0.0.1");
    options.port = port_;
    options.user = user;
    options.password = password;
    options.properties = clientProperties(QStringLiteral("Ajustor"));
    options.connectTimeoutMs = 10000;
    options.callTimeoutMs = 30000;
    return options;
}

// All values but the program name are fixed, so a test can call this again to learn what a client
// sent.
ClientProperties clientProperties(const QString &program) {
    return {{kClientCurrentUser, program},
            {kClientComputer, QStringLiteral("estacao-07")},
            {kClientIp, QStringLiteral("10.0.0.7")},
            {kClientConnectTime, QStringLiteral("17/12/2026 10:11:12")},
            {kClientBuildDate, QStringLiteral("17/12/2026")}};
}
