// Colektra behind Apache httpd and mod_fcgid on 127.0.0.1, reaching its database through a private Firebird
// server on loopback (forced writes on), the way an installation runs (scripts/run); 1 and 16 concurrent
// clients, one HTTP/1.0 connection per request. In the same run:
//   - AliveTest and a logged request (a method configured "N": DMS1003E answer and one QXS_LOG row) per
//     second, against the same Apache serving static files of the same sizes;
//   - AliveTest through a second Apache whose Colektra has GRAVA_XML=S (request capture and call log);
//   - the logged request against the bare insert of its QXS_LOG row (the row it wrote, copied) through the
//     same Firebird server, one transaction and one commit per row, from client threads with a connection
//     each, the insert prepared once and its count of rows not asked (as the collector inserts it);
//   - a configured request (GetStockInformation for ten parts, a nested loop and a user function), a
//     workshop-order Calculate of ten parts and five labour items and an UpdateOrder of two parts and two
//     known labour codes (each client on its own order) against AliveTest, through Colektra; and
//     GetStockInformation through Colektrix --headless on a database of its own.
// Every case reports the machine's load (the 1-minute figure of /proc/loadavg) at its end as "load1".
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include <QProcess>
#include <QThread>
#include "collector_testing/apache_host.h"
#include "collector_testing/collector_database.h"
#include "collector_testing/collector_requests.h"
#include "collector_testing/configured_services.h"
#include "collector_testing/workshop_order_updates.h"
#include "collector_testing/workshop_orders.h"
#include "db_server_testing/firebird_server.h"
#include "schema/system_database.h"
#include "settings/registry.h"
#include "testsupport/free_port.h"

namespace {

using namespace qxs::collector::testing;

[[gnu::constructor]] void comoUsuarioDoBenchmark() {
    prepareProcessForApache();
}

constexpr int kClientes = 16;
const QStringList kDezPecas = {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9", "P10"};

// The rows of the configured request: ten parts, each with its stock.
void semeiaConfigurado(qxs::db::Connection &c) {
    semeiaBase(c);
    semeiaEstoque(c);
    for (int i = 3; i <= 10; ++i)
        c.execute(
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM, QTD_CONTABIL, "
            "QTD_ALOCADA) values (1, ?, ?, 'Peca', 5, 1)",
            {QString::number(1000 + i), QStringLiteral("P%1").arg(i)});
    configuraServico(c, "GetStockInformation", qxs::common::MontaConfiguracao(documentoEstoque()));
    semeiaOficina(c);
    semeiaAtualizacao(c);
    // One open warranty order per client: order 20000 + i of attendance 30000 + i, a GOL with a warranty
    // requisition.
    for (int i = 0; i < kClientes; ++i) {
        c.execute(
            "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SITUACAO_LANCAMENTO, SITUACAO_OS, "
            "SERVICO_GARANTIA, PROXIMO_SERVICO) values (1, 3, ?, ?, 'A', 1, 1, 1)",
            {20000 + i, 30000 + i});
        c.execute("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, MODELO) values (1, 3, ?, 'GOL')",
                  {30000 + i});
        c.execute(
            "insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, SITUACAO, TIPO_SERVICO_OS, "
            "TIPO_SERVICO, PROXIMA_PECA, PROXIMO_SERVICO) values (1, 3, ?, 1, 1, 'G', 'GAR', 1, 1)",
            {30000 + i});
    }
}

// The order update of client i: two parts and two labour codes of the catalogue.
QByteArray pedidoAtualizacaoCliente(int i) {
    return pedidoAtualizacao(ordemAtualizacao(QString::number(20000 + i)),
                             itemPeca("4711", "2", precoItem("12.50"), oiid("1")) +
                                 itemPeca("4712", "1", precoItem("30.00"), oiid("2")) +
                                 itemServico("01", "23", "45", "6", "150", oiid("3")) +
                                 itemServico("09", "99", "99", "9", "100", oiid("4")))
        .toUtf8();
}

// A calculation of an order of ten parts (four of them in the catalogue, one on the order) and five labour
// items (one in the catalogue for the order's model, one on the order).
QString pedidoCalculoDezCinco() {
    QString itens;
    for (int i = 0; i < 10; ++i)
        itens += itemPeca(QString::number(4711 + i), "2", "            <PRICE>1</PRICE>\r\n");
    for (int i = 0; i < 4; ++i) itens += itemServico("01", "23", "45", QString::number(6 + i), "150");
    itens += itemServico("09", "99", "99", "9", "150");
    return pedidoCalculo(" DEALER=\"12345\"", "          <ORDER_NO>12345</ORDER_NO>\r\n", itens);
}
const QByteArray kPrefixo = "/QorvDms/Colektra.dll";

// The call row as the collector inserts it (the time from the database's clock).
const QString kInsereLinhaLog = QStringLiteral(
    "insert into QXS_LOG (DATA_HORA, ID_SERVICO, ID_REGISTRO, NOME_REGISTRO, TIPO_SERVICO, STATUS, "
    "XML_ENVIADO, "
    "XML_RECEBIDO, NUMERO_DN, ID_COMANDO, ID_DMS, CONVERSATION_ID) values (CURRENT_TIMESTAMP, :ID_SERVICO, "
    ":ID_REGISTRO, '', 'W', 'N', :XML_ENVIADO, :XML_RECEBIDO, :NUMERO_DN, :ID_COMANDO, :ID_DMS, "
    ":CONVERSATION_ID)");
const QStringList kColunasLinhaLog = {"ID_SERVICO", "ID_REGISTRO", "XML_ENVIADO", "XML_RECEBIDO",
                                      "NUMERO_DN",  "ID_COMANDO",  "ID_DMS",      "CONVERSATION_ID"};

double cargaDaMaquina() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return f.readAll().split(' ').value(0).toDouble();
}

struct Ambiente {
    QTemporaryDir pasta;
    std::unique_ptr<qxs::db::testing::FirebirdServer> firebird;
    quint16 porta = qxs::testing::freePort();
    ApacheHost apache;
    quint16 portaCaptura = qxs::testing::freePort();
    ApacheHost apacheCaptura;
    QByteArray alive = pedidoXml("ShopData", "AliveTest", "1", "12345").toUtf8();
    QByteArray registrado = pedidoXml("BusinessPartnerData", "GetPartner", "1", "12345").toUtf8();
    QByteArray configurado = pedidoEstoque("1", kDezPecas).toUtf8();
    QByteArray calculo = pedidoCalculoDezCinco().toUtf8();
    qxs::db::Params linhaLog;  // the values of the call row that the logged request wrote
    quint16 portaColektrix = qxs::testing::freePort();
    QProcess colektrix;
    QString erro;

