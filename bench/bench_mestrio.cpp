// The application server against the data-access layer: 16 clients, each running 5 000 ExecutaSQLInteger
// calls on a one-row table through Mestrio on 127.0.0.1, against 16 threads running the same queries
// straight on connections of the data-access layer, on one embedded database in the same run.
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

// The server in this process, on a thread with an event loop, over a fresh embedded database.
class Ambiente {
public:
    Ambiente() {
        for (const char *nome : {"QXS_SETTINGS_ROOT", "QXS_STATE_ROOT", "QXS_DRIVE_ROOT"})
            setenv(nome, QFile::encodeName(pasta_.path() + "/" + nome).constData(), 1);
        banco_ = pasta_.path() + "/qxs.fdb";
        qxs::schema::createSystemDatabase(banco_);
        qxs::settings::Registry r(qxs::settings::Hive::Machine);
        r.writeSecret(qxs::server::kChaveMestrio, qxs::server::kValorSenhaRemota, kSenha);
        r.writeInteger(qxs::server::kChaveMestrio, qxs::server::kValorEsperaInicio, 0);
        QFile dat(pasta_.path() + "/" + qxs::server::kArquivoConexao);
        if (!dat.open(QIODevice::WriteOnly)) throw std::runtime_error("ConexaoServidor.dat");
        dat.write("[BANCODADOS]=INTERBASE\r\n[DATABASE]=" + banco_.toUtf8() +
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
    qxs::db::ConnectionParams parametros() const { return {"FIREBIRD", "", banco_, "SYSDBA", ""}; }

private:
    QTemporaryDir pasta_;
    QString banco_;
    QThread thread_;
    QObject *contexto_ = nullptr;
    std::unique_ptr<qxs::server::TMestrioService> host_;
};

// Made on first use and stopped by main() while the application object still exists.
std::unique_ptr<Ambiente> gAmbiente;

Ambiente &ambiente() {
    if (!gAmbiente) gAmbiente = std::make_unique<Ambiente>();
    return *gAmbiente;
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
    for (auto _ : state) {
        std::vector<std::unique_ptr<ClienteRemoto>> clientes;
        for (int i = 0; i < kClientes; ++i) {
            auto c = std::make_unique<ClienteRemoto>();
            qxs::rpc::ClientOptions o;
            o.host = QStringLiteral("127.0.0.1");
            o.port = ambiente().porta();
            o.user = QStringLiteral("QORV");
            o.password = kSenha;
            c->rpc.open(o);
            qxs::rpc::MethodCall conecta(c->rpc, qxs::server::catalogoMestrio(),
                                         "TdmConexaoMestrio.ConectaBanco");
            conecta.set(0, true);
            conecta.execute();
            if (!conecta.result().toBool()) throw std::runtime_error("ConectaBanco failed");
            clientes.push_back(std::move(c));
        }
        state.SetIterationTime(emParalelo(clientes, &chamadasRemotas));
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
    for (auto _ : state) {
        std::vector<std::unique_ptr<ClienteDireto>> clientes;
        for (int i = 0; i < kClientes; ++i)
            clientes.push_back(std::make_unique<ClienteDireto>(
                ClienteDireto{qxs::db::Connection::open(ambiente().parametros())}));
        state.SetIterationTime(emParalelo(clientes, &consultasDiretas));
    }
    state.counters["calls/s"] =
        benchmark::Counter(double(kClientes) * kChamadas * state.iterations(), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_MestrioExecutaSQLInteger)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataAccessSameQuery)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gAmbiente.reset();
    return 0;
}
