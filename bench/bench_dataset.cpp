// Client data sets over the transport against the data-access layer, on 127.0.0.1 and an embedded
// Firebird database, in the same run: a 100 000-row packet opened through a provider against the same
// rows fetched straight from the connection, and 10 000 changes applied through a provider.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QThread>
#include <stdexcept>

#include "dataset/client_data_set.h"
#include "dataset/provider.h"
#include "db/connection.h"
#include "rpc/client.h"
#include "rpc/server.h"
#include "schema/system_database.h"

using namespace qxs;
using dataset::ClientDataSet;
using dataset::Provider;

namespace {

const QString kUser = QStringLiteral("QORV");
const QString kPassword = QStringLiteral("bench");
constexpr int kRows = 100'000;
constexpr int kChanges = 10'000;
// The order by ID makes the first kChanges rows of an opened set the IDs 1 to 10 000, the same
// rows that BM_UpdateRowsThroughTheConnection changes by key.
const QString kSelect = QStringLiteral(
    "select ID, PROCESSO, COMPLEMENTO_SQL, DATAHORA_ENV, NUMERO_DN, STATUS from QXS_COMANDO order by ID");

// The database with kRows commands, made once per run.
class Database {
public:
    Database() {
        if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
        params_ = {QStringLiteral("FIREBIRD"),
                   {},
                   dir_.filePath(QStringLiteral("bench.fdb")),
                   QStringLiteral("SYSDBA"),
                   {}};
        schema::createSystemDatabase(params_.database);
        db::Connection c = db::Connection::open(params_);
        // All rows go in under one transaction with one prepared statement, which spares a commit
        // and a prepare per row. STATUS is left out here; the change benchmarks write it later.
        c.begin();
        db::Statement insert =
            c.prepare(QStringLiteral("insert into QXS_COMANDO (ID, PROCESSO, COMPLEMENTO_SQL, DATAHORA_ENV, "
                                     "NUMERO_DN) values (?, ?, ?, ?, ?)"));
        const db::Timestamp when{QDate(2024, 3, 5), db::TimeOfDay::fromHms(7, 8, 9, 1234)};
        for (int i = 1; i <= kRows; ++i)
            insert.execute(db::Params{db::Value(qint64(i)), db::Value("OSVSD"),
                                      db::Value(QString::number(i * 7)), db::Value(when),
                                      db::Value("12345")});
        c.commit();
    }
    const db::ConnectionParams &params() const { return params_; }

private:
    QTemporaryDir dir_;
    db::ConnectionParams params_;
};

// Built on the first call and kept until the program ends. The benchmarks call it outside their
// timed loops, so filling the table does not count in any result.
Database &database() {
    static Database d;
    return d;
}

// The server-side object behind the class name TdmQxSS, with a connection of its own. The
// provider's function captures this, so the object must stay where it was built; the factory
// therefore hands it out by unique_ptr. The connection is declared first, so it exists before the
// provider and is destroyed after it.
struct Commands {
    explicit Commands(const db::ConnectionParams &params) : connection(db::Connection::open(params)) {}
    db::Connection connection;
    Provider comando{{kSelect,
                      false,
                      {{QStringLiteral("ID")}, {}, dataset::UpdateMode::WhereKeyOnly, false},
                      {},
                      [this]() -> db::Connection & { return connection; },
                      {}}};
};

// The server on a thread of its own with its event loop, as the program's main thread would run it.
class ServerThread {
public:
    ServerThread() {
        rpc::Catalogue catalogue;
        // The class and provider names have to agree here, in addClass and bindProvider below, and
        // in the setRemote calls of the benchmarks.
        catalogue.addClass(QStringLiteral("TdmQxSS")).provider(QStringLiteral("dspComando"), false);
        auto dispatcher = std::make_shared<rpc::Dispatcher>(catalogue);
        // Copied into the factory by value, because the dispatcher keeps that function after this
        // constructor has returned.
        const db::ConnectionParams params = database().params();
        dispatcher->addClass<Commands>(QStringLiteral("TdmQxSS"), [params](const rpc::CallContext &) {
            return std::make_unique<Commands>(params);
        });
        dispatcher->bindProvider<Commands>(QStringLiteral("TdmQxSS"), QStringLiteral("dspComando"),
                                           [](Commands &c) -> rpc::ProviderEndpoint & { return c.comando; });
        // Has no work of its own: it lives in thread_, so that functions invoked with it as
        // context run on that thread.
        context_ = new QObject;
        context_->moveToThread(&thread_);
        thread_.start();
        // The server is created on the thread whose event loop will serve it. The blocking call
        // waits for the function to end, which keeps the captured references valid and makes port_
        // readable right after. It would deadlock if made from thread_ itself.
        QMetaObject::invokeMethod(
            context_,
            [&] {
                rpc::ServerOptions options;
                options.user = kUser;
                options.password = kPassword;
                server_ = std::make_unique<rpc::Server>(dispatcher, options);
                // Port 0 lets the system choose a free port. If listening fails, port_ stays 0 and
                // the check below throws.
                if (server_->listen(QHostAddress::LocalHost, 0)) port_ = server_->port();
            },
            Qt::BlockingQueuedConnection);
        if (!port_) throw std::runtime_error("the server could not listen");
        rpc::ClientOptions options;
        options.host = QStringLiteral("127.0.0.1");
        options.port = port_;
        options.user = kUser;
        options.password = kPassword;
        client_.open(options);
    }
    // The order matters: the client closes while the server still answers, the server is destroyed
    // on the thread that created it, and only then does the event loop quit. After quit() the
    // blocking call would have no loop to run it.
    ~ServerThread() {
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
    rpc::Client &client() { return client_; }

private:
    QThread thread_;
    QObject *context_ = nullptr;
    std::unique_ptr<rpc::Server> server_;
    quint16 port_ = 0;
    rpc::Client client_;
};

// The baseline for the transport: rows are stepped through and counted, with no packet built and
// no set filled.
void BM_FetchRowsFromTheConnection(benchmark::State &state) {
    db::Connection c = db::Connection::open(database().params());
    qint64 rows = 0;
    for (auto _ : state) {
        db::Rows r = c.open(kSelect);
        int n = 0;
        while (r.next()) ++n;
        if (n != kRows) state.SkipWithError("wrong row count");
        rows += n;
    }
    state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}

void BM_OpenPacketThroughTheTransport(benchmark::State &state) {
    ServerThread server;
    qint64 rows = 0;
    for (auto _ : state) {
        // A new set in each round, so the whole packet is requested, sent and decoded every time.
        // The server and the client connection are made once, before the loop.
        ClientDataSet set;
        set.setRemote({&server.client(), QStringLiteral("TdmQxSS"), QStringLiteral("dspComando")});
        set.open();
        if (set.recordCount() != kRows) state.SkipWithError("wrong row count");
        rows += set.recordCount();
    }
    state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}

// The set is opened once and stays open across the rounds. Editing its first 10 000 rows is done
// with the clock paused, which leaves applyUpdates as the measured step.
void BM_ApplyChangesThroughTheTransport(benchmark::State &state) {
    ServerThread server;
    ClientDataSet set;
    set.setRemote({&server.client(), QStringLiteral("TdmQxSS"), QStringLiteral("dspComando")});
    set.open();
    qint64 changes = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new letter each round, so that every edit really changes the value: round 0 writes A,
        // round 1 B, and round 26 A again. The direct update uses small letters, so neither
        // benchmark finds its own values left by the other.
        const QString status = QString(QChar(u'A' + round++ % 26));
        set.first();
        for (int i = 0; i < kChanges; ++i) {
            set.edit();
            set.field(QStringLiteral("STATUS")).setValue(db::Value(status));
            set.post();
            set.next();
        }
        state.ResumeTiming();
        if (set.applyUpdates(0) != 0) state.SkipWithError("changes refused");
        changes += kChanges;
    }
    state.counters["changes/s"] = benchmark::Counter(double(changes), benchmark::Counter::kIsRate);
}

// The rows of the query as the provider holds them before encoding.
const dataset::Packet &packetRows() {
    // Read from the database once and shared by both codec benchmarks, which keeps the query out
    // of their times.
    static const dataset::Packet packet = [] {
        dataset::Packet p;
        db::Connection c = db::Connection::open(database().params());
        db::Rows rows = c.open(kSelect);
        for (const db::Column &column : rows.columns()) p.fields.append(dataset::fieldFromColumn(column));
        while (rows.next()) p.rows.push_back(rows.row());
        return p;
    }();
    return packet;
}

// The codec alone: the provider's encoding of the 100 000 rows, and the client's decoding into a set.
void BM_EncodePacket(benchmark::State &state) {
    const dataset::Packet &packet = packetRows();
    // DoNotOptimize keeps the compiler from dropping an encoding whose result is not used.
    for (auto _ : state) benchmark::DoNotOptimize(dataset::encodePacket(packet));
    state.counters["rows/s"] =
        benchmark::Counter(double(kRows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LoadPacket(benchmark::State &state) {
    // Encoded once before the loop, so only decoding and filling a new set are timed.
    const QCborValue encoded = dataset::encodePacket(packetRows());
    for (auto _ : state) {
        ClientDataSet set;
        set.loadPacket(encoded);
        benchmark::DoNotOptimize(set.recordCount());
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(kRows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The same 10 000 updates by key, prepared once, in one transaction straight on the connection.
void BM_UpdateRowsThroughTheConnection(benchmark::State &state) {
    db::Connection c = db::Connection::open(database().params());
    db::Statement update = c.prepare(QStringLiteral("update QXS_COMANDO set STATUS = ? where ID = ?"));
    int round = 0;
    qint64 changes = 0;
    for (auto _ : state) {
        const QString status = QString(QChar(u'a' + round++ % 26));
        // Begin and commit are inside the timed part, as the cost of making the changes permanent
        // belongs to the comparison.
        c.begin();
        for (int i = 1; i <= kChanges; ++i)
            update.execute(db::Params{db::Value(status), db::Value(qint64(i))});
        c.commit();
        changes += kChanges;
    }
    state.counters["changes/s"] = benchmark::Counter(double(changes), benchmark::Counter::kIsRate);
}

// Real time is used where a server thread or the database does part of the work, since the CPU
// time of the benchmark's own thread would miss it. The two codec benchmarks work in memory and
// keep CPU time, which their rates are then based on.
BENCHMARK(BM_FetchRowsFromTheConnection)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPacketThroughTheTransport)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePacket)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPacket)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateRowsThroughTheConnection)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ApplyChangesThroughTheTransport)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);  // the server's threads run Qt event loops
    benchmark::Initialize(&argc, argv);
    // Initialize takes out the arguments it knows; anything left over, such as a mistyped option,
    // ends the program with 1 before a benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