    ~Ambiente() {
        colektrix.terminate();
        colektrix.waitForFinished(30000);
        apacheCaptura.stop();
        apache.stop();
    }

    Ambiente() {
        QDir().mkpath(pasta.filePath("web"));
        QDir().mkpath(pasta.filePath("web-captura"));
        try {
            firebird = std::make_unique<qxs::db::testing::FirebirdServer>(pasta.filePath("firebird"));
            qxs::schema::createSystemDatabase(firebird->dataFolder() + "/qxs.fdb");
            qxs::db::Connection conexao = qxs::db::Connection::open(firebird->params("qxs.fdb"));
            semeiaConfigurado(conexao);
            // Colektrix's own copy of the same rows, embedded (one process).
            qxs::schema::createSystemDatabase(pasta.filePath("colektrix.fdb"));
            qxs::db::Connection copia =
                qxs::db::Connection::open({"FIREBIRD", "", pasta.filePath("colektrix.fdb"), "SYSDBA", ""});
            semeiaConfigurado(copia);
            // The password of the server's database in the collector's machine settings.
            qputenv("QXS_SETTINGS_ROOT", QFile::encodeName(pasta.filePath("settings")));
            qxs::settings::Registry(qxs::settings::Hive::Machine)
                .writeSecret("Software\\Qorv\\Colektra", "SENHA_PADRAO_BD", firebird->password());
        } catch (const std::exception &e) {
            erro = QString::fromUtf8(e.what());
            return;
        }
        escreveIni(pasta.filePath("web/Colektra.ini"), "FIREBIRD", firebird->database("qxs.fdb"));
        escreveIni(pasta.filePath("web-captura/Colektra.ini"), "FIREBIRD", firebird->database("qxs.fdb"),
                   "GRAVA_XML=S\r\n");
        if (!iniciaApache(apache, "httpd", porta, "web") ||
            !iniciaApache(apacheCaptura, "httpd-captura", portaCaptura, "web-captura"))
            return;
        const QString moduloColektrix = pasta.filePath("colektrix");
        QDir().mkpath(moduloColektrix);
        escreveIni(moduloColektrix + "/Colektrix.ini", "FIREBIRD", pasta.filePath("colektrix.fdb"));
        QStringList ambiente = QProcess::systemEnvironment();
        ambiente << "QXS_MODULE_DIR=" + moduloColektrix;
        colektrix.setEnvironment(ambiente);
        colektrix.start(QCoreApplication::applicationDirPath() + "/Colektrix",
                        {"--headless", "--port", QString::number(portaColektrix), "--address", "127.0.0.1"});
        for (int i = 0; i < 300 && httpRequest(portaColektrix, "GET", "/").status != 200; ++i)
            QThread::msleep(100);
        // Static files of the sizes of the two answers.
        estatico("alive.xml", httpRequest(porta, "POST", kPrefixo + "/ShopData", alive).body.size());
        estatico("registrado.xml",
                 httpRequest(porta, "POST", kPrefixo + "/BusinessPartnerData", registrado).body.size());
        leLinhaLog();
    }

