// Colektrix --headless and Colektra behind Apache, each on its own copy of the same seeded database (both
// served by a private Firebird server), asked the same requests: the same answers byte for byte, but for the
// differences of the stand-alone build.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <signal.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <memory>

#include "collector/answers.h"
#include "collector/collector_settings.h"
#include "collector/data_module.h"
#include "collector/module_profile.h"
#include "collector_testing/apache_host.h"
#include "collector_testing/collector_database.h"
#include "collector_testing/collector_requests.h"
#include "collector_testing/configured_services.h"
#include "collector_testing/workshop_order_updates.h"
#include "collector_testing/workshop_orders.h"
#include "db_server_testing/firebird_server.h"
#include "settings/registry.h"
#include "schema_testing/test_database.h"
#include "testsupport/free_port.h"
#include "testsupport/temp_dir.h"
#include "xml/xml.h"

namespace qxs::collector {
namespace {

using namespace qxs::collector::testing;

// Runs before main, and so before gtest builds a fixture or starts a process. It must not use this
// file's own globals such as kPrefixoColektra, since their construction is not sure to have
// happened yet.
[[gnu::constructor]] void comoUsuarioDoTeste() {
    prepareProcessForApache();
}

// Goes before the path for Colektra only: "/ShopData" is asked of Apache as
// "/QorvDms/Colektra.dll/ShopData" and of Colektrix as plain "/ShopData".
const QByteArray kPrefixoColektra = "/QorvDms/Colektra.dll";

// The rows both collectors answer from.
void semeia(db::Connection &c) {
    semeiaBase(c);
    semeiaEstoque(c);
    semeiaOficina(c);
    // Must follow the seeds: an update that matches no row is no error in SQL, so run earlier it
    // would change nothing and say nothing. The literal date keeps the two databases equal
    // whenever they are seeded.
    c.execute("update OFI_ORDEM_SERVICO set DTA_EMISSAO = '2026-03-05' where NRO_OS = 777");
    // The look-up and stock cases of the first test are answered from these two documents, so a
    // change to either shows up in the expected texts there.
    configuraServico(c, "GetEntry", common::MontaConfiguracao(documentoOrdem()));
    configuraServico(c, "GetStockInformation", common::MontaConfiguracao(documentoEstoque()));
}

// Both hosts with their databases, built anew for each test. The order of the members matters: the
// server needs its folder, and baseA and baseB call copia, which uses firebird and modelo.
// Destruction runs the other way, so the processes go before the folders they work in.
class ColektrixEColektra : public ::testing::Test {
protected:
    qxs::testing::TempDir pastaServidor;
    db::testing::FirebirdServer firebird{pastaServidor.path()};
    schema::testing::TestDatabase modelo;
    // Colektra behind Apache.
    QString baseA = copia("a.fdb");
    // Handed to Colektra as QXS_MODULE_DIR. SetUp writes the ini here, and the tests look here for
    // the call log, the capture folder and the SQL trace.
    qxs::testing::TempDir moduloA;
    qxs::testing::TempDir servidorA;
    quint16 portaA = qxs::testing::freePort();
    ApacheHost apache;
    // Colektrix --headless.
    QString baseB = copia("b.fdb");
    qxs::testing::TempDir moduloB;
    // Only a first choice: iniciaColektrix replaces it when the port was taken meanwhile, so read
    // it after SetUp and keep no earlier copy.
    quint16 portaB = qxs::testing::freePort();
    QProcess colektrix;

    // A copy of the empty system database in the server's folder; its name for clients.
    QString copia(const QString &nome) {
        // Called from the initialisers of baseA and baseB, while the fixture is still being built:
        // it may use only members declared above them. The file is in place before a client
        // connects to it.
        QFile::copy(modelo.path(), firebird.dataFolder() + "/" + nome);
        return firebird.database(nome);
    }
    // Opens a new connection at each call. Tests that need a transaction or a held lock must keep
    // the returned object.
    db::Connection conecta(const QString &arquivo) { return db::Connection::open(firebird.params(arquivo)); }

