// The windowed server offscreen: the real host in its windowed mode on this (the GUI) thread with its
// transport on a free port and the embedded database, clients on threads of their own, and a dialog hook
// recording what the form shows.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <thread>

#include "mestrio_fixture.h"
#include "pontelar/frm_principal.h"
#include "pontelar/modelo_usuarios.h"
#include "pontelar/principal_logica.h"
#include "rtl/clock.h"
#include "server/sql_trace.h"
#include "testsupport/free_port.h"
#include "testsupport/screenshot.h"
#include "utility/dialogs.h"

namespace qxs::pontelar {
namespace {

using server::testing::ClienteConexao;

// Waits on the GUI thread, handling its events (the host's listener and the form live there).
bool esperaGui(const std::function<bool()> &condicao, int limiteMs = 15000) {
    // Each round sleeps 10 ms, so the default of 15000 gives 1500 rounds. The time spent on events
    // and in the condition is not counted, which makes the limit a minimum and not an exact one.
    for (int i = 0; i * 10 < limiteMs; ++i) {
        QCoreApplication::processEvents();
        if (condicao()) return true;
        QThread::msleep(10);
    }
    return false;
}

// A client on a thread of its own; each step runs there while the GUI thread goes on.
class Sessao {
public:
    // The empty step makes the constructor return only when the client has connected, because the
    // thread takes steps after building it. A failed connection leaves the step unrun, and the
    // wait ends as a test failure.
    explicit Sessao(const rpc::ClientOptions &opcoes) : thread_([this, opcoes] { roda(opcoes); }) {
        executa([](ClienteConexao &) {});
    }
    ~Sessao() {
        {
            std::lock_guard trava(mutex_);
            // Set under the mutex so that the thread cannot miss it between testing its condition
            // and going to sleep.
            fim_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    void executa(std::function<void(ClienteConexao &)> passo) {
        bool pronto = false;
        {
            std::lock_guard trava(mutex_);
            // The step is copied, but `pronto` is captured by reference: it lives on the caller's
            // stack while the caller waits below for it to turn true. A step that throws never
            // sets it, so the wait then runs to its limit.
            fila_.push_back([&, passo](ClienteConexao &c) {
                passo(c);
                std::lock_guard t(mutex_);
                pronto = true;
            });
        }
        cv_.notify_all();
        // Waiting this way keeps handling events. Blocking on a condition variable would stop the
        // GUI thread, where the host's listener lives, and the step's remote call could not be
        // served.
        EXPECT_TRUE(esperaGui([&] {
            std::lock_guard trava(mutex_);
            return pronto;
        }));
    }
    qint64 id() {
        qint64 valor = 0;
        // The client object is used on its own thread only, so even this small query goes through
        // the queue.
        executa([&](ClienteConexao &c) { valor = c.rpc().sessionId(); });
        return valor;
    }

private:
    void roda(const rpc::ClientOptions &opcoes) {
        // The client is a local of the thread function, so it is created, used and destroyed on
        // the same thread. A connection error is recorded and the loop still runs, which lets the
        // destructor end the thread normally.
        std::unique_ptr<ClienteConexao> cliente;
        try {
            cliente = std::make_unique<ClienteConexao>(opcoes);
        } catch (const std::exception &erro) {
            ADD_FAILURE() << erro.what();
        }
        for (;;) {
            std::unique_lock trava(mutex_);
            cv_.wait(trava, [&] { return fim_ || !fila_.empty(); });
            // Reached with an empty queue only when `fim_` is set; steps queued before the end are
            // still carried out.
            if (fila_.empty()) return;
            auto passo = std::move(fila_.front());
            fila_.pop_front();
            // The lock must be released before the step runs: the step takes the same
            // non-recursive mutex at its end and would block on itself.
            trava.unlock();
            try {
                if (cliente) passo(*cliente);
            } catch (const std::exception &erro) {
                ADD_FAILURE() << erro.what();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void(ClienteConexao &)>> fila_;
    bool fim_ = false;
    // Declared last because the thread starts in the constructor's initialiser list and uses the
    // mutex, the condition variable, the queue and the flag at once.
    std::thread thread_;
};

// The program's objects in their order, over a folder with ConexaoServidor.dat (unless `semArquivo`).
class Pontelar {
public:
    explicit Pontelar(bool temBandeja = false, bool semArquivo = false, const QByteArray &extra = {})
        : apresentador_([this](const utility::Dialogo &d) {
              dialogos << d.texto;
              return utility::BotaoOk;
          }) {
        server::testing::gravaSegredosDeTeste();
        porta = qxs::testing::freePort();
        QDir().mkpath(pasta.file("log"));
        // The file gives the host its database, port and log folder; `extra` adds lines to it,
        // such as the watchdog's port.
        if (!semArquivo)
            pasta.write(server::kArquivoConexao,
                        server::testing::arquivoConexao(banco.path(), porta, pasta.file("log"), extra));
        host = std::make_unique<server::TMestrioService>(pasta.path(), server::ModoHost::Janela);
        host->preparaJanela();
        aplicacao = std::make_unique<server::TdmConexaoMestrio>(host->ambiente(), 0);
        logica = std::make_unique<PrincipalLogica>(*host, *aplicacao);
        // Replaced before the form exists, so no test starts a real desktop viewer; the path is
        // recorded and `visualizadorAbre` decides the outcome.
        logica->abreArquivo = [this](const QString &arquivo) {
            abertos << arquivo;
            return visualizadorAbre;
        };
        // The form's constructor already runs the creation steps. When it returns, the host has
        // tried to listen and the dialogs of a failed start are in `dialogos`.
        form = std::make_unique<TfrmPrincipal>(*logica, temBandeja);
        form->show();
    }
    ~Pontelar() {
        // The form goes first, since its destructor reaches the users module through `logica` and
        // `host`; only then is the host stopped.
        form.reset();
        host->stop();
    }

    rpc::ClientOptions opcoes(const QString &programa) const {
        rpc::ClientOptions o;
        o.host = QStringLiteral("127.0.0.1");
        o.port = porta;
        o.user = QStringLiteral("QORV");
        o.password = server::testing::kSenhaRemota;
        o.connectTimeoutMs = 10000;
        o.callTimeoutMs = 30000;
        // These properties come back as grid columns: the program name is what the tests read
        // under "Nome Usuário".
        o.properties = {{rpc::kClientCurrentUser, programa},
                        {rpc::kClientComputer, "maquina-" + programa},
                        {rpc::kClientIp, "10.1.1.9"},
                        {rpc::kClientBuildDate, "compilado " + programa}};
        return o;
    }
    template <class T>
    T *filho(const char *nome) {
        return form->findChild<T *>(QString::fromLatin1(nome));
    }
    QString rotulo(const char *nome) { return filho<QLabel>(nome)->text(); }
    QString log() const {
        QFile arquivo(QDir(pasta.file("log")).filePath(server::kArquivoLog));
        // A log that cannot be opened reads as empty text, so a test looking for a line fails on
        // its own expectation.
        return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString();
    }
    // Makes the grid's current row that of the session.
    void selecionaSessao(qint64 id) {
        // `selectRow` also moves the current index, and that index is what the form's actions take
        // their session from.
        auto *grade = filho<QTableView>("dbGridClientes");
        for (int linha = 0; linha < form->modelo()->quantidade(); ++linha)
            if (form->modelo()->id(linha) == id) grade->selectRow(linha);
    }

    QStringList dialogos;
    QStringList abertos;
    bool visualizadorAbre = true;
    // The database and the folder are declared before the host and so outlive it when the members
    // are destroyed.
    schema::testing::TestDatabase banco;
    qxs::testing::TempDir pasta;
    quint16 porta = 0;
    std::unique_ptr<server::TMestrioService> host;
    std::unique_ptr<server::TdmConexaoMestrio> aplicacao;
    std::unique_ptr<PrincipalLogica> logica;
    std::unique_ptr<TfrmPrincipal> form;

private:
    // Declared last, so `dialogos` exists before the hook that appends to it is installed. The
    // constructor's body, where the first dialogs can appear, runs after that.
    utility::ApresentadorTemporario apresentador_;
};

TEST(Pontelar, ConnectedSessionsFillTheGridAndTheCount) {
    Pontelar p;
    EXPECT_EQ(p.rotulo("lblPorta"), "Porta de Conexão: " + QString::number(p.porta));
    EXPECT_EQ(p.rotulo("lblUsuarios"), "USUÁRIOS LOGADOS");
    EXPECT_EQ(p.rotulo("lblConexao"), "0 usuário(s) conectado(s)");
    EXPECT_TRUE(p.form->windowTitle().startsWith("Servidor Datasnap - "));
    EXPECT_TRUE(p.log().contains("Iniciando aplicação.")) << p.log().toStdString();
    auto *abas = p.filho<QTabWidget>("pgePrincipal");
    EXPECT_EQ(abas->tabText(0), "Monitor");
    EXPECT_EQ(abas->tabText(1), "Trace");
    EXPECT_FALSE(abas->isTabVisible(1));

    // Held by pointer so that one session can be ended in the middle of the test.
    auto a = std::make_unique<Sessao>(p.opcoes("Ajustor"));
    auto b = std::make_unique<Sessao>(p.opcoes("Vigilo"));
    auto c = std::make_unique<Sessao>(p.opcoes("Guardio"));
    // The label changes through a queued refresh, so a connected client does not mean an updated
    // grid yet; the wait lets the refresh be delivered.
    ASSERT_TRUE(esperaGui([&] { return p.rotulo("lblConexao") == "3 usuário(s) conectado(s)"; }))
        << p.rotulo("lblConexao").toStdString();
    QAbstractItemModel *modelo = p.filho<QTableView>("dbGridClientes")->model();
    ASSERT_EQ(modelo->rowCount(), 3);
    QStringList titulos;
    for (int i = 0; i < modelo->columnCount(); ++i)
        titulos << modelo->headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(titulos, (QStringList{"Id", "Nome Usuário", "Nome Computador", "IP Cliente",
                                    "Data/Hora Compilação", "Última Requisição"}));
    QStringList nomes;
    for (int i = 0; i < 3; ++i) nomes << modelo->index(i, 1).data().toString();
    // Rows come in the order of the session ids; sorting the names keeps the test independent of
    // which client got which id.
    nomes.sort();
    EXPECT_EQ(nomes, (QStringList{"Ajustor", "Guardio", "Vigilo"}));
    // The windowed build's connect writes nothing to the log.
    EXPECT_FALSE(p.log().contains("Conectou"));
    qxs::testing::saveScreenshot(QStringLiteral("pontelar_principal"), *p.form);

    // Ends the client's thread, and the connection with it; the server must then drop the row
    // without being told by the test.
    b.reset();
    EXPECT_TRUE(esperaGui([&] { return p.rotulo("lblConexao") == "2 usuário(s) conectado(s)"; }));
    // The pointer taken earlier is still good: a refresh resets the same model and does not
    // replace it.
    EXPECT_EQ(modelo->rowCount(), 2);

    // A double click on the count shows and hides the tab "Trace".
    QMouseEvent duplo(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Sent straight to the label, the event still passes the form's filter first, so no real mouse
    // is needed.
    QCoreApplication::sendEvent(p.filho<QLabel>("lblConexao"), &duplo);
    EXPECT_TRUE(abas->isTabVisible(1));
    QCoreApplication::sendEvent(p.filho<QLabel>("lblConexao"), &duplo);
    EXPECT_FALSE(abas->isTabVisible(1));
}

TEST(Pontelar, TwoClientsConnectingTogetherBothGetTheirRow) {
    Pontelar p;
    // Sized beforehand, so each thread writes an element of its own and the vector never
    // reallocates under them.
    std::vector<std::unique_ptr<Sessao>> sessoes(2);
    std::thread t1([&] { sessoes[0] = std::make_unique<Sessao>(p.opcoes("Ajustor")); });
    std::thread t2([&] { sessoes[1] = std::make_unique<Sessao>(p.opcoes("Vigilo")); });
    // The sessions' constructors wait handling events of their own thread; the GUI thread serves meanwhile.
    ASSERT_TRUE(esperaGui([&] { return p.host->usuarios()->linhas().size() == 2; }));
    t1.join();
    t2.join();
    // Asks each client for its own id and looks that up, which proves two distinct sessions and
    // not just two rows.
    for (auto &s : sessoes) EXPECT_TRUE(p.host->usuarios()->linha(s->id()));
}

TEST(Pontelar, TraceSwitchesAndTheTraceFile) {
    Pontelar p;
    Sessao a(p.opcoes("Ajustor"));
    Sessao b(p.opcoes("Vigilo"));
    // The trace switch does nothing for a session without a `TdmConexaoMestrio`, so both sessions
    // first make a call on the server.
    for (Sessao *s : {&a, &b})
        s->executa([](ClienteConexao &c) { ASSERT_TRUE(c.chama("ConectaBanco", {true}).toBool()); });
    const qint64 id = a.id();
    const QString arquivo = server::arquivoMonitor(p.pasta.path(), id);
    // Both rows must be in the grid before one can be selected; the refresh may still be queued
    // when the clients are ready.
    ASSERT_TRUE(esperaGui([&] { return p.form->modelo()->quantidade() == 2; }));

    // A session that never traced has no file.
    p.selecionaSessao(id);
    p.form->VerMonitorClick();
    EXPECT_EQ(p.dialogos, QStringList{"Arquivo não encontrado!"});
    EXPECT_TRUE(p.abertos.isEmpty());

    // Acts on the selected session `a` only. The two sessions then query different tables, so
    // QXS_LOG in this file, or any file for `b`, would show that the switch reached too far.
    p.form->HabilitaMonitor1Click();
    a.executa(
        [](ClienteConexao &c) { c.chama("ExecutaSQLInteger", {"select count(*) from QXS_PROCESSOS"}); });
    b.executa([](ClienteConexao &c) { c.chama("ExecutaSQLInteger", {"select count(*) from QXS_LOG"}); });
    QFile trace(arquivo);
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QByteArray ligado = trace.readAll();
    // Closed here because the same object is opened again below to read the file from its start.
    trace.close();
    EXPECT_TRUE(ligado.contains("select count(*) from QXS_PROCESSOS")) << ligado.constData();
    EXPECT_FALSE(ligado.contains("QXS_LOG"));
    EXPECT_FALSE(QFile::exists(server::arquivoMonitor(p.pasta.path(), b.id())));

    p.form->DesabilitaMonitorClick();
    // Uses a table name not queried before, so its absence from the file shows that tracing
    // stopped; the earlier lines may remain.
    a.executa([](ClienteConexao &c) { c.chama("ExecutaSQLInteger", {"select count(*) from GER_DBVERSAO"}); });
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    EXPECT_FALSE(trace.readAll().contains("GER_DBVERSAO"));

    p.dialogos.clear();
    p.form->VerMonitorClick();
    EXPECT_TRUE(p.dialogos.isEmpty());
    // The file outlives the switch: with tracing off the viewer still gets it, and no dialog
    // appears.
    EXPECT_EQ(p.abertos, QStringList{arquivo});
    p.visualizadorAbre = false;
    p.form->VerMonitorClick();
    EXPECT_EQ(p.dialogos, QStringList{"Erro ao abrir o arquivo " + arquivo});
}

TEST(Pontelar, WithoutTheConnectionFileTheErrorDialogAndNoPort) {
    Pontelar p(false, true);
    // The dialog was raised during construction and caught by the hook, so it can be checked
    // straight away.
    ASSERT_EQ(p.dialogos.size(), 1);
    EXPECT_EQ(p.dialogos[0], QStringLiteral("[Erro 2001] Não consegui abrir o arquivo [%1].")
                                 .arg(p.pasta.file(server::kArquivoConexao)));
    // The label falls back to the default 211 although the host reports port 0, so the label alone
    // does not prove that the server listens.
    EXPECT_EQ(p.rotulo("lblPorta"), "Porta de Conexão: 211");
    EXPECT_EQ(p.host->porta(), 0);
    QTcpSocket s;
    // Tries the port that the configuration would have named, to confirm that nothing was opened
    // there.
    s.connectToHost(QStringLiteral("127.0.0.1"), p.porta);
    EXPECT_FALSE(s.waitForConnected(1000));
}

// The windowed build arms its heartbeat too: after an idle pause a request wakes it.
TEST(Pontelar, TheHeartbeatFallsSilentWhenIdleAndARequestWakesIt) {
    // Atomic because the clock function may be read from server threads while the test moves the
    // time forward.
    std::atomic<rtl::DateTime> agora{rtl::encodeDateTime(2026, 12, 17, 10, 0, 0, 0)};
    rtl::ScopedClock relogio([&] { return agora.load(); });
    QTcpServer verificador;
    // Must listen before the host is built, since the first heartbeat is sent during the form's
    // creation. The system picks the port, which is then passed on in the configuration.
    ASSERT_TRUE(verificador.listen(QHostAddress::LocalHost));
    Pontelar p(false, false, "[PORTA_VERIFICADOR]=" + QByteArray::number(verificador.serverPort()) + "\r\n");
    // The expected process number is the test's own, because the host runs inside this process.
    const QByteArray linha = "PORTA#$#" + QByteArray::number(p.porta) + "#$#PROCESSO#$#" +
                             QByteArray::number(QCoreApplication::applicationPid()) + "\r\n";
    // Takes one connection and reads up to the line end, since the text may arrive in pieces. No
    // connection within the limit gives an empty result, which the silent phase relies on.
    const auto proxima = [&](int limiteMs) {
        if (!verificador.waitForNewConnection(limiteMs)) return QByteArray();
        std::unique_ptr<QTcpSocket> s(verificador.nextPendingConnection());
        QByteArray texto;
        while (!texto.endsWith("\r\n") && s->waitForReadyRead(5000)) texto += s->readAll();
        return texto;
    };
    EXPECT_EQ(proxima(5000), linha);
    EXPECT_TRUE(p.host->monitorLigado());
    // The idle rule's clock moves with the test's.
    const rtl::DateTime inicio = agora;
    // Measures from `inicio`, so the idle time is zero now and grows only when `agora` is moved.
    p.host->usaRelogioPedidos([&] { return server::entre(inicio, agora.load()).count(); });

    // The date-time counts days, so 16 / (24 * 60) is 16 minutes, about 0.0111 of a day; no real
    // waiting is needed.
    agora = agora + 16.0 / (24 * 60);
    // The tick is called by hand and finds the server idle, so it switches the monitor off instead
    // of sending.
    p.host->tmrMonitorTimer();
    EXPECT_FALSE(p.host->monitorLigado());
    // A short limit is enough here: this wait is expected to run out, and its full length is added
    // to the test.
    EXPECT_TRUE(proxima(300).isEmpty());

    // Connecting counts as a request, and that alone must switch the monitor on again before the
    // next tick.
    Sessao a(p.opcoes("Ajustor"));
    ASSERT_TRUE(esperaGui([&] { return p.host->monitorLigado(); }));
    p.host->tmrMonitorTimer();
    EXPECT_EQ(proxima(5000), linha);
}

TEST(Pontelar, AFailingCreationIsLoggedWithTheFormsName) {
    // An empty watchdog port cannot serve: the form shows no port and the log names the form's action.
    Pontelar p(false, false, "[PORTA_VERIFICADOR]=\r\n");
    // The error was caught and logged inside the form's creation, so the constructor finished and
    // `show()` was still reached.
    EXPECT_EQ(p.host->porta(), 0);
    EXPECT_TRUE(p.log().contains("TfrmPrincipal.FormCreate ")) << p.log().toStdString();
    EXPECT_TRUE(p.form->isVisible());
}

TEST(Pontelar, WithATrayTheWindowHidesAndOnlySairEnds) {
    // Forces the tray branch whatever the desktop offers, so hiding is tested offscreen as well.
    Pontelar p(true);
    QSignalSpy fim(p.form.get(), &TfrmPrincipal::terminou);
    ASSERT_TRUE(p.form->bandeja());
    EXPECT_TRUE(p.form->bandeja()->toolTip().startsWith("Qx Datasnap Server - "));
    EXPECT_TRUE(p.form->isVisible());
    // The first tick of `Timer1_` comes after one second, so the window is visible above and must
    // vanish well within these five.
    ASSERT_TRUE(esperaGui([&] { return !p.form->isVisible(); }, 5000));

    // Emitting the icon's own signal stands in for a click and runs `TrayMessage` synchronously,
    // so the result can be checked on the next line.
    emit p.form->bandeja()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(p.form->isVisible());
    p.form->close();
    EXPECT_FALSE(p.form->isVisible());
    // The close was turned into a hide, so no end of the program may have been announced.
    EXPECT_EQ(fim.count(), 0);

    p.form->MonitorClick();
    EXPECT_TRUE(p.form->isVisible());
    p.form->SairClick();
    EXPECT_FALSE(p.form->isVisible());
    // The same hidden state as after `close()`, but reached by an accepted close; the signal,
    // emitted once, tells the two apart.
    EXPECT_EQ(fim.count(), 1);
}

TEST(Pontelar, WithoutATrayTheWindowStaysReachable) {
    Pontelar p(false);
    QSignalSpy fim(p.form.get(), &TfrmPrincipal::terminou);
    // Past the first tick of Timer1.
    esperaGui([] { return false; }, 1500);
    EXPECT_TRUE(p.form->isVisible());
    p.form->close();
    // A minimised window still counts as visible for Qt, so both expectations hold together and
    // tell minimising from hiding.
    EXPECT_TRUE(p.form->isVisible());
    EXPECT_TRUE(p.form->isMinimized());
    EXPECT_EQ(fim.count(), 0);
}

}  // namespace
}  // namespace qxs::pontelar