    // An Apache whose Colektra (module folder `modulo`) reaches the database through the server; a first
    // round of requests lets mod_fcgid start its processes.
    bool iniciaApache(ApacheHost &host, const char *pastaApache, quint16 portaApache, const char *modulo) {
        ApacheOptions options;
        options.folder = pasta.filePath(QLatin1String(pastaApache));
        options.port = portaApache;
        options.colektraDir = QCoreApplication::applicationDirPath();
        options.deploySnippet = QStringLiteral(QXS_DEPLOY_SNIPPET);
        options.fcgiEnvironment.insert("QXS_MODULE_DIR", pasta.filePath(QLatin1String(modulo)));
        options.fcgiEnvironment.insert("QXS_SETTINGS_ROOT", pasta.filePath("settings"));
        options.fcgiEnvironment.insert("FIREBIRD_LOCK", qEnvironmentVariable("FIREBIRD_LOCK"));
        if (!host.start(options, &erro)) return false;
        std::vector<std::thread> clientes;
        for (int i = 0; i < kClientes; ++i)
            clientes.emplace_back([this, portaApache] {
                for (int j = 0; j < 20; ++j) httpRequest(portaApache, "POST", kPrefixo + "/ShopData", alive);
            });
        for (std::thread &t : clientes) t.join();
        return true;
    }

    // The values of the call row that the logged request wrote (the newest of its method).
    void leLinhaLog() {
        try {
            qxs::db::Connection c = qxs::db::Connection::open(firebird->params("qxs.fdb"));
            const qxs::db::ResultSet r = c.query("select first 1 " + kColunasLinhaLog.join(", ") +
                                                 " from QXS_LOG where ID_REGISTRO = 'GetPartner' and "
                                                 "TIPO_SERVICO = 'W' order by DATA_HORA desc");
            if (r.rows.empty()) {
                erro = QStringLiteral("the logged request wrote no call row");
                return;
            }
            for (int i = 0; i < kColunasLinhaLog.size(); ++i) linhaLog.set(kColunasLinhaLog[i], r.rows[0][i]);
        } catch (const std::exception &e) {
            erro = QString::fromUtf8(e.what());
        }
    }

    void estatico(const char *nome, qsizetype tamanho) {
        QFile f(pasta.filePath(QStringLiteral("httpd/htdocs/") + QLatin1String(nome)));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(tamanho, 'x'));
    }
};

Ambiente *ambiente = nullptr;

void anotaCarga(benchmark::State &state) {
    if (state.thread_index() == 0) state.counters["load1"] = cargaDaMaquina();
}

