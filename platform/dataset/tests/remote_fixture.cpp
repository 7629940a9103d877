/*
 * Runs a complete client and server inside the test process: an RPC server on its own thread, two
 * server classes with database sessions, and a client connected over the loopback address. A call
 * goes from the client through the dispatcher to an instance of a server class, whose providers or
 * methods work on that instance's own connection. Statements run there are gathered in a shared
 * log, while the fixture's direct connection stays outside it, so tests can act as another user
 * without disturbing what they check. Startup and shutdown follow a fixed order, because the
 * server has to be created and destroyed on its own thread.
 */
#include "remote_fixture.h"

#include "dataset/provider.h"
#include "dataset/resolver.h"
#include "rpc/dispatcher.h"

namespace qxs::dataset::testing {

namespace {

using rpc::ParamType;

const QString kUser = QStringLiteral("QORV");
const QString kPassword = QStringLiteral("senha-de-teste");

// Names here must match those bound in the constructor. The flag is true for the providers the
// tests send their own statements to, and agrees with the second value in each Provider's options.
rpc::Catalogue makeCatalogue() {
    rpc::Catalogue catalogue;
    catalogue.addClass("TdmConexaoMestrio")
        .method("ApplyUpdatesMem",
                {rpc::inParam("pDelta", ParamType::Variant), rpc::inParam("pTabela", ParamType::Text),
                 rpc::inParam("pMaxErro", ParamType::Int32)},
                ParamType::Boolean)
        .method("GetMensagemErro", {}, ParamType::Text)
        .provider("dspConsulta", true)
        .provider("dspExecutaDMLParamDS", true);
    catalogue.addClass("TdmQxSS")
        .provider("dspProcesso", false)
        .provider("dspProcComb", false)
        .provider("dspAgDia", true);
    return catalogue;
}

// The session's connection of one server-class instance, with its statements logged.
db::Connection sessionConnection(const db::ConnectionParams &params,
                                 const std::shared_ptr<StatementLog> &log) {
    db::Connection connection = db::Connection::open(params);
    // The observer holds its own share of the log, so the log lives as long as a session can still
    // write to it.
    connection.setObserver([log](const db::StatementTrace &trace) { log->add(trace.sql); });
    return connection;
}

struct Mestrio {
    Mestrio(const db::ConnectionParams &params, const std::shared_ptr<StatementLog> &log)
        : connection(sessionConnection(params, log)) {}

    // Declared before the providers, so it is opened before them and destroyed after them. Their
    // lambdas keep a pointer to this object, which therefore must stay where it was created.
    db::Connection connection;
    QString lastError;
    Provider consulta{{{}, true, {}, {}, [this]() -> db::Connection & { return connection; }, {}}};
    Provider executa{{{}, true, {}, {}, [this]() -> db::Connection & { return connection; }, {}}};

    // The error text is kept for a later GetMensagemErro call on the same instance. A success does
    // not clear it, so it is meaningful only right after a false result.
    void applyUpdatesMem(rpc::Call &call) {
        const TableApply outcome = applyToTable(connection, call.arg(0), call.text(1), call.int32(2));
        if (!outcome.ok) lastError = outcome.errorText;
        call.setResult(outcome.ok);
    }
};

struct QxSS {
    QxSS(const db::ConnectionParams &params, const std::shared_ptr<StatementLog> &log)
        : connection(sessionConnection(params, log)) {}

