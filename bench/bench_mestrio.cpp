// The application server against the data-access layer: 1 and 16 clients, each running 5 000
// ExecutaSQLInteger calls on a one-row table through Mestrio on 127.0.0.1, against as many threads running the
// same query straight on connections of the data-access layer that keep their prepared statements as the
// server's sessions do (so both run one cached statement); each on an embedded database and on a database
// reached through a private Firebird server on loopback, in the same run; the rate of calls without database
// work (GetMensagemErro) from 16 clients; and, through the server, 64 and 65 distinct statement texts in
// rotation against the server's 64 prepared statements per session.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "db/connection.h"
#include "rpc/client.h"
#include "server/catalogue.h"
#include "servidor_bench.h"

namespace {

constexpr int kClientes = 16;
constexpr int kChamadas = 5000;
// As many prepared statements as a server session keeps by default (CACHE_COMANDOS).
constexpr std::size_t kComandosMantidos = 64;
const QString kConsulta = QStringLiteral("select count(*) from GER_DBVERSAO");  // one row
const QString kSenha = QStringLiteral("bench-mestrio");


using Banco = qxs::bench::ServidorBench::Banco;
using Ambiente = qxs::bench::ServidorBench;
constexpr Banco kEmbutido = Banco::Embutido;
constexpr Banco kServidor = Banco::Servidor;

// Made on first use (one at a time: each holds the settings of its server) and stopped by main() while the
// application object still exists.
std::unique_ptr<Ambiente> gAmbiente;
Banco gTipo = kEmbutido;

Ambiente &ambiente(Banco tipo) {
    if (!gAmbiente || gTipo != tipo) {
        gAmbiente.reset();
        gAmbiente = std::make_unique<Ambiente>(kSenha, tipo);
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
std::vector<std::unique_ptr<ClienteRemoto>> clientesConectados(Ambiente &amb, int quantos = kClientes) {
    std::vector<std::unique_ptr<ClienteRemoto>> clientes;
    for (int i = 0; i < quantos; ++i) {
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

// Argument 1: the number of clients.
void BM_MestrioExecutaSQLInteger(benchmark::State &state) {
    Ambiente &amb = ambiente(tipoDo(state));
    const int quantos = int(state.range(1));
    for (auto _ : state) {
        auto clientes = clientesConectados(amb, quantos);
        state.SetIterationTime(emParalelo(clientes, &chamadasRemotas));
    }
    state.SetItemsProcessed(std::int64_t(quantos) * kChamadas * state.iterations());
}

// A call without database work: the session's last error text.
void chamadasSemBanco(ClienteRemoto &c) {
    qxs::rpc::MethodCall chamada(c.rpc, qxs::server::catalogoMestrio(), "TdmConexaoMestrio.GetMensagemErro");
    for (int i = 0; i < kChamadas; ++i) {
        chamada.execute();
        if (!chamada.result().toString().isEmpty()) throw std::runtime_error("unexpected answer");
    }
}

void BM_MestrioSemBanco(benchmark::State &state) {
    Ambiente &amb = ambiente(kEmbutido);
    const int quantos = int(state.range(0));
    for (auto _ : state) {
        auto clientes = clientesConectados(amb, quantos);
        state.SetIterationTime(emParalelo(clientes, &chamadasSemBanco));
    }
    state.SetItemsProcessed(std::int64_t(quantos) * kChamadas * state.iterations());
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
    state.SetItemsProcessed(std::int64_t(kClientes) * kChamadas * state.iterations());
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

// The same query on connections that keep their prepared statements, as the server's session connections
// do: the statement is prepared once and run again. Argument 1: the number of clients.
void BM_DataAccessCachedQuery(benchmark::State &state) {
    Ambiente &amb = ambiente(tipoDo(state));
    const int quantos = int(state.range(1));
    for (auto _ : state) {
        std::vector<std::unique_ptr<ClienteDireto>> clientes;
        for (int i = 0; i < quantos; ++i) {
            clientes.push_back(
                std::make_unique<ClienteDireto>(ClienteDireto{qxs::db::Connection::open(amb.parametros())}));
            clientes.back()->conexao.setStatementCacheCapacity(kComandosMantidos);
        }
        state.SetIterationTime(emParalelo(clientes, &consultasDiretas));
    }
    state.SetItemsProcessed(std::int64_t(quantos) * kChamadas * state.iterations());
}

}  // namespace

// Argument 0: the embedded database; 1: the database through a Firebird server on loopback. Argument 1:
// the clients.
BENCHMARK(BM_MestrioExecutaSQLInteger)
    ->ArgNames({"servidor", "clientes"})
    ->ArgsProduct({{0, 1}, {1, kClientes}})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MestrioSemBanco)
    ->ArgName("clientes")
    ->Arg(1)
    ->Arg(kClientes)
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
BENCHMARK(BM_DataAccessCachedQuery)
    ->ArgNames({"servidor", "clientes"})
    ->ArgsProduct({{0, 1}, {1, kClientes}})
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