void pede(benchmark::State &state, const QByteArray &method, const QByteArray &path, const QByteArray &body,
          quint16 porta = 0) {
    if (!ambiente->erro.isEmpty()) {
        state.SkipWithError(qPrintable(ambiente->erro));
        return;
    }
    qint64 bytes = 0;
    for (auto _ : state) {
        const HttpAnswer r = httpRequest(porta ? porta : ambiente->porta, method, path, body);
        if (r.status != 200) {
            state.SkipWithError("answer other than 200");
            return;
        }
        bytes += r.body.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["answer_bytes"] = benchmark::Counter(
        double(bytes) / double(qMax<qint64>(1, state.iterations())), benchmark::Counter::kAvgThreads);
    anotaCarga(state);
}

void BM_ColektraAliveTest(benchmark::State &state) {
    pede(state, "POST", kPrefixo + "/ShopData", ambiente->alive);
}
void BM_ColektraAliveTestCapturing(benchmark::State &state) {
    pede(state, "POST", kPrefixo + "/ShopData", ambiente->alive, ambiente->portaCaptura);
}
void BM_StaticFileAliveSize(benchmark::State &state) {
    pede(state, "GET", "/alive.xml", {});
}
void BM_ColektraLoggedRequest(benchmark::State &state) {
    pede(state, "POST", kPrefixo + "/BusinessPartnerData", ambiente->registrado);
}
void BM_StaticFileLoggedSize(benchmark::State &state) {
    pede(state, "GET", "/registrado.xml", {});
}

// The logged request's call row inserted and committed, one transaction per row, through the same server.
void BM_LogRowInsertCommit(benchmark::State &state) {
    if (!ambiente->erro.isEmpty()) {
        state.SkipWithError(qPrintable(ambiente->erro));
        return;
    }
    try {
        qxs::db::Connection c = qxs::db::Connection::open(ambiente->firebird->params("qxs.fdb"));
        qxs::db::Statement insere = c.prepare(kInsereLinhaLog);
        for (auto _ : state) {
            c.begin();
            insere.run(ambiente->linhaLog);
            c.commit();
        }
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
        return;
    }
    state.SetItemsProcessed(state.iterations());
    anotaCarga(state);
}

void BM_ColektraConfiguredStock(benchmark::State &state) {
    pede(state, "POST", kPrefixo + "/ShopData", ambiente->configurado);
}
void BM_ColektraCalculate(benchmark::State &state) {
    pede(state, "POST", kPrefixo + "/WorkshopOrder", ambiente->calculo);
}
void BM_ColektraUpdateOrder(benchmark::State &state) {
    pede(state, "POST", kPrefixo + "/WorkshopOrder", pedidoAtualizacaoCliente(state.thread_index()));
}
void BM_ColektrixAliveTest(benchmark::State &state) {
    pede(state, "POST", "/ShopData", ambiente->alive, ambiente->portaColektrix);
}
void BM_ColektrixConfiguredStock(benchmark::State &state) {
    pede(state, "POST", "/ShopData", ambiente->configurado, ambiente->portaColektrix);
}

// AliveTest, the logged request, their baselines and the configured requests at 1 and 16 clients; the order
// update and Colektrix at 16.
void aUmEDezesseis(benchmark::internal::Benchmark *b) {
    b->Threads(1)->Threads(kClientes)->UseRealTime()->MinTime(2);
}
void aDezesseis(benchmark::internal::Benchmark *b) {
    b->Threads(kClientes)->UseRealTime()->MinTime(2);
}
BENCHMARK(BM_ColektraAliveTest)->Apply(aUmEDezesseis);
BENCHMARK(BM_ColektraAliveTestCapturing)->Apply(aUmEDezesseis);
BENCHMARK(BM_StaticFileAliveSize)->Apply(aUmEDezesseis);
BENCHMARK(BM_ColektraLoggedRequest)->Apply(aUmEDezesseis);
BENCHMARK(BM_StaticFileLoggedSize)->Apply(aUmEDezesseis);
BENCHMARK(BM_LogRowInsertCommit)->Apply(aUmEDezesseis);
BENCHMARK(BM_ColektraConfiguredStock)->Apply(aUmEDezesseis);
BENCHMARK(BM_ColektraCalculate)->Apply(aUmEDezesseis);
BENCHMARK(BM_ColektraUpdateOrder)->Apply(aDezesseis);
BENCHMARK(BM_ColektrixAliveTest)->Apply(aDezesseis);
BENCHMARK(BM_ColektrixConfiguredStock)->Apply(aDezesseis);

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Ambiente instancia;
    ambiente = &instancia;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