    void SetUp() override {
        // The private server's password is stored before either host starts; the ini files written
        // below are given only the database and some extra lines.
        settings::Registry(settings::Hive::Machine)
            .writeString(kChaveColetor, kValorSenhaPadraoBanco, firebird.password());
        {
            // The block ends the life of both seeding connections before a host starts. Both
            // databases get the same seed in the same order, which the comparisons of answers and
            // rows rest on.
            db::Connection a = conecta("a.fdb");
            semeia(a);
            db::Connection b = conecta("b.fdb");
            semeia(b);
        }
        // Both ini files switch GRAVA_XML on, so that a capture missing from moduloB shows a
        // difference between the builds and not between their settings.
        escreveIni(moduloA.file("Colektra.ini"), "FIREBIRD", baseA, "GRAVA_XML=S\r\n");
        escreveIni(moduloB.file("Colektrix.ini"), "FIREBIRD", baseB, "GRAVA_XML=S\r\n");
        ApacheOptions options;
        options.folder = servidorA.path();
        options.port = portaA;
        options.colektraDir = QStringLiteral(QXS_COLEKTRA_DIR);
        options.deploySnippet = QStringLiteral(QXS_DEPLOY_SNIPPET);
        options.fcgiEnvironment.insert("QXS_MODULE_DIR", moduloA.path());
        // Variables that are not set are left out rather than passed on empty. The sanitizer
        // options are among them, so Colektra's processes run under the same ones as the test.
        for (const char *nome : {"FIREBIRD_LOCK", "QXS_SETTINGS_ROOT", "QXS_STATE_ROOT", "QXS_DRIVE_ROOT",
                                 "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
            if (qEnvironmentVariableIsSet(nome))
                options.fcgiEnvironment.insert(nome, qEnvironmentVariable(nome));
        QString erro;
        // A fatal failure here skips the test's body but not TearDown, which therefore has to cope
        // with an Apache that did not start and a Colektrix that was not launched.
        ASSERT_TRUE(apache.start(options, &erro)) << erro.toStdString();

        // setEnvironment replaces the whole environment, so it starts from the test's own and adds
        // the module folder. Colektra gets only the variables named above.
        QStringList ambiente = QProcess::systemEnvironment();
        ambiente << "QXS_MODULE_DIR=" + moduloB.path();
        colektrix.setEnvironment(ambiente);
        // Stays the last step: a fatal failure inside the helper returns from the helper only, and
        // anything placed after it would still run.
        iniciaColektrix();
    }

    // Colektrix on a free port. It says on its standard output once it listens. Another program may take the
    // port between its choice and Colektrix's bind: Colektrix then ends saying it cannot listen there, and
    // another port is tried.
    void iniciaColektrix() {
        // Lives outside the loop so that the final failure can show what the last attempt wrote.
        QByteArray erros;
        for (int tentativa = 0; tentativa < 3; ++tentativa) {
            colektrix.start(QStringLiteral(QXS_COLEKTRIX),
                            {"--headless", "--port", QString::number(portaB), "--address", "127.0.0.1"});
            ASSERT_TRUE(colektrix.waitForStarted());
            QByteArray saida;
            // Made anew for each attempt, so each has a full minute. The wait ends at the first of
            // three events: the process ends, the text appears or the time runs out.
            const QDeadlineTimer prazo(60'000);
            while (colektrix.state() == QProcess::Running && !saida.contains("atendendo em") &&
                   !prazo.hasExpired()) {
                // The text may arrive in pieces, so the output is gathered and searched as a
                // whole. The short wait lets the loop look at the process state and the deadline
                // about ten times a second.
                colektrix.waitForReadyRead(100);
                saida += colektrix.readAllStandardOutput();
            }
            if (saida.contains("atendendo em")) {
                // The printed line alone is not taken as proof: a real request must be answered
                // before a test may go on.
                ASSERT_EQ(httpRequest(portaB, "GET", "/").status, 200);
                return;
            }
            // Still running without the text means the minute ran out. That is not a lost port, so
            // there is no second try; the process is ended first so that its error output is
            // complete for the message.
            if (colektrix.state() == QProcess::Running) {
                ::kill(pid_t(colektrix.processId()), SIGTERM);
                colektrix.waitForFinished(30'000);
                FAIL() << "Colektrix did not listen on port " << portaB << ": "
                       << colektrix.readAllStandardError().toStdString();
            }
            erros = colektrix.readAllStandardError();
            // Only a failed bind is worth another port. Any other reason would come back on each
            // attempt, so the loop stops and the failure below reports it.
            if (!erros.contains("escutar em")) break;
            portaB = qxs::testing::freePort();
        }
        FAIL() << "Colektrix ended: " << erros.toStdString();
    }

    void TearDown() override {
        // Stopped before its log is read, so that what the processes report while ending, such as
        // leaks, is already in it.
        apache.stop();
        const QString log = apache.errorLog();
        // Not running is a normal state here: the first test ends Colektrix itself, and a failed
        // start leaves none.
        if (colektrix.state() != QProcess::NotRunning) {
            ::kill(pid_t(colektrix.processId()), SIGTERM);
            colektrix.waitForFinished(30'000);
        }
        // Read after the end of the process for the same reason as Apache's log. Attempts that
        // lost their port had their output taken in iniciaColektrix, so this is the output of the
        // last start.
        const QString saida = QString::fromUtf8(colektrix.readAllStandardError());
        // A crash or sanitizer report in a host fails the test even when the answers were right,
        // because a restarted FastCGI process could hide it from the client.
        for (const char *falha : {"Sanitizer", "runtime error:", "terminating forcefully", "segfault"}) {
            EXPECT_FALSE(log.contains(falha)) << log.toStdString();
            EXPECT_FALSE(saida.contains(falha)) << saida.toStdString();
        }
    }

    HttpAnswer colektra(const QByteArray &metodo, const QByteArray &path, const QString &body,
                        const char *origem = nullptr) {
        return httpRequest(portaA, metodo, kPrefixoColektra + path, body.toUtf8(), origem);
    }
    HttpAnswer standalone(const QByteArray &metodo, const QByteArray &path, const QString &body,
                          const char *origem = nullptr) {
        return httpRequest(portaB, metodo, path, body.toUtf8(), origem);
    }
};

// One row of a request table. The tests look for contem in Colektra's answer only; the comparison
// of the two bodies then carries the check over to Colektrix.
struct Pedido {
    const char *nome;
    QByteArray metodo;
    QByteArray path;
    QString body;
    QByteArray contem;  // what the answer holds
    const char *origem = nullptr;
};

TEST_F(ColektrixEColektra, TheSameRequestsGetTheSameAnswers) {
    const QString claim = "      <PARAM NAME=\"ORDER_NO\" VALUE=\"777\"/>\r\n";
    // The requests go out one at a time and in this order to both hosts. The end of the test
    // compares the call rows by position, so sending them in parallel would break that comparison.
    const QList<Pedido> pedidos = {
        {"type N", "POST", "/BusinessPartnerData", pedidoXml("BusinessPartnerData", "GetPartner", "9", "12345"), "DMS1003E"},
        {"unknown method", "POST", "/ShopData", pedidoXml("ShopData", "Nothing", "10", "12345"), "DMS1001E"},
        {"configured look-up", "POST", "/ShopData",
         pedidoXml("ShopData", "GetEntry", "11", "12345", "      <PARAM NAME=\"ORDER_NO\" VALUE=\"777\"/>\r\n"),
         "<ITEM CODE=\"1002\">Vela</ITEM>"},
        {"configured stock", "POST", "/ShopData", pedidoEstoque("12", {"P1", "PX", "P2"}), "DMS1115I"},
        {"claim notification", "POST", "/ClaimProcessing", notificacaoXml("conv-wappo", "<ERRO_GARANTIA/>\r\n"), "mshAccept"},
        {"claim response", "POST", "/ClaimProcessing", notificacaoXml("conv-osvsd", QString(), true), "mshAccept"},
        {"claim request", "POST", "/ClaimProcessing", pedidoXml("ClaimProcessing", "NewClaim", "13", "12345", claim), "<RESPONSE NAME=\"NewClaim\""},
        {"claim, neither request nor answer", "POST", "/ClaimProcessing",
         "<MESSAGE><HEADER><CONVERSATION_ID>x</CONVERSATION_ID></HEADER><COMMAND><A/></COMMAND></MESSAGE>",
         "processReply"},
        {"empty body", "POST", "/ShopData", QString(), "Trunval"},
        {"root", "GET", "/", QString(), "Trunval"},
        {"unknown path", "GET", "/Nada", QString(), "Trunval"},
        {"malformed body", "POST", "/WorkshopOrder", "<MESSAGE><COMMAND><REQUEST NAME=", "DMS1001E"},
        {"peer outside the allow-list", "POST", "/ShopData", pedidoXml("ShopData", "GetEntry", "14", "12345"),
         "Acesso negado", "127.0.0.2"},
    };
    for (const Pedido &p : pedidos) {
        SCOPED_TRACE(p.nome);
        const HttpAnswer a = colektra(p.metodo, p.path, p.body, p.origem);
        const HttpAnswer b = standalone(p.metodo, p.path, p.body, p.origem);
        // Without this check two answers that are wrong in the same way would pass, since the
        // lines below only compare one host with the other.
        EXPECT_TRUE(a.body.contains(p.contem)) << a.body.toStdString();
        EXPECT_EQ(b.status, a.status);
        EXPECT_EQ(b.contentType, a.contentType);
        EXPECT_EQ(b.body.toStdString(), a.body.toStdString());
    }

    // AliveTest on each path: the stand-alone build reports the version 1.0.0.0.
    for (const QByteArray path :
         {"/BusinessPartnerData", "/CustomerVehicleData", "/WorkshopOrder", "/ClaimProcessing", "/ShopData"}) {
        SCOPED_TRACE(path.toStdString());
        // The document names ShopData whatever the path is, so on four of the five paths the two
        // disagree, and the answer must still be 200.
        const QString pedido = pedidoXml("ShopData", "AliveTest", "31", "12345");
        const HttpAnswer a = colektra("POST", path, pedido);
        const HttpAnswer b = standalone("POST", path, pedido);
        ASSERT_EQ(a.status, 200);
        EXPECT_EQ(b.status, 200);
        EXPECT_TRUE(b.body.contains("VERSION=\"1.0.0.0\" VENDOR=")) << b.body.toStdString();
        // The expected text is Colektra's own answer with one attribute changed, so everything
        // else is still compared byte for byte. VENDOR= in the pattern ties the change to that one
        // VERSION attribute.
        QByteArray esperado = a.body;
        esperado.replace("VERSION=\"1.0.0.4\" VENDOR=", "VERSION=\"1.0.0.0\" VENDOR=");
        EXPECT_EQ(b.body.toStdString(), esperado.toStdString());
    }

    // The capture and the call log of GRAVA_XML=S: Colektra only.
    EXPECT_TRUE(QFile::exists(moduloA.file(kArquivoLogChamada)));
    EXPECT_TRUE(QDir(moduloA.file(kPastaCaptura)).exists());
    EXPECT_FALSE(QFile::exists(moduloB.file(kArquivoLogChamada)));
    EXPECT_FALSE(QDir(moduloB.file(kPastaCaptura)).exists());

    // A database that cannot be opened: both answer the same short text, without the connection's values.
    const QString ausente = firebird.database("ausente.fdb");
    // The hosts keep running while their ini changes. The expected 500 needs the new database name
    // to be picked up without a restart.
    escreveIni(moduloA.file("Colektra.ini"), "FIREBIRD", ausente);
    escreveIni(moduloB.file("Colektrix.ini"), "FIREBIRD", ausente);
    const QString pedido = pedidoXml("ShopData", "GetEntry", "15", "12345");
    const HttpAnswer a = colektra("POST", "/ShopData", pedido);
    const HttpAnswer b = standalone("POST", "/ShopData", pedido);
    EXPECT_EQ(a.status, 500);
    EXPECT_EQ(b.status, 500);
    // Read as Latin-1 on purpose: if the answer came as UTF-8, each accented letter would turn
    // into two characters and the comparison would fail.
    EXPECT_EQ(QString::fromLatin1(a.body), QStringLiteral("Banco de dados não acessível."));
    EXPECT_EQ(b.body.toStdString(), a.body.toStdString());

    // A second headless process on the same port says why it cannot serve and ends non-zero.
    QProcess segundo;
    segundo.start(QStringLiteral(QXS_COLEKTRIX),
                  {"--headless", "--port", QString::number(portaB), "--address", "127.0.0.1"});
    // The first process still holds portaB. Finishing within the time shows that the second gave
    // up by itself instead of waiting for the port or serving beside the first.
    ASSERT_TRUE(segundo.waitForFinished(30'000));
    EXPECT_NE(segundo.exitCode(), 0);
    EXPECT_TRUE(segundo.readAllStandardError().contains(QByteArray::number(portaB)));

    // SIGTERM ends the headless process cleanly; then both databases hold the same call rows.
    ::kill(pid_t(colektrix.processId()), SIGTERM);
    ASSERT_TRUE(colektrix.waitForFinished(30'000));
    // A process killed by an unhandled SIGTERM is reported by QProcess as CrashExit, so NormalExit
    // together with code 0 shows that the signal was handled.
    EXPECT_EQ(colektrix.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(colektrix.exitCode(), 0);
    // Both hosts are down before the rows are read, so no request is still writing. TearDown calls
    // stop again, which has to be harmless.
    apache.stop();
    db::Connection ca = conecta("a.fdb");
    db::Connection cb = conecta("b.fdb");
    const db::ResultSet la = linhasChamada(ca);
    const db::ResultSet lb = linhasChamada(cb);
    // Fatal, because the loop below indexes lb with the size of la. The next check keeps two empty
    // logs from counting as equal.
    ASSERT_EQ(la.rows.size(), lb.rows.size());
    EXPECT_GT(la.rows.size(), 5u);
    // The inner bound is written c + 1 < size so that it cannot wrap around with no columns. With
    // 6 columns it compares 0 to 4 and leaves out 5.
    for (std::size_t i = 0; i < la.rows.size(); ++i)
        for (std::size_t c = 0; c + 1 < la.columns.size(); ++c)  // DATA_HORA, the last, differs
            EXPECT_EQ(lb.rows[i][c].toString(), la.rows[i][c].toString()) << "row " << i << " column " << c;
}

// GetStockInformation requests that no part answers (all parts unknown, a dealer without parameters, no
// DEALER): both hosts answer the same well-formed document, without a DATA element, with one DMS1114W per part.
TEST_F(ColektrixEColektra, StockAnswersWithoutAnyPartAreWellFormed) {
    // Takes the place of the stock document set by semeia. Both hosts are already running, so the
    // test also needs the configuration to be read when a request arrives.
    for (const char *arquivo : {"a.fdb", "b.fdb"}) {
        db::Connection c = conecta(arquivo);
        configuraServico(c, "GetStockInformation", common::MontaConfiguracao(documentoEstoqueDoDealer()));
    }
    for (const PedidoEstoqueSemPecas &caso : pedidosEstoqueSemPecas("21")) {
        SCOPED_TRACE(caso.nome);
        const HttpAnswer a = colektra("POST", "/ShopData", caso.pedido);
        const HttpAnswer b = standalone("POST", "/ShopData", caso.pedido);
        const QString resposta = QString::fromLatin1(a.body);
        EXPECT_EQ(a.status, 200);
        EXPECT_TRUE(xml::isWellFormed(resposta)) << a.body.toStdString();
        // "DATA>" catches the closing tag as well, so an opening tag that carries attributes would
        // not slip through.
        EXPECT_FALSE(resposta.contains("DATA>")) << a.body.toStdString();
        EXPECT_EQ(resposta.count("DMS1114W"), caso.avisos) << a.body.toStdString();
        EXPECT_EQ(b.body.toStdString(), a.body.toStdString());
    }
}

// The stand-alone build opens the call row's template (the rows of the request's command) before it writes the
// row; Colektra writes the row without one. Both write the same row.
TEST_F(ColektrixEColektra, OnlyTheStandaloneOpensTheCallRowsTemplate) {
    // Rewrites both files of SetUp while the hosts run: the SQL trace is on for the next request,
    // and the GRAVA_XML line is gone.
    escreveIni(moduloA.file("Colektra.ini"), "FIREBIRD", baseA, "MONITOR=S\r\n");
    escreveIni(moduloB.file("Colektrix.ini"), "FIREBIRD", baseB, "MONITOR=S\r\n");
    const QString pedido = pedidoXml("ShopData", "Hidden", "15", "12345");
    EXPECT_EQ(colektra("POST", "/ShopData", pedido).status, 200);
    EXPECT_EQ(standalone("POST", "/ShopData", pedido).status, 200);
    // A trace that cannot be opened reads as empty text, which would satisfy a check that
    // something is absent. The check for the insert in Colektra's trace therefore belongs with the
    // one after it.
    const auto trace = [](const qxs::testing::TempDir &modulo) {
        QFile arquivo(modulo.file(kArquivoTraceSql));
        return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString();
    };
    EXPECT_TRUE(trace(moduloA).contains("insert into QXS_LOG")) << trace(moduloA).toStdString();
    EXPECT_FALSE(trace(moduloA).contains(kSqlModeloLog)) << trace(moduloA).toStdString();
    EXPECT_TRUE(trace(moduloB).contains(kSqlModeloLog)) << trace(moduloB).toStdString();
    db::Connection a = conecta("a.fdb");
    db::Connection b = conecta("b.fdb");
    EXPECT_EQ(linhasChamada(b).rows.size(), 1u);
    // The fourth column holds the number given to pedidoXml, so this is the row of the request
    // just sent and not some other.
    EXPECT_EQ(linhasChamada(b).rows.at(0).at(3), db::Value(qint64(15)));
    EXPECT_EQ(linhasChamada(a).rows.size(), 1u);
}

// Colektrix keeps a database connection per worker thread: a batch of requests leaves no more connections
// than its pool has threads, a second batch none more, and a database server restarted in between (every
// connection dropped) is reached again by the next requests.
TEST_F(ColektrixEColektra, ColektrixKeepsAConnectionPerWorkerThread) {
    // Counts the clients of b.fdb without this connection and without the server's own
    // attachments. Firebird's monitoring tables show one snapshot per transaction, so a new
    // connection for each count is what makes the figure current.
    const auto conexoesDeB = [this] {
        db::Connection c = conecta("b.fdb");
        return c
            .query("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection "
                   "and MON$SYSTEM_FLAG = 0")
            .rows.at(0)
            .at(0)
            .toInt();
    };
    const QString pedido = pedidoXml("ShopData", "GetPrices", "1", "12345");
    const HttpAnswer primeira = standalone("POST", "/ShopData", pedido);
    ASSERT_EQ(primeira.status, 200);
    constexpr int kPedidos = 60;
    // Far more requests than a pool of 8 threads, so a connection opened per request and left open
    // would exceed the bound on such a machine.
    for (int i = 0; i < kPedidos; ++i) ASSERT_EQ(standalone("POST", "/ShopData", pedido).status, 200);
    const qint64 depoisDoPrimeiroLote = conexoesDeB();
    // At least one connection outlives the requests; with zero, the upper bound would hold but
    // nothing would have been kept.
    EXPECT_GE(depoisDoPrimeiroLote, 1);
    // With 4 processors the bound is 8, with 16 it is 16. hardware_concurrency may return 0 when
    // the number is not known, and then 8 holds.
    EXPECT_LE(depoisDoPrimeiroLote, qint64(std::max(8u, std::thread::hardware_concurrency())));
    for (int i = 0; i < kPedidos; ++i) ASSERT_EQ(standalone("POST", "/ShopData", pedido).status, 200);
    // Compared with the pool's bound and not with the first count, because a worker that had no
    // request in the first batch may open its connection in this one.
    EXPECT_LE(conexoesDeB(), qint64(std::max(8u, std::thread::hardware_concurrency())));

    firebird.stop();
    firebird.start();
    // One good answer would prove only that one worker reconnected. The whole batch is sent
    // because each worker may still hold a connection from before the restart.
    for (int i = 0; i < kPedidos; ++i) {
        const HttpAnswer r = standalone("POST", "/ShopData", pedido);
        ASSERT_EQ(r.status, 200) << i << " " << r.body.toStdString();
        EXPECT_EQ(r.body, primeira.body);
    }
}

// The workshop orders through both hosts: the subscription's cases (the answer and the rows changed), the
// calculation's worked example answered whole, its edge cases, a bad order number, order updates and a claim
// (the same answers and the same rows), a failing subscription.
TEST_F(ColektrixEColektra, WorkshopOrdersGetTheSameAnswersAndChangeTheSameRows) {
    db::Connection a = conecta("a.fdb");
    db::Connection b = conecta("b.fdb");
    for (const CasoAssinatura &caso : casosAssinatura()) {
        SCOPED_TRACE(caso.nome);
        // Each case starts without the rows of the one before, in both databases, so that
        // caso.depois describes this request alone.
        limpaAssinaturas(a);
        limpaAssinaturas(b);
        const QString pedido = pedidoAssinatura("7", caso.params);
        // Worked out without asking a host, so here both are held to a fixed text and not merely
        // to each other. The bytes are Latin-1, as in the answers.
        const std::string esperado = respostaAssinatura("7").toLatin1().toStdString();
        EXPECT_EQ(colektra("POST", "/WorkshopOrder", pedido).body.toStdString(), esperado);
        EXPECT_EQ(standalone("POST", "/WorkshopOrder", pedido).body.toStdString(), esperado);
        EXPECT_EQ(colunasAssinatura(a).toStdString(), caso.depois);
        EXPECT_EQ(colunasAssinatura(b).toStdString(), caso.depois);
    }

    const QList<Pedido> pedidos = {
        {"the worked example", "POST", "/WorkshopOrder", pedidoCalculoExemplo(),
         respostaCalculoExemplo().toLatin1()},
        {"an order number without digits", "POST", "/WorkshopOrder",
         pedidoCalculo(kAtributoDealer, ordem("ABC"), itemPeca("4711", "1")), ">DMS1001E</CODE>"},
    };
    for (const Pedido &p : pedidos) {
        SCOPED_TRACE(p.nome);
        const HttpAnswer ra = colektra(p.metodo, p.path, p.body);
        const HttpAnswer rb = standalone(p.metodo, p.path, p.body);
        EXPECT_TRUE(ra.body.contains(p.contem)) << ra.body.toStdString();
        EXPECT_EQ(rb.body.toStdString(), ra.body.toStdString());
    }
    for (const CasoCalculo &caso : casosCalculo()) {
        SCOPED_TRACE(caso.nome);
        const HttpAnswer ra = colektra("POST", "/WorkshopOrder", caso.pedido);
        const QString answer = QString::fromLatin1(ra.body);
        for (const QString &parte : caso.contem) EXPECT_TRUE(answer.contains(parte)) << parte.toStdString();
        for (const QString &parte : caso.naoContem)
            EXPECT_FALSE(answer.contains(parte)) << parte.toStdString();
        // The pieces were looked for in Colektra's answer; equality extends both the wanted and
        // the unwanted ones to Colektrix.
        EXPECT_EQ(standalone("POST", "/WorkshopOrder", caso.pedido).body.toStdString(),
                  ra.body.toStdString());
    }

    // The order update and the claim intake write the same rows through both hosts.
    for (db::Connection *c : {&a, &b}) {
        semeiaAtualizacao(*c);
        semeiaClaim(*c);
    }
    const QString novoServico = itemServico("55", "55", "55", "5", "150", oiid("3"), textoFatura("óleo"));
    // The cases run on the rows left by those before them, with no reset in between. Moving or
    // adding one changes what the later ones start from and may change the count checked after the
    // loop.
    const QList<Pedido> escritas = {
        {"an update of parts, labour and a packet", "POST", "/WorkshopOrder",
         pedidoAtualizacao(ordemAtualizacao("12345"),
                           itemPeca("4712", "1.5", precoItem("30.00"), oiid("1")) +
                               itemPeca("4711", "2", precoItem("12.5"), oiid("2")) + novoServico +
                               itemPacote("K1", oiid("4"), textoFatura("Pacote"))),
         "<ORDER_ITEM OIID=\"3\"><ORDER_ITEM_ID>2</ORDER_ITEM_ID></ORDER_ITEM>"},
        {"a counter sale", "POST", "/WorkshopOrder",
         pedidoAtualizacao(ordemAtualizacao("777B", ""), itemPeca("4712", "1", precoItem("3"), oiid("b"))),
         "<ORDER_ITEM_ID>-1</ORDER_ITEM_ID>"},
        {"an item not found", "POST", "/WorkshopOrder",
         pedidoAtualizacao(ordemAtualizacao("12345I"), itemPeca("0000", "1", {}, oiid("x")) + novoServico),
         "<TOPIC REF=\"OIID\">x</TOPIC>"},
        {"a bad order number", "POST", "/WorkshopOrder",
         pedidoAtualizacao(ordemAtualizacao("12345i"), novoServico), ">DMS1001E</CODE>"},
        {"a claim", "POST", "/ClaimProcessing",
         pedidoClaim({"DEALER", "12345", "ORDER_NO", "12345", "CLAIM_NO", "123"},
                     itemClaim("1", "X", pecaClaim("4711")) +
                         itemClaim("503", "Y", servicoClaim("01", "23", "45", "6", "150"))),
         "<REF_TO_MESSAGE_ID>m-9</REF_TO_MESSAGE_ID>"},
    };
    for (const Pedido &p : escritas) {
        SCOPED_TRACE(p.nome);
        const HttpAnswer ra = colektra(p.metodo, p.path, p.body);
        const HttpAnswer rb = standalone(p.metodo, p.path, p.body);
        EXPECT_TRUE(ra.body.contains(p.contem)) << ra.body.toStdString();
        EXPECT_EQ(rb.body.toStdString(), ra.body.toStdString());
        // Taken after each request, so the trace names the first case where the databases part.
        // Later cases would then differ as well.
        EXPECT_EQ(fotografia(b).toStdString(), fotografia(a).toStdString());
    }
    // A fixed number, because the snapshots would also agree if neither host had written anything.
    EXPECT_EQ(a.query("select count(*) from OFI_SERVICO_OS").rows.at(0).at(0), db::Value(qint64(4)));

    // Dropping the column makes the subscription fail inside the database. It comes last because
    // the databases stay changed for the rest of the test.
    a.execute("alter table ZKB_PARAMETRO drop ENVIAR_PRAMELBOX");
    b.execute("alter table ZKB_PARAMETRO drop ENVIAR_PRAMELBOX");
    const QString pedido = pedidoAssinatura("8", {"DEALER", "12345", "SUBSCRIBER", "Pramel", "SUBJECT", "s"});
    const HttpAnswer ra = colektra("POST", "/WorkshopOrder", pedido);
    EXPECT_TRUE(ra.body.contains("<TOPIC NAME=\"SUBSCRIBER\">s</TOPIC>")) << ra.body.toStdString();
    EXPECT_TRUE(ra.body.contains(">DMS1001E</CODE>")) << ra.body.toStdString();
    EXPECT_EQ(standalone("POST", "/WorkshopOrder", pedido).body.toStdString(), ra.body.toStdString());
}

// Eight order updates at once on one attendance through Apache's FastCGI processes, each with a part and a new
// labour code: they meet on the new system requisition's number, the service counter and the requisition's and
// order's line counters, and every one is written once the others let it.
TEST_F(ColektrixEColektra, EightUpdatesAtOnceOnOneAttendanceAreAllWritten) {
    db::Connection a = conecta("a.fdb");
    semeiaAtualizacao(a);
    constexpr int kPedidos = 8;
    // Sized before the threads start: each writes its own element, so no lock is needed and
    // nothing is moved while they run.
    std::vector<QByteArray> respostas(kPedidos);
    std::vector<std::thread> clientes;
    for (int i = 0; i < kPedidos; ++i)
        clientes.emplace_back([&, i] {
            // The number keeps the requests apart: client 3 sends the items p3 and s3 and the
            // labour code 73000. The queries below match that code with '7_000', where _ stands
            // for one character, so kPedidos must not exceed 10.
            const QString n = QString::number(i);
            respostas[i] = colektra("POST", "/WorkshopOrder",
                                    pedidoAtualizacao(ordemAtualizacao("12345"),
                                                      itemPeca("4712", "1", precoItem("3"), oiid("p" + n)) +
                                                          itemServico("7" + n, "0", "0", "0", "100", oiid("s" + n))))
                               .body;
        });
    // The checks wait until all the clients have ended, so they read finished answers and the
    // final state of the rows.
    for (std::thread &t : clientes) t.join();
    for (int i = 0; i < kPedidos; ++i) {
        SCOPED_TRACE(i);
        const QString n = QString::number(i);
        EXPECT_TRUE(respostas[i].contains("<ORDER_ITEM OIID=\"p" + n.toLatin1() + "\"><ORDER_ITEM_ID>"))
            << respostas[i].toStdString();
        EXPECT_TRUE(respostas[i].contains("<ORDER_ITEM OIID=\"s" + n.toLatin1() + "\"><ORDER_ITEM_ID>"))
            << respostas[i].toStdString();
        EXPECT_FALSE(respostas[i].contains("<EXCEPTION>")) << respostas[i].toStdString();
    }
    // Gives the single value of a query as text, which is why the numbers below are compared as
    // strings.
    const auto valor = [&](const char *sql) { return a.query(sql).rows.at(0).at(0).toString().toStdString(); };
    // The eight new codes are numbered 101 to 108 and the counter ends at 108, so it holds the
    // last number given out. The line counters further down work differently and hold the next
    // free number.
    EXPECT_EQ(valor("select PROXIMO_NUMERO from GER_NUMERADOR"), "108");
    // Counts distinct numbers: two requests that had read the same counter value would bring it
    // below 8.
    EXPECT_EQ(valor("select count(distinct SERVICO) from OFI_SERVICO where MAODEOBRA like '7_000'"), "8");
    EXPECT_EQ(valor("select count(*) from OFI_SERVICO where MAODEOBRA like '7_000' "
                    "and SERVICO between '101' and '108'"),
              "8");
    // One system requisition; its counters and the order's stand one above the lines written.
    EXPECT_EQ(valor("select count(*) from OFI_SOLICITACAO where NRO_SOLICITACAO = 3"), "1");
    EXPECT_EQ(valor("select count(*) from OFI_PECA_SOLICITADA where OIID_QXS like 'p%'"), "8");
    EXPECT_EQ(valor("select count(*) from OFI_SERVICO_SOLICITADO where OIID_QXS like 's%'"), "8");
    // Counts the requisitions whose counter is out of step, so 0 is right. With 8 parts the
    // counter is 9, and 9 - 1 equals the highest line. coalesce makes a requisition without parts
    // compare with 0 instead of null, which would never be counted.
    EXPECT_EQ(valor("select count(*) from OFI_SOLICITACAO S where S.PROXIMA_PECA - 1 <> (select coalesce(max("
                    "P.NRO_LANCAMENTO), 0) from OFI_PECA_SOLICITADA P where P.CONTATO = S.CONTATO and "
                    "P.NRO_SOLICITACAO = S.NRO_SOLICITACAO) and S.NRO_SOLICITACAO = 3"),
              "0");
    // Without coalesce a requisition with no labour lines gives null and is not counted; the check
    // below that the highest labour line is 8 rules that case out.
    EXPECT_EQ(valor("select count(*) from OFI_SOLICITACAO S where S.PROXIMO_SERVICO - 1 <> (select max("
                    "V.NRO_LANCAMENTO) from OFI_SERVICO_SOLICITADO V where V.CONTATO = S.CONTATO and "
                    "V.NRO_SOLICITACAO = S.NRO_SOLICITACAO) and S.NRO_SOLICITACAO = 3"),
              "0");
    // Eight lines with 8 as the highest number: the concurrent requests left no gap in the
    // numbering.
    EXPECT_EQ(valor("select max(NRO_LANCAMENTO) from OFI_PECA_SOLICITADA where NRO_SOLICITACAO = 3"), "8");
    EXPECT_EQ(valor("select max(NRO_LANCAMENTO) from OFI_SERVICO_SOLICITADO where NRO_SOLICITACAO = 3"), "8");
    EXPECT_EQ(valor("select count(*) from OFI_SERVICO_OS"), "8");
    // Eight lines ending at 11 fit the numbers 4 to 11, so the order's numbering went on from
    // where the seed had left it. The counter checked next is one above, 12.
    EXPECT_EQ(valor("select max(NRO_LANCAMENTO) from OFI_SERVICO_OS"), "11");
    EXPECT_EQ(valor("select PROXIMO_SERVICO from OFI_ORDEM_SERVICO where NRO_OS = 12345"), "12");
}

// A row that the test holds locked past the shortened lock wait and retry budget: a second Apache, whose
// Colektra processes get the shortened limits, answers the update with the item not written, in bounded time,
// and the database keeps nothing of it.
TEST_F(ColektrixEColektra, ARowHeldLockedAnswersInBoundedTimeWithNothingWritten) {
    db::Connection a = conecta("a.fdb");
    semeiaAtualizacao(a);
    qxs::testing::TempDir servidorCurto;
    ApacheOptions options;
    options.folder = servidorCurto.path();
    options.port = qxs::testing::freePort();
    options.colektraDir = QStringLiteral(QXS_COLEKTRA_DIR);
    options.deploySnippet = QStringLiteral(QXS_DEPLOY_SNIPPET);
    options.fcgiEnvironment.insert("QXS_MODULE_DIR", moduloA.path());
    // A one-second lock wait and two seconds of retries keep the test short. They are given in the
    // environment of the processes, which is why the Apache of SetUp cannot be used.
    options.fcgiEnvironment.insert("QXS_WORKSHOP_LOCK_WAIT_S", "1");
    options.fcgiEnvironment.insert("QXS_WORKSHOP_RETRY_MS", "2000");
    for (const char *nome : {"FIREBIRD_LOCK", "QXS_SETTINGS_ROOT", "QXS_STATE_ROOT", "QXS_DRIVE_ROOT",
                             "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (qEnvironmentVariableIsSet(nome)) options.fcgiEnvironment.insert(nome, qEnvironmentVariable(nome));
    ApacheHost curto;
    QString erro;
    ASSERT_TRUE(curto.start(options, &erro)) << erro.toStdString();

    // Taken before the transaction begins, so the test's own change to the counter is not part of
    // it.
    const QString antes = fotografia(a);
    a.begin();
    // Left uncommitted, this keeps the counter's row locked. The request needs that row because
    // its labour code is new and has to get a number.
    a.execute("update GER_NUMERADOR set PROXIMO_NUMERO = PROXIMO_NUMERO + 1");
    const auto inicio = std::chrono::steady_clock::now();
    // Sent directly, since colektra() would go to the first Apache, whose processes do not have
    // the short limits.
    const HttpAnswer r = httpRequest(
        options.port, "POST", kPrefixoColektra + "/WorkshopOrder",
        pedidoAtualizacao(ordemAtualizacao("12345"), itemServico("55", "55", "55", "5", "100", oiid("n"))).toUtf8());
    const auto tempo = std::chrono::steady_clock::now() - inicio;
    // Undoes the test's own increment before the snapshots are compared, so that a difference can
    // only come from the request.
    a.rollback();
    curto.stop();
    EXPECT_TRUE(r.body.contains("<TOPIC REF=\"OIID\">n</TOPIC>")) << r.body.toStdString();
    // The lower bound shows that the request really met the lock and used up its two seconds of
    // retries. A quicker answer would mean that it failed for some other reason.
    EXPECT_GE(tempo, std::chrono::milliseconds(2000));
    EXPECT_LT(tempo, std::chrono::seconds(30));
    EXPECT_EQ(fotografia(a).toStdString(), antes.toStdString());
}

}  // namespace
}  // namespace qxs::collector