    db::Connection connection;
    // Has to come before the providers, which copy it while they are being initialised.
    std::function<db::Connection &()> session = [this]() -> db::Connection & { return connection; };
    Provider processo{{"select * from QXS_PROCESSOS where PROCESSO <> '<TODOS>' order by PROCESSO",
                       false,
                       {{"PROCESSO"}, {}, UpdateMode::WhereKeyOnly, false},
                       {},
                       session,
                       {}}};
    Provider procComb{{"select * from QXS_PROCESSOS order by DES_PROCESSO", false, {}, {}, session, {}}};
    // Lists the two key columns, then the display column that is never written. The final true
    // makes column names quoted in the generated SQL; the table name is taken as written.
    Provider agDia{{"select * from QXS_agenda_dia",
                    true,
                    {{"DATAHORA", "PROCESSO"}, {"DES_PROCESSO"}, UpdateMode::WhereKeyOnly, true},
                    {},
                    session,
                    {}}};
};

}  // namespace

// Sessions add statements while the test takes them from another thread, hence the lock.
void StatementLog::add(const QString &sql) {
    std::lock_guard lock(mutex_);
    statements_ << sql;
}

QStringList StatementLog::take() {
    std::lock_guard lock(mutex_);
    // Reading and emptying happen under one lock, so a statement added meanwhile lands in the next
    // take() and is not lost.
    return std::exchange(statements_, {});
}

const rpc::Catalogue &RemoteFixture::catalogue() const {
    static const rpc::Catalogue catalogue = makeCatalogue();
    return catalogue;
}

RemoteFixture::RemoteFixture() : direct_(database_.connect()), log_(std::make_shared<StatementLog>()) {
    auto dispatcher = std::make_shared<rpc::Dispatcher>(catalogue());
    const db::ConnectionParams params = database_.params();
    // A local copy for the factories to capture: they then hold the log itself and not a pointer
    // to the fixture.
    const auto log = log_;
    dispatcher->addClass<Mestrio>("TdmConexaoMestrio", [params, log](const rpc::CallContext &) {
        return std::make_unique<Mestrio>(params, log);
    });
    dispatcher->addClass<QxSS>(
        "TdmQxSS", [params, log](const rpc::CallContext &) { return std::make_unique<QxSS>(params, log); });
    dispatcher->bind<Mestrio>("TdmConexaoMestrio.ApplyUpdatesMem", &Mestrio::applyUpdatesMem);
    dispatcher->bind<Mestrio>("TdmConexaoMestrio.GetMensagemErro",
                              std::function<void(Mestrio &, rpc::Call &)>(
                                  [](Mestrio &m, rpc::Call &call) { call.setResult(m.lastError); }));
    dispatcher->bindProvider<Mestrio>("TdmConexaoMestrio", "dspConsulta",
                                      [](Mestrio &m) -> rpc::ProviderEndpoint & { return m.consulta; });
    dispatcher->bindProvider<Mestrio>("TdmConexaoMestrio", "dspExecutaDMLParamDS",
                                      [](Mestrio &m) -> rpc::ProviderEndpoint & { return m.executa; });
    dispatcher->bindProvider<QxSS>("TdmQxSS", "dspProcesso",
                                   [](QxSS &q) -> rpc::ProviderEndpoint & { return q.processo; });
    dispatcher->bindProvider<QxSS>("TdmQxSS", "dspProcComb",
                                   [](QxSS &q) -> rpc::ProviderEndpoint & { return q.procComb; });
    dispatcher->bindProvider<QxSS>("TdmQxSS", "dspAgDia",
                                   [](QxSS &q) -> rpc::ProviderEndpoint & { return q.agDia; });

    rpc::ServerOptions options;
    options.user = kUser;
    options.password = kPassword;
    // An object living on the server thread, used only as a target for running code there.
    context_ = new QObject;
    context_->moveToThread(&thread_);
    thread_.start();
    // The blocking call waits until the lambda is done, which makes capturing locals by reference
    // valid and port_ ready to read on return.
    QMetaObject::invokeMethod(
        context_,
        [&] {
            server_ = std::make_unique<rpc::Server>(dispatcher, options);
            // Port 0 lets the system pick a free one, so test runs side by side do not collide.
            // port_ is set only when listening succeeds.
            if (server_->listen(QHostAddress::LocalHost, 0)) port_ = server_->port();
        },
        Qt::BlockingQueuedConnection);
    if (!port_) throw std::runtime_error("the test server could not listen");

    rpc::ClientOptions client;
    client.host = QStringLiteral("127.0.0.1");
    client.port = port_;
    client.user = kUser;
    client.password = kPassword;
    client.connectTimeoutMs = 10000;
    client.callTimeoutMs = 60000;
    client_.open(client);
}

RemoteFixture::~RemoteFixture() {
    // The client goes first, then the server on its own thread, and the thread last: its event
    // loop is still needed to run the lambda below.
    client_.close();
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

void RemoteFixture::bind(ClientDataSet &set, const QString &className, const QString &provider) {
    set.setRemote({&client_, className, provider});
}

// Fetches through a temporary bound set and hands its packet to a new one without a remote.
// Changes to the result can therefore be sent only through applyUpdatesMem().
std::unique_ptr<ClientDataSet> RemoteFixture::retornaDataset(const QString &sql) {
    ClientDataSet consulta;
    bind(consulta, "TdmConexaoMestrio", "dspConsulta");
    consulta.setCommandText(sql);
    consulta.open();
    auto set = std::make_unique<ClientDataSet>();
    set->loadPacket(consulta.packet());
    return set;
}

bool RemoteFixture::applyUpdatesMem(ClientDataSet &set, const QString &table, int maxErrors) {
    if (set.changeCount() == 0) return true;
    rpc::MethodCall call(client_, catalogue(), "TdmConexaoMestrio.ApplyUpdatesMem");
    call.set(0, set.delta()).set(1, table).set(2, maxErrors);
    call.execute();
    const bool ok = call.result().toBool();
    // On failure the log is left as it was, so the same changes can be sent again.
    if (ok) set.mergeChangeLog();
    return ok;
}

QString RemoteFixture::lastError() {
    rpc::MethodCall call(client_, catalogue(), "TdmConexaoMestrio.GetMensagemErro");
    call.execute();
    return call.result().toString();
}

}  // namespace qxs::dataset::testing
