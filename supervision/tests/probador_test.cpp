// The watchdog in the process, with its clock, pauses and process operations replaced: the configuration and
// its start failures, the heartbeat lines, the decision table of a pass, the updates and the self-restart.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>

#include "qstring_printer.h"
#include "rtl/clock.h"
#include "rtl/convert.h"
#include "service/pause.h"
#include "service/process_list.h"
#include "service/service_control.h"
#include "service/shell_script.h"
#include "supervision/probador.h"
#include "testsupport/free_port.h"
#include "testsupport/temp_dir.h"

namespace qxs::supervision {
namespace {

const rtl::DateTime kDia = rtl::encodeDate(2026, 12, 18);
constexpr rtl::DateTime kMinuto = 1.0 / (24 * 60);

QStringList linhasDe(const QString &caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
}

// A missing or unreadable file gives an empty array, so a comparison with the expected text fails
// instead of ending the test.
QByteArray conteudo(const QString &caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Without its date-time ("dd/mm/yyyy hh:nn:ss", 19 characters).
QStringList semDataHora(const QStringList &linhas) {
    QStringList r;
    for (const QString &l : linhas) r << l.mid(19);
    return r;
}

// The image name comes from the part before the colon: SEXTAN is dropped, the rest is put in
// capitals and SERVERAPP.EXE added, so SEXTANFISCAL:240 gives FISCALSERVERAPP.EXE on 240.
// VORTELINK is the exception: MESTRIO.EXE with INTEGRACAO_ZK=S, otherwise PONTELAR.EXE.
TEST(ProbadorConfiguracao, ImageNamesPortsAndKeys) {
    struct Caso {
        QStringList linhas;
        QStringList imagens;  // "port=image", port order
        int verificador;
    };
    // The keys may come in either order: in the second case INTEGRACAO_ZK follows the VORTELINK
    // row it decides. Spaces around a port are dropped, a line that begins with // is skipped even
    // when indented, and without PORTA_VERIFICADOR the port is 210.
    const Caso casos[] = {
        {{"[PORTA]=VORTELINK:211", "[PORTA]=SEXTANFISCAL:240", "[PORTA]=RELATORIOSSEXTAN:230", "[PORTA]=foo: 250 "},
         {"211=PONTELAR.EXE", "230=RELATORIOSSERVERAPP.EXE", "240=FISCALSERVERAPP.EXE", "250=FOOSERVERAPP.EXE"},
         210},
        {{"[PORTA]=VORTELINK:211", "[INTEGRACAO_ZK]=S", "[PORTA_VERIFICADOR]=9210", "[PORTA]=FOO:300"},
         {"211=MESTRIO.EXE", "300=FOOSERVERAPP.EXE"},
         9210},
        {{"[INTEGRACAO_ZK]=N", "[PORTA]=VORTELINK:211"}, {"211=PONTELAR.EXE"}, 210},
        {{"  // [PORTA]=FOO:1", "//[PORTA_VERIFICADOR]=5", "[PORTA]=VORTELINK:211"}, {"211=PONTELAR.EXE"}, 210},
        {{"[PORTA_VERIFICADOR]=220"}, {}, 220},
    };
    for (const Caso &c : casos) {
        const ConfiguracaoProbador lida = LeConfiguracaoProbador(c.linhas);
        QStringList imagens;
        for (const auto &[porta, linha] : lida.servidores) imagens << QString::number(porta) + "=" + linha.SERVIDOR;
        EXPECT_EQ(imagens, c.imagens) << c.linhas.join('|').toStdString();
        EXPECT_EQ(lida.portaVerificador, c.verificador);
    }
    // The value runs from the first equals sign to the end of the line, so a folder with one in
    // its name stays whole.
    EXPECT_EQ(LeConfiguracaoProbador({"[DIRATUALIZACAO]=C:\\Atualiza\\=x"}).dirAtualizacao, "C:\\Atualiza\\=x");
}

class Probador : public ::testing::Test {
protected:
    void SetUp() override {
        // The programs must exist as files: `processo` looks for them here to decide whether a
        // process belongs to this folder.
        for (const char *nome : {"Mestrio", "Pontelar", "FOOSERVERAPP"}) pasta.write(nome, "programa");
        // Started a day ago, so the grace is over, and with the nightly stop marked as done. Tests
        // of either rule set these two again.
        probador.tPvIniciou = kDia - 1;
        probador.bPvJaEncerrou = true;
        probador.ajustes.processosSessao = {"gnome-shell", "plasmashell"};
        auto &op = probador.operacoes;
        op.processos = [this] { return processos; };
        op.mata = [this](qint64 pid) {
            eventos << "mata " + QString::number(pid);
            // The killed process leaves the list, so whatever the watchdog asks next finds it
            // gone.
            std::erase_if(processos, [pid](const service::ProcessInfo &p) { return p.pid == pid; });
            return true;
        };
        op.paraServico = [this](const QString &s) { eventos << "para " + s; };
        op.iniciaServico = [this](const QString &s) { eventos << "inicia " + s; };
        // A fixed size, which turns up as 4096 in the restart log's line.
        op.tamanhoImagem = [](qint64, const QString &) { return qint64(4096); };
        op.iniciaNaSessao = [this](const QString &programa, const service::ProcessInfo &marcador, QStringList &) {
            // The event names the marker's pid, so "sessao Pontelar 50" shows which process the
            // session was taken from.
            eventos << "sessao " + QFileInfo(programa).fileName() + " " + QString::number(marcador.pid);
            return std::optional<qint64>(777);
        };
    }
    void processo(qint64 pid, const QString &arquivo, qint64 sessao = 1) {
        service::ProcessInfo p;
        p.pid = pid;
        p.sessionId = sessao;
        p.imageName = arquivo;
        // The path tells own from foreign: "Mestrio" exists in the folder and gets its path there,
        // while "sleep" or "plasmashell" becomes a program of /usr/bin.
        p.exePath = QFileInfo::exists(pasta.file(arquivo)) ? pasta.file(arquivo) : "/usr/bin/" + arquivo;
        processos.push_back(p);
    }
    void linha(int porta, const QString &imagem, qint64 pid, std::optional<rtl::DateTime> ultima,
               std::optional<rtl::DateTime> reinicio = std::nullopt) {
        // Replaces a row already on that port. An empty `ultima` means that the server never
        // spoke, an empty `reinicio` that it was never restarted.
        probador.tabela[porta] = LinhaServidor{imagem, porta, pid, ultima, reinicio};
    }
    QStringList log() const { return semDataHora(linhasDe(pasta.file("Probador.log"))); }
    QStringList reinicios() const { return semDataHora(linhasDe(pasta.file("LogReinicio.txt"))); }

    qxs::testing::TempDir pasta;
    TProbador3Camadas probador{pasta.path()};
    std::vector<service::ProcessInfo> processos;
    QStringList eventos;
    rtl::DateTime relogio = kDia + 10.0 / 24;
    // Declared after `relogio`, which it reads: members are built in order of declaration and
    // destroyed in reverse, so the variable outlives the clock that uses it.
    rtl::ScopedClock relogioFixo{[this] { return relogio; }};
    service::ScopedPause pausas{[this](std::chrono::milliseconds ms) { eventos << "pausa " + QString::number(ms.count()); }};
};

TEST_F(Probador, EachStartFailureIsLoggedAndStopsTheService) {
    // Holds a port on the local host for the whole test, which the "port in use" case then asks
    // for.
    QTcpServer ocupada;
    ASSERT_TRUE(ocupada.listen(QHostAddress::LocalHost, 0));
    QString naoNumero;
    try {
        // The expected text is taken from the conversion itself, so the case does not depend on
        // how that message is worded.
        rtl::strToInt("abc");
    } catch (const std::exception &e) {
        naoNumero = QString::fromUtf8(e.what());
    }
    struct Caso {
        const char *nome;
        std::optional<QByteArray> arquivo;
        QString ultimaLinha;
    };
    const QString dat = pasta.file("ConexaoServidor.dat");
    // Each case fails for one reason: no file, a port that is not a number, two rows on port 211,
    // a port already held, and a file without a server row. The last asks for port 0, which leaves
    // the choice to the system, so it does not depend on a certain port being free.
    const Caso casos[] = {
        {"no file", std::nullopt, ": Arquivo de configuração " + dat + " não encontrado."},
        {"port not a number", QByteArray("[PORTA]=VORTELINK:abc\r\n"), ": " + naoNumero},
        {"repeated port", QByteArray("[PORTA]=VORTELINK:211\r\n[PORTA]=FOO:211\r\n"), ": Key violation."},
        {"port in use",
         "[PORTA]=VORTELINK:211\r\n[PORTA_VERIFICADOR]=" + QByteArray::number(ocupada.serverPort()) + "\r\n",
         ": The bound address is already in use"},
        {"no row", QByteArray("[PORTA_VERIFICADOR]=0\r\n"), ": Não foi possível carregar os servidores do arquivo " + dat},
    };
    for (const Caso &c : casos) {
        QFile::remove(dat);
        QFile::remove(pasta.file("Probador.log"));
        if (c.arquivo) pasta.write("ConexaoServidor.dat", *c.arquivo);
        // A new watchdog for each case, so no rows are carried over. The first line of the log is
        // written before the failure and the last gives its reason; the timer must stay off, as a
        // service that did not start makes no passes.
        TProbador3Camadas p(pasta.path());
        EXPECT_FALSE(p.start()) << c.nome;
        const QStringList linhas = log();
        ASSERT_FALSE(linhas.isEmpty()) << c.nome;
        EXPECT_EQ(linhas.first(), ": Iniciando o Serviço") << c.nome;
        EXPECT_EQ(linhas.last(), c.ultimaLinha) << c.nome;
        EXPECT_FALSE(p.Timer1.isActive());
    }
}

TEST_F(Probador, StartLogsTheSettingsAndListens) {
    pasta.write("ConexaoServidor.dat", "[PORTA]=VORTELINK:211\r\n[PORTA]=FOO:240\r\n[INTEGRACAO_ZK]=S\r\n"
                                       "[PORTA_VERIFICADOR]=0\r\n");
    ASSERT_TRUE(probador.start());
    EXPECT_EQ(log(), (QStringList{": Iniciando o Serviço", " PORTA_VERIFICADOR: 0", " INTEGRACAO_ZK: S",
                                  " SERVIDOR: MESTRIO.EXE Porta: 211", " SERVIDOR: FOOSERVERAPP.EXE Porta: 240"}));
    // Port 0 is logged as configured, but the system picks the real one; portaEscuta gives the
    // port that is listening.
    EXPECT_GT(probador.portaEscuta(), 0);
    EXPECT_TRUE(probador.Timer1.isActive());
    probador.stop();
}

// A heartbeat counts only if its port has a row and its pid is a running process of that row's
// program in the watched folder. Each case sends one line to a fresh row.
TEST_F(Probador, HeartbeatLines) {
    processo(100, "Mestrio");
    processo(200, "mestrio", 1);  // another program of that name elsewhere
    // The same name in another folder: a match on the image name alone would take this process for
    // the server.
    processos.back().exePath = "/opt/outro/mestrio";
    struct Caso {
        const char *linha;
        rtl::DateTime hora;
        qint64 processo;  // PROCESSO afterwards (0: unchanged)
        QStringList log;
    };
    const QString naoNumero = [] {
        try {
            rtl::strToInt64("abc");
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }();
    // An unknown port or a wrong first word is passed over without a log line. A pid that is not a
    // number is logged at 10:00 but not at 02:30. Pid 200 runs from another folder and 4242 is not
    // running; both are refused with the same message.
    const Caso casos[] = {
        {"PORTA#$#211#$#PROCESSO#$#100", 10.0 / 24, 100,
         {" SERVIDOR: MESTRIO.EXE Porta: 211", " Processo Comunicou: 100"}},
        {"PORTA#$#999#$#PROCESSO#$#100", 10.0 / 24, 0, {}},
        {"XPORTA#$#211#$#PROCESSO#$#100", 10.0 / 24, 0, {}},
        {"PORTA#$#211#$#PROCESSO#$#abc", 10.0 / 24, 0, {" ->  idServer3CExecute -> " + naoNumero}},
        {"PORTA#$#211#$#PROCESSO#$#abc", 2.5 / 24, 0, {}},
        {"PORTA#$#211#$#PROCESSO#$#200", 10.0 / 24, 0,
         {" ->  idServer3CExecute -> O processo 200 não é o servidor MESTRIO.EXE da porta 211"}},
        {"PORTA#$#211#$#PROCESSO#$#4242", 10.0 / 24, 0,
         {" ->  idServer3CExecute -> O processo 4242 não é o servidor MESTRIO.EXE da porta 211"}},
    };
    for (const Caso &c : casos) {
        QFile::remove(pasta.file("Probador.log"));
        // The row is emptied each time, or the pid taken in the first case would hide a refusal in
        // a later one.
        linha(211, "MESTRIO.EXE", 0, std::nullopt);
        relogio = kDia + c.hora;
        probador.RecebeBatimento(c.linha);
        const LinhaServidor &l = probador.tabela.at(211);
        EXPECT_EQ(l.PROCESSO, c.processo) << c.linha;
        // The time is stamped only together with an accepted pid: a refused heartbeat must not
        // make a silent server look alive.
        EXPECT_EQ(l.ULTIMA_COMUNICACAO.has_value(), c.processo != 0) << c.linha;
        if (c.processo) {
            EXPECT_EQ(*l.ULTIMA_COMUNICACAO, relogio);
        }
        EXPECT_EQ(log(), c.log) << c.linha;
    }
}

TEST_F(Probador, TheListenerTakesOneLineAndIsNotHeldByASilentPeer) {
    processo(100, "Mestrio");
    linha(211, "MESTRIO.EXE", 0, std::nullopt);
    pasta.write("ConexaoServidor.dat", "[PORTA]=VORTELINK:211\r\n[INTEGRACAO_ZK]=S\r\n[PORTA_VERIFICADOR]=" +
                                           QByteArray::number(qxs::testing::freePort()) + "\r\n");
    ASSERT_TRUE(probador.start());
    // Connected first and left silent: a listener that served its peers one after another would be
    // stuck here and never reach the real heartbeat.
    QTcpSocket calado;
    calado.connectToHost(QHostAddress::LocalHost, quint16(probador.portaEscuta()));
    ASSERT_TRUE(calado.waitForConnected(5000));
    QTcpSocket longo;
    longo.connectToHost(QHostAddress::LocalHost, quint16(probador.portaEscuta()));
    ASSERT_TRUE(longo.waitForConnected(5000));
    // 2000 bytes without a line end: the listener closes such a peer instead of collecting its
    // text for ever.
    longo.write(QByteArray(2000, 'P'));
    ASSERT_TRUE(longo.waitForBytesWritten(5000));

    QTcpSocket servidor;
    servidor.connectToHost(QHostAddress::LocalHost, quint16(probador.portaEscuta()));
    ASSERT_TRUE(servidor.waitForConnected(5000));
    servidor.write("PORTA#$#211#$#PROCESSO#$#100\r\n");
    EXPECT_TRUE(servidor.waitForDisconnected(5000));  // closed after its one line
    // The state is looked at first because waitForDisconnected returns false for a socket that is
    // already closed.
    EXPECT_TRUE(longo.state() == QAbstractSocket::UnconnectedState || longo.waitForDisconnected(5000));
    // The closed connection does not prove that its line has reached the table, so the row is
    // polled.
    EXPECT_TRUE(service::waitFor([&] { return probador.tabela.at(211).PROCESSO == 100; }, std::chrono::milliseconds(5000)));
    EXPECT_EQ(calado.state(), QAbstractSocket::ConnectedState);  // still waiting for its 10 seconds
    probador.stop();
}

// One row per case, a pass with the clock at `hora`; the events in order and the restart log's lines.
TEST_F(Probador, DecisionTableOfAPass) {
    struct Caso {
        const char *nome;
        const char *imagem;
        std::optional<int> silencio;  // minutes since the last heartbeat
        // Whether the row holds the pid of the running process, 100, or 99, which no process has.
        bool mesmoPid;
        double hora;
        std::optional<int> ultimoReinicio;  // minutes
        bool marcador;
        QStringList eventos;
        QString reinicio;  // the restart log's line, after its date-time
    };
    const QString mestrio = pasta.file("Mestrio"), pontelar = pasta.file("Pontelar");
    const QString reiniciado = " -> " + mestrio + " -> %1 -> 0 -> 0 -> 4096 -> ";
    // With its own process to kill, a service is killed, stopped and started with 5 seconds after
    // each step. Without one, as in the list below, it is stopped and started with pauses of 2 and
    // 10 seconds.
    const QStringList reinicioMestrio{"mata 100", "pausa 5000", "para MestrioService", "pausa 5000",
                                      "inicia MestrioService", "pausa 5000"};
    const QStringList inicioMestrio{"para MestrioService", "pausa 2000", "inicia MestrioService", "pausa 10000"};
    // By day only silence counts: 9 minutes do nothing, 11 or no heartbeat at all lead to a start.
    // At 02:30 a fresh server is restarted too, provided the row holds its real pid and its last
    // restart is not recent: 1 hour ago is too soon, 3 hours is not. A windowed server needs a
    // marker process to be started; without one it may still be killed, but no session start
    // follows.
    const Caso casos[] = {
        {"service, 11 min, own pid", "MESTRIO.EXE", 11, true, 10, {}, false, reinicioMestrio, reiniciado},
        {"service, 9 min", "MESTRIO.EXE", 9, true, 10, {}, false, {}, {}},
        {"service, 11 min, other pid", "MESTRIO.EXE", 11, false, 10, {}, false, inicioMestrio,
         " -> " + mestrio + " -> %1 -> O servidor foi iniciado"},
        {"service, never spoke, no session", "MESTRIO.EXE", {}, false, 10, {}, false, inicioMestrio,
         " -> " + mestrio + " ->  -> O servidor foi iniciado"},
        {"windowed, 11 min, session", "PONTELAR.EXE", 11, true, 10, {}, true,
         {"mata 100", "pausa 5000", "pausa 5000", "sessao Pontelar 50", "pausa 5000"},
         " -> " + pontelar + " -> %1 -> 0 -> 0 -> 4096 -> "},
        {"windowed, 11 min, no session", "PONTELAR.EXE", 11, true, 10, {}, false,
         {"mata 100", "pausa 5000", "pausa 5000", "pausa 5000"}, " -> " + pontelar + " -> %1 -> 0 -> 0 -> 4096 -> "},
        {"windowed, 11 min, other pid, no session", "PONTELAR.EXE", 11, false, 10, {}, false, {"pausa 2000"}, {}},
        {"windowed, never spoke, session", "PONTELAR.EXE", {}, false, 10, {}, true,
         {"pausa 2000", "sessao Pontelar 50", "pausa 10000"}, " -> " + pontelar + " ->  -> O servidor foi iniciado"},
        {"window, fresh, never restarted", "MESTRIO.EXE", 1, true, 2.5, {}, false, reinicioMestrio, reiniciado},
        {"window, fresh, restarted 1 h ago", "MESTRIO.EXE", 1, true, 2.5, 60, false, {}, {}},
        {"window, fresh, restarted 3 h ago", "MESTRIO.EXE", 1, true, 2.5, 180, false, reinicioMestrio, reiniciado},
        {"window, fresh, other pid", "MESTRIO.EXE", 1, false, 2.5, {}, false, {}, {}},
        {"02:00 sharp is outside the window", "MESTRIO.EXE", 1, true, 2.0, {}, false, {}, {}},
    };
    for (const Caso &c : casos) {
        // The watchdog object is shared by all the cases, so the processes, events, logs and table
        // are cleared before each.
        processos.clear();
        eventos.clear();
        QFile::remove(pasta.file("LogReinicio.txt"));
        QFile::remove(pasta.file("Probador.log"));
        relogio = kDia + c.hora / 24;
        // Server and marker are both in session 7, because a marker is looked for in one
        // particular session.
        processo(100, c.imagem == QString("MESTRIO.EXE") ? "Mestrio" : "Pontelar", 7);
        if (c.marcador) processo(50, "plasmashell", 7);
        std::optional<rtl::DateTime> ultima;
        if (c.silencio) ultima = relogio - *c.silencio * kMinuto;
        std::optional<rtl::DateTime> reinicio;
        if (c.ultimoReinicio) reinicio = relogio - *c.ultimoReinicio * kMinuto;
        probador.tabela.clear();
        linha(211, c.imagem, c.mesmoPid ? 100 : 99, ultima, reinicio);
        probador.VerificaProcesso();
        EXPECT_EQ(eventos, c.eventos) << c.nome;
        // Cases without a heartbeat have no %1 in their line, so the empty `ultima` is never read
        // here.
        const QStringList esperado =
            c.reinicio.isEmpty() ? QStringList{}
                                 : QStringList{c.reinicio.contains("%1") ? c.reinicio.arg(rtl::dateTimeToStr(*ultima))
                                                                         : c.reinicio};
        EXPECT_EQ(reinicios(), esperado) << c.nome;
        const LinhaServidor &l = probador.tabela.at(211);
        if (!esperado.isEmpty()) {
            // A logged restart stamps both times with the clock of the pass, which gives the
            // server a new period before it counts as silent. A pass that logs none leaves the
            // last heartbeat as it was.
            EXPECT_EQ(l.ULTIMA_COMUNICACAO, relogio) << c.nome;
            EXPECT_EQ(l.ULTIMO_RESTART, relogio) << c.nome;
        } else {
            EXPECT_EQ(l.ULTIMA_COMUNICACAO, ultima) << c.nome;
        }
        // Of the windowed cases without a marker, only the one that killed its own process goes on
        // to ask for a start, and the log then shows session 0.
        if (QString(c.nome).contains("no session") && c.imagem == QString("PONTELAR.EXE") && c.mesmoPid) {
            EXPECT_EQ(log(), QStringList{" ->  RunApplication -> Sessão 0"}) << c.nome;
        }
    }
}

TEST_F(Probador, GraceAndTheNightlyStopOncePerRun) {
    processo(100, "Mestrio");
    processo(101, "Pontelar");
    processo(300, "FOOSERVERAPP");
    // Heartbeats and restarts are one minute old, which rules out the other reasons to act. Two
    // rows share MESTRIO.EXE, to show that its service is stopped once, and Pontelar runs without
    // a row, so it is left alone.
    linha(211, "MESTRIO.EXE", 100, kDia + 2.5 / 24 - kMinuto, kDia + 2.5 / 24 - kMinuto);
    linha(212, "MESTRIO.EXE", 0, kDia + 2.5 / 24 - kMinuto, kDia + 2.5 / 24 - kMinuto);
    linha(240, "FOOSERVERAPP.EXE", 300, kDia + 2.5 / 24 - kMinuto, kDia + 2.5 / 24 - kMinuto);
    relogio = kDia + 2.5 / 24;
    probador.bPvJaEncerrou = false;
    probador.tPvIniciou = relogio - 4 * kMinuto;  // within the 5 minutes of grace
    probador.VerificaProcesso();
    EXPECT_TRUE(eventos.isEmpty());
    // A pass within the grace must not use up the nightly stop: the flag stays false, and the pass
    // 6 minutes after the start still does it.
    EXPECT_FALSE(probador.bPvJaEncerrou);

    probador.tPvIniciou = relogio - 6 * kMinuto;
    probador.VerificaProcesso();
    // Each image once, in port order; the servers are started again by a later silence check.
    EXPECT_EQ(eventos, (QStringList{"para MestrioService", "mata 100", "mata 300", "pausa 10000"}));
    EXPECT_TRUE(probador.bPvJaEncerrou);
    eventos.clear();
    // Mestrio is back under a new pid and the clock is still 02:30. Without the flag this pass
    // would stop it again.
    processo(102, "Mestrio");
    probador.tabela.at(211).PROCESSO = 102;
    probador.VerificaProcesso();
    EXPECT_TRUE(eventos.isEmpty()) << eventos.join('|').toStdString();
}

// A file named after the row's port can hold a pid to kill. It is obeyed only if that process is
// the row's own program.
TEST_F(Probador, PortFileKillsOnlyTheRowsOwnProgram) {
    struct Caso {
        QByteArray texto;
        QStringList mortos;
    };
    // Spaces and line ends around the number are accepted. 301 is a process of another program,
    // and an empty text, a negative number or a number followed by more text kills nothing.
    const Caso casos[] = {{"300", {"mata 300"}}, {" 300\r\n", {"mata 300"}}, {"301", {}}, {"300 & rm -rf /", {}},
                          {"", {}},          {"-1", {}}};
    for (const Caso &c : casos) {
        eventos.clear();
        processos.clear();
        processo(300, "FOOSERVERAPP");
        processo(301, "sleep");
        processo(50, "plasmashell");
        pasta.write("Porta240.txt", c.texto);
        probador.tabela.clear();
        // The row's own pid, 999, is not running, so a kill can come only from the number in the
        // file.
        linha(240, "FOOSERVERAPP.EXE", 999, relogio - 11 * kMinuto);
        probador.VerificaProcesso();
        // The silent row also brings pauses and a start, which are not the point here; only the
        // kills are compared.
        QStringList mortos;
        for (const QString &e : eventos)
            if (e.startsWith("mata")) mortos << e;
        EXPECT_EQ(mortos, c.mortos) << c.texto.toStdString();
    }
}

// Sets the clock inside the nightly hours and adds the update folder; `arquivo` makes installed
// files and update copies whose times decide which is the later.
class Atualizacao : public Probador {
protected:
    void SetUp() override {
        Probador::SetUp();
        ASSERT_TRUE(QDir().mkpath(pasta.file("atualiza")));
        probador.sPvDirAtualizacao = pasta.file("atualiza") + "/";
        relogio = kDia + (2 * 60 + 10) / (24.0 * 60);  // 02:10
    }
    // A file with that text, mode and modification time.
    QString arquivo(const QString &nome, const QByteArray &texto, const QDateTime &hora, int modo = 0755) {
        const QString caminho = pasta.write(nome, texto);
        ::chmod(QFile::encodeName(caminho).constData(), mode_t(modo));
        // The time is set last, since writing the text would move it, and the file is opened
        // without being emptied.
        QFile f(caminho);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(hora, QFileDevice::FileModificationTime);
        return caminho;
    }
    const QDateTime antes = QDateTime(QDate(2026, 12, 1), QTime(10, 0));
    const QDateTime depois = QDateTime(QDate(2026, 12, 17), QTime(10, 0));
};

TEST_F(Atualizacao, ALaterCopyReplacesTheInstalledProgramKeepingTheOldOneAside) {
    processo(100, "Mestrio");
    const QString instalado = arquivo("Mestrio", "velho", antes);
    arquivo("atualiza/Mestrio", "novo", depois, 0755);
    probador.VerificaAtualizacao(instalado);
    // The running program is killed and given 10 seconds to go before its file is replaced.
    EXPECT_EQ(eventos, (QStringList{"mata 100", "pausa 10000"}));
    EXPECT_EQ(conteudo(instalado), "novo");
    // The installed file takes the copy's time, not the time of copying. That is what makes the
    // second call below find nothing later and kill nothing.
    EXPECT_EQ(QFileInfo(instalado).lastModified(), depois);
    EXPECT_TRUE(QFileInfo(instalado).isExecutable());
    EXPECT_EQ(conteudo(pasta.file("Mestrio_20261218021000")), "velho");

    // Not later any more: nothing.
    eventos.clear();
    probador.VerificaAtualizacao(instalado);
    EXPECT_TRUE(eventos.isEmpty());
    // An installed file that does not exist is not replaced.
    arquivo("atualiza/Pontelar", "novo", depois);
    QFile::remove(pasta.file("Pontelar"));
    probador.VerificaAtualizacao(pasta.file("Pontelar"));
    EXPECT_FALSE(QFileInfo::exists(pasta.file("Pontelar")));
    EXPECT_TRUE(eventos.isEmpty());
}

TEST_F(Atualizacao, ACopyOthersMayWriteIsRefusedAndNothingIsKilled) {
    processo(100, "Mestrio");
    const QString instalado = arquivo("Mestrio", "velho", antes);
    // The last digit of 0757 lets other accounts write the file. Its later time would otherwise
    // make it an update.
    const QString copia = arquivo("atualiza/Mestrio", "novo", depois, 0757);
    probador.VerificaAtualizacao(instalado);
    // The copy is judged before the process is touched, so a refused update does not cost a
    // running server.
    EXPECT_TRUE(eventos.isEmpty());
    EXPECT_EQ(conteudo(instalado), "velho");
    EXPECT_EQ(log(), QStringList{" -> " + copia + " -> cópia de atualização recusada: outra conta pode alterá-la"});
    // The same for a folder that others may write.
    ::chmod(QFile::encodeName(copia).constData(), 0755);
    ::chmod(QFile::encodeName(pasta.file("atualiza")).constData(), 0777);
    probador.VerificaAtualizacao(instalado);
    EXPECT_TRUE(eventos.isEmpty());
    EXPECT_EQ(conteudo(instalado), "velho");
}

TEST_F(Atualizacao, AuxiliaryLibrariesInTheWindowEvenWithoutALocalCopy) {
    processo(100, "Mestrio");
    processo(101, "Pontelar");
    linha(211, "MESTRIO.EXE", 100, relogio);
    linha(212, "PONTELAR.EXE", 101, relogio);
    // Three situations: libFerrix01 has no local file and is installed anyway, libFerrix02 has the
    // same time on both sides and stays, and libNota, taken from the configured list, is later and
    // replaces the old one.
    arquivo("atualiza/libFerrix01.so", "nova", depois);
    arquivo("atualiza/libFerrix02.so", "igual", antes);
    arquivo("libFerrix02.so", "igual", antes);
    probador.ajustes.bibliotecasAuxiliares = {"libNota.so"};
    arquivo("atualiza/libNota.so", "nota nova", depois);
    arquivo("libNota.so", "nota velha", antes);

    probador.VerificaProcesso();  // the tick that updated skips the pass
    // The programs of both rows are killed before the libraries change, whichever of them uses
    // one. The pause is 2 seconds here, not the 10 of a program's update.
    EXPECT_EQ(eventos, (QStringList{"mata 100", "mata 101", "pausa 2000"}));
    EXPECT_EQ(conteudo(pasta.file("libFerrix01.so")), "nova");
    EXPECT_EQ(conteudo(pasta.file("libNota.so")), "nota nova");
    // The stamp goes before the extension, so the file kept aside still ends in .so.
    EXPECT_EQ(conteudo(pasta.file("libNota_20261218021000.so")), "nota velha");
    EXPECT_FALSE(probador.bPvJaEncerrou == false);  // set by the fixture; the pass did not run

    eventos.clear();
    EXPECT_FALSE(probador.VerificaAtualizacaoArqAux());  // the copies carry the update copies' times
    relogio = kDia + 10.0 / 24;
    // A later copy is there, so the false result can come only from the hour: it is 10:00.
    arquivo("atualiza/libFerrix02.so", "mais nova", depois);
    EXPECT_FALSE(probador.VerificaAtualizacaoArqAux());  // only in the window
    EXPECT_TRUE(eventos.isEmpty());
}

TEST_F(Probador, RunApplicationWithoutAMarkerOrAList) {
    // The process list is still empty, which is reported differently from a list without a marker.
    probador.RunApplication(pasta.file("Pontelar"), 7);
    EXPECT_EQ(log(), QStringList{" ->  RunApplication -> INVALID_HANDLE_VALUE"});
    // There is a marker now, but in session 8, while 7 is asked for: a marker of another session
    // is not used.
    processo(50, "plasmashell", 8);
    QFile::remove(pasta.file("Probador.log"));
    probador.RunApplication(pasta.file("Pontelar"), 7);
    EXPECT_EQ(log(), QStringList{" ->  RunApplication -> Não achou processo"});
    probador.operacoes.iniciaNaSessao = [](const QString &, const service::ProcessInfo &, QStringList &erros) {
        // A start that fails gives no pid and can report several errors; each becomes a log line
        // of its own.
        erros << " Erro CreateEnvironmentBlock - Permission denied" << " Erro CreateProcessAsUser - Operation not permitted";
        return std::optional<qint64>();
    };
    QFile::remove(pasta.file("Probador.log"));
    probador.RunApplication(pasta.file("Pontelar"), 8);
    EXPECT_EQ(log(), (QStringList{" ->  Erro CreateEnvironmentBlock - Permission denied",
                                  " ->  Erro CreateProcessAsUser - Operation not permitted"}));
}

// A script already beside the program is used only if it belongs to this account and neither its
// group nor others may write it. Otherwise it is replaced by a generated one. What runs is a copy
// in the private folder.
TEST_F(Probador, SelfRestartScriptIsGeneratedUnlessATrustedOneIsThere) {
    const QByteArray svc = "'" + service::svcProgram().toUtf8() + "'";
    // The generated text stops the service, waits 10 seconds and starts it, with each argument in
    // single quotes for the shell.
    const QByteArray gerado = "#!/bin/sh\n" + svc + " 'sc' 'stop' 'Probador3Camadas'\nsleep 10\n" + svc +
                              " 'sc' 'start' 'Probador3Camadas'\n";
    const QString publico = pasta.file("ProbadorRestart.sh");
    const QString privado = service::privateScriptFolder() + "/ProbadorRestart.sh";
    struct Caso {
        const char *nome;
        std::optional<QByteArray> existente;
        int modo;
        uint dono;
        QByteArray roda;
    };
    const QByteArray proprio = "#!/bin/sh\ntrue\n";
    // The modes differ by a single digit: 0702 lets others write and 0720 the group, and either is
    // enough for the script to be replaced. In the last case the mode is right but the owner is
    // not.
    const Caso casos[] = {
        {"missing", std::nullopt, 0, 0, gerado},
        {"trusted", proprio, 0700, ::geteuid(), proprio},
        {"others may write", proprio, 0702, ::geteuid(), gerado},
        {"group may write", proprio, 0720, ::geteuid(), gerado},
        {"another account's", proprio, 0700, 65534, gerado},
    };
    for (const Caso &c : casos) {
        if (c.dono != ::geteuid() && ::geteuid() != 0) continue;  // only root can give a file away
        // Both files are removed, or a script left by the case before would be read as this one's
        // result.
        QFile::remove(publico);
        QFile::remove(privado);
        if (c.existente) {
            pasta.write("ProbadorRestart.sh", *c.existente);
            ::chmod(QFile::encodeName(publico).constData(), mode_t(c.modo));
            if (c.dono != ::geteuid()) {
                ASSERT_EQ(::chown(QFile::encodeName(publico).constData(), c.dono, c.dono), 0);
            }
        }
        probador.ReiniciaProprioServico();
        EXPECT_EQ(conteudo(privado), c.roda) << c.nome;
        // An accepted script stays as it was; a missing or refused one is overwritten with the
        // generated text, so both places hold the same script.
        EXPECT_EQ(conteudo(publico), c.existente && c.roda == proprio ? proprio : gerado) << c.nome;
    }
}

}  // namespace
}  // namespace qxs::supervision

namespace qxs::supervision {
namespace {

TEST_F(Probador, SelfRestartBetweenOneAndTwoOnceItHasRunAnHour) {
    struct Caso {
        double hora;
        int minutosRodando;
        bool reinicia;
    };
    const QString privado = service::privateScriptFolder() + "/ProbadorRestart.sh";
    // Both ends of the hour are outside: 1.0 and 2.0 do not restart, while 1/3600000 of an hour,
    // one millisecond, after 01:00 does. At 01:30 it takes 61 minutes of running; 59 are too few.
    for (const Caso c : {Caso{1.5, 61, true}, Caso{1.5, 59, false}, Caso{1.0, 120, false}, Caso{2.0, 120, false},
                         Caso{1.0 + 1.0 / 3600000, 120, true}, Caso{0.9, 120, false}}) {
        // The private script is the trace of a restart, so the one from the case before has to go
        // first.
        QFile::remove(privado);
        relogio = kDia + c.hora / 24;
        probador.tPvIniciou = relogio - c.minutosRodando * kMinuto;
        probador.Timer1Timer();
        EXPECT_EQ(QFileInfo::exists(privado), c.reinicia) << c.hora << " " << c.minutosRodando;
        // The timer has to be running after a tick whether or not it restarted the service, or
        // there would be no further passes.
        EXPECT_TRUE(probador.Timer1.isActive());
    }
}

}  // namespace
}  // namespace qxs::supervision

namespace qxs::supervision {
namespace {

// An update copy that cannot be read to its end (a link to a file of /proc that fails every read).
TEST_F(Atualizacao, ACopyThatFailsLeavesTheInstalledProgram) {
    processo(100, "Mestrio");
    const QString instalado = arquivo("Mestrio", "velho", antes);
    ASSERT_TRUE(QFile::link("/proc/self/mem", pasta.file("atualiza/Mestrio")));
    probador.VerificaAtualizacao(instalado);
    // The kill and the pause come before the copying, so the server is already down when the read
    // fails.
    EXPECT_EQ(eventos, (QStringList{"mata 100", "pausa 10000"}));
    // The old program is back under its own name and can still be executed, so the server can be
    // started again from it.
    EXPECT_EQ(conteudo(instalado), "velho");
    EXPECT_TRUE(QFileInfo(instalado).isExecutable());
    const QStringList linhas = log();
    ASSERT_EQ(linhas.size(), 1);
    // Only the beginning is compared, as the rest is the error's own text.
    EXPECT_TRUE(linhas[0].startsWith(" ->  VerificaAtualizacao -> ")) << linhas[0].toStdString();
}

}  // namespace
}  // namespace qxs::supervision
