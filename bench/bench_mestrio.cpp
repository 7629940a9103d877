// The application server against the data-access layer: 16 clients, each running 5 000 ExecutaSQLInteger
// calls on a one-row table through Mestrio on 127.0.0.1, against 16 threads running the same queries
// straight on connections of the data-access layer; each on an embedded database and on a database reached
// through a private Firebird server on loopback, in the same run; and, through the server, 64 and 65
// distinct statement texts in rotation against the server's 64 prepared statements per session.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "db/connection.h"
#include "db_server_testing/firebird_server.h"
#include "rpc/client.h"
#include "schema/system_database.h"
#include "server/catalogue.h"
#include "server/mestrio_service.h"
#include "server/server_config.h"
#include "server/server_secrets.h"
#include "settings/registry.h"

namespace {

constexpr int kClientes = 16;
constexpr int kChamadas = 5000;
const QString kConsulta = QStringLiteral("select count(*) from GER_DBVERSAO");  // one row
const QString kSenha = QStringLiteral("bench-mestrio");

enum Banco { kEmbutido, kServidor };

// The server in this process, on a thread with an event loop, over a fresh database: embedded, or in the
// data folder of a private Firebird server that the server and the direct connections reach on loopback.
class Ambiente {
public:
    explicit Ambiente(Banco tipo) {
        for (const char *nome : {"QXS_SETTINGS_ROOT", "QXS_STATE_ROOT", "QXS_DRIVE_ROOT"})
            setenv(nome, QFile::encodeName(pasta_.path() + "/" + nome).constData(), 1);
        qxs::settings::Registry r(qxs::settings::Hive::Machine);
        if (tipo == kServidor) {
            firebird_ = std::make_unique<qxs::db::testing::FirebirdServer>(pasta_.path() + "/firebird");
            qxs::schema::createSystemDatabase(firebird_->dataFolder() + "/qxs.fdb");
            parametros_ = firebird_->params("qxs.fdb");
            r.writeString(qxs::server::kChaveMestrio, qxs::server::kValorUsuarioSysdba, "SYSDBA");
            r.writeSecret(qxs::server::kChaveMestrio, qxs::server::kValorSenhaSysdba, firebird_->password());
        } else {
            parametros_ = {"FIREBIRD", "", pasta_.path() + "/qxs.fdb", "SYSDBA", ""};
            qxs::schema::createSystemDatabase(parametros_.database);
        }
        r.writeSecret(qxs::server::kChaveMestrio, qxs::server::kValorSenhaRemota, kSenha);
        r.writeInteger(qxs::server::kChaveMestrio, qxs::server::kValorEsperaInicio, 0);
        QFile dat(pasta_.path() + "/" + qxs::server::kArquivoConexao);
        if (!dat.open(QIODevice::WriteOnly)) throw std::runtime_error("ConexaoServidor.dat");
        dat.write("[BANCODADOS]=INTERBASE\r\n[DATABASE]=" + parametros_.database.toUtf8() +
                  "\r\n[PORTA]=VORTELINK:0\r\n[DIRLOG]=" + pasta_.path().toUtf8() + "/\r\n");
        dat.close();
        host_ = std::make_unique<qxs::server::TMestrioService>(pasta_.path());
        contexto_ = new QObject;
        contexto_->moveToThread(&thread_);
        thread_.start();
        bool iniciou = false;
        QMetaObject::invokeMethod(
            contexto_, [&] { iniciou = host_->start(); }, Qt::BlockingQueuedConnection);
        if (!iniciou) throw std::runtime_error("Mestrio did not start");
    }
    ~Ambiente() {
        QMetaObject::invokeMethod(
            contexto_,
            [this] {
                host_->stop();
                host_.reset();
                delete contexto_;
            },
            Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    quint16 porta() const { return host_->porta(); }
    const qxs::db::ConnectionParams &parametros() const { return parametros_; }

private:
    QTemporaryDir pasta_;
    std::unique_ptr<qxs::db::testing::FirebirdServer> firebird_;
    qxs::db::ConnectionParams parametros_;
    QThread thread_;
    QObject *contexto_ = nullptr;
    std::unique_ptr<qxs::server::TMestrioService> host_;
};

// Made on first use (one at a time: each holds the settings of its server) and stopped by main() while the
// application object still exists.
std::unique_ptr<Ambiente> gAmbiente;
Banco gTipo = kEmbutido;

Ambiente &ambiente(Banco tipo) {
    if (!gAmbiente || gTipo != tipo) {
        gAmbiente.reset();
        gAmbiente = std::make_unique<Ambiente>(tipo);
        gTipo = tipo;
    }
    return *gAmbiente;
}

Banco tipoDo(const benchmark::State &state) {
    return state.range(0) == 0 ? kEmbutido : kServidor;
}

// Runs the work of every client on a thread of its own, all released at once; the seconds they take.
template <class Cliente>
double emParalelo(std::vector<std::unique_ptr<Cliente>> &clientes, void (*trabalho)(Cliente &)) {
    std::atomic<int> prontos{0};
    std::atomic<bool> larga{false};
    std::vector<std::thread> threads;
    for (auto &c : clientes)
        threads.emplace_back([&, cliente = c.get()] {
            ++prontos;
            while (!larga) std::this_thread::yield();
            trabalho(*cliente);
        });
    while (prontos < int(clientes.size())) std::this_thread::yield();
    const auto inicio = std::chrono::steady_clock::now();
    larga = true;
    for (auto &t : threads) t.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

struct ClienteRemoto {
    qxs::rpc::Client rpc;
};

// The clients, each with its session and its database connection (ConectaBanco).
std::vector<std::unique_ptr<ClienteRemoto>> clientesConectados(Ambiente &amb) {
    std::vector<std::unique_ptr<ClienteRemoto>> clientes;
    for (int i = 0; i < kClientes; ++i) {
        auto c = std::make_unique<ClienteRemoto>();
        qxs::rpc::ClientOptions o;
        o.host = QStringLiteral("127.0.0.1");
        o.port = amb.porta();
        o.user = QStringLiteral("QORV");
        o.password = kSenha;
        c->rpc.open(o);
        qxs::rpc::MethodCall conecta(c->rpc, qxs::server::catalogoMestrio(), "TdmConexaoMestrio.ConectaBanco");
        conecta.set(0, true);
        conecta.execute();
        if (!conecta.result().toBool()) throw std::runtime_error("ConectaBanco failed");
        clientes.push_back(std::move(c));
    }
    return clientes;
}

void chamadasRemotas(ClienteRemoto &c) {
    qxs::rpc::MethodCall chamada(c.rpc, qxs::server::catalogoMestrio(),
                                 "TdmConexaoMestrio.ExecutaSQLInteger");
    chamada.set(0, kConsulta);
    for (int i = 0; i < kChamadas; ++i) {
        chamada.execute();
        if (chamada.result().toInteger() != 1) throw std::runtime_error("unexpected answer");
    }
}

void BM_MestrioExecutaSQLInteger(benchmark::State &state) {
    Ambiente &amb = ambiente(tipoDo(state));
    for (auto _ : state) {
        auto clientes = clientesConectados(amb);
        state.SetIterationTime(emParalelo(clientes, &chamadasRemotas));
    }
    state.counters["calls/s"] =
        benchmark::Counter(double(kClientes) * kChamadas * state.iterations(), benchmark::Counter::kIsRate);
}

// The rotation: distinct statement texts, each giving the one row's count, run in turn by every client.
int gTextos = 0;

void chamadasEmRodizio(ClienteRemoto &c) {
    qxs::rpc::MethodCall chamada(c.rpc, qxs::server::catalogoMestrio(),
                                 "TdmConexaoMestrio.ExecutaSQLInteger");
    for (int i = 0; i < kChamadas; ++i) {
        chamada.set(0, QStringLiteral("select count(*) from GER_DBVERSAO where %1 >= 0").arg(i % gTextos));
        chamada.execute();
        if (chamada.result().toInteger() != 1) throw std::runtime_error("unexpected answer");
    }
}

// Through the database server, the texts of the rotation (argument 1) against the server's cache of 64
// prepared statements per session (CACHE_COMANDOS): 64 texts stay prepared; with 65 the least recently used
// is always the next one, so every call prepares its text.
void BM_MestrioStatementRotation(benchmark::State &state) {
    Ambiente &amb = ambiente(kServidor);
    gTextos = int(state.range(0));
    for (auto _ : state) {
        auto clientes = clientesConectados(amb);
        state.SetIterationTime(emParalelo(clientes, &chamadasEmRodizio));
    }
    state.counters["calls/s"] =
        benchmark::Counter(double(kClientes) * kChamadas * state.iterations(), benchmark::Counter::kIsRate);
}

struct ClienteDireto {
    qxs::db::Connection conexao;
};

void consultasDiretas(ClienteDireto &c) {
    for (int i = 0; i < kChamadas; ++i) {
        qxs::db::Rows linhas = c.conexao.open(kConsulta);
        if (!linhas.next() || linhas.value(0).toInt() != 1) throw std::runtime_error("unexpected answer");
        linhas.close();
    }
}

void BM_DataAccessSameQuery(benchmark::State &state) {
    Ambiente &amb = ambiente(tipoDo(state));
    for (auto _ : state) {
        std::vector<std::unique_ptr<ClienteDireto>> clientes;
        for (int i = 0; i < kClientes; ++i)
            clientes.push_back(
                std::make_unique<ClienteDireto>(ClienteDireto{qxs::db::Connection::open(amb.parametros())}));
        state.SetIterationTime(emParalelo(clientes, &consultasDiretas));
    }
    state.counters["calls/s"] =
        benchmark::Counter(double(kClientes) * kChamadas * state.iterations(), benchmark::Counter::kIsRate);
}

}  // namespace

// Argument 0: the embedded database; 1: the database through a Firebird server on loopback.
BENCHMARK(BM_MestrioExecutaSQLInteger)
    ->ArgName("servidor")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MestrioStatementRotation)
    ->ArgName("textos")
    ->Arg(64)
    ->Arg(65)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataAccessSameQuery)
    ->ArgName("servidor")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gAmbiente.reset();
    return 0;
}
