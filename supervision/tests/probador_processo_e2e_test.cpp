// The watchdog with real processes: a copy of the platform's test service installed in the test's folder as
// `Mestrio` (service MestrioService), the watchdog's pass in this process with the clock injected, a windowed
// server started into a desktop session that a marker process stands for, and Probador itself as a service.
// Every program runs from the test's folder, so no kill reaches another test's processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>

#include "roda_programa.h"
#include "rtl/clock.h"
#include "rtl/datetime_format.h"
#include "service/pause.h"
#include "service/process_list.h"
#include "service/service_control.h"
#include "service/service_state.h"
#include "service/shell_script.h"
#include "service/user_launch.h"
#include "settings/registry.h"
#include "supervision/probador.h"
#include "testsupport/free_port.h"
#include "testsupport/temp_dir.h"

namespace qxs::supervision {
namespace {

using std::chrono::milliseconds;
// Runs the watchdog's pass against live processes and judges it by the service table, the process
// list and the log files. The fixture installs a fresh copy of the test service for each case. The
// first three cases build the watchdog in this process, fill its table by hand and call the pass;
// the last two run Probador itself as a service. Processes come and go in their own time, so the
// cases poll with a limit before they compare. A DateTime counts days, which makes a minute
// 1/1440.
constexpr rtl::DateTime kMinuto = 1.0 / (24 * 60);

// Gives the log's lines without their 19 characters of date-time, so that they compare whole. A
// file that does not exist gives an empty list, which a case can poll on or take as "nothing was
// logged".
QStringList linhasDe(const QString &caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList linhas;
    for (const QString &l : QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts)) linhas << l.mid(19);
    return linhas;
}

// A POSIX time zone (no zone files needed) in which the local time is now between 12:00 and 13:00.
QString fusoAoMeioDia() {
    // At 15:20 UTC this is 12 - 15 = -3, written QXS3, three hours west, where it is 12:20. At
    // 04:10 UTC it is 8, written QXS-8, and the local time is 12:10.
    const int horasAFrente = 12 - QDateTime::currentDateTimeUtc().time().hour();
    return "QXS" + QString::number(-horasAFrente);  // POSIX counts the hours west of UTC
}

class ProbadorProcesso : public ::testing::Test {
protected:
    void SetUp() override {
        ::chmod(QFile::encodeName(pasta.path()).constData(), 0755);
        mestrio = pasta.file("Mestrio");
        ASSERT_TRUE(QFile::copy(QStringLiteral(QXS_TEST_SERVICE), mestrio));
        // Written before /install runs below; the cases then look the service up under this name.
        pasta.write("service-name", "MestrioService");
        ASSERT_TRUE(QFile::link(QStringLiteral(QXS_SVC), pasta.file("qxs-svc")));
        ASSERT_EQ(roda(mestrio, {"/install"}), 0);
    }
    // Probador is stopped before the kills, since a running watchdog would start again the servers
    // killed here. The stop's result is ignored, as several cases never install it.
    void TearDown() override {
        roda(pasta.file("qxs-svc"), {"net", "stop", kNomeProbador});
        for (const service::ProcessInfo &p : service::listProcesses()) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(p.pid));
            // Matched by command line or by program path: a script's process has the shell as its
            // program and carries this folder only in its arguments. The test's own pid is left
            // out.
            if (p.pid != ::getpid() && ((cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(
                                                                                  QFile::encodeName(pasta.path()))) ||
                                        p.exePath.startsWith(pasta.path() + "/")))
                service::signalProcess(p.pid, SIGKILL);
        }
    }
    // What the service wrote and its state, for the message of a start that did not come.
    QString relatoDoServico() const {
        // Evaluated only when the check it is streamed into has failed, so it shows the files as
        // they are after the wait ran out.
        QFile eventos(pasta.file("events.log")),
            saida(service::ServiceStateFiles(QStringLiteral("MestrioService")).outputFile());
        const auto texto = [](QFile &f) {
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        const auto status = service::ServiceControl().query(QStringLiteral("MestrioService"));
        return QStringLiteral("state %1, pid %2; events:\n%3\noutput:\n%4\nrestarts:\n%5")
            .arg(int(status.state))
            .arg(status.pid)
            .arg(texto(eventos), texto(saida), linhasDe(pasta.file("LogReinicio.txt")).join('\n'));
    }
    // Empty unless the service is Running with a pid, so a poll takes a service that is still
    // starting as not there yet.
    static std::optional<qint64> pidDoServico() {
        const auto status = service::ServiceControl().query(QStringLiteral("MestrioService"));
        if (status.state != service::ServiceState::Running || status.pid == 0) return std::nullopt;
        return status.pid;
    }

    // gtest builds a new fixture object for each case, so each has its own folder, and with it its
    // own logs, programs and update copy.
    qxs::testing::TempDir pasta;
    QString mestrio;
};

// Fixes the limit of silence between two passes: the heartbeat comes at 10:00, the pass at 10:09
// leaves the process alone, and the one at 10:11 kills it and starts the service under a new pid.
TEST_F(ProbadorProcesso, ASilentServiceIsKilledAndStartedAgainThroughTheServiceTable) {
    service::ServiceControl().startAndWait(QStringLiteral("MestrioService"));
    const auto pid = pidDoServico();
    ASSERT_TRUE(pid.has_value());

    rtl::DateTime relogio = std::floor(rtl::now()) + 10.0 / 24;  // 10:00 today, away from the nightly hours
    // The clock reads `relogio` by reference, so adding to the variable below moves the watchdog's
    // time at once.
    rtl::ScopedClock relogioFixo([&] { return relogio; });
    // The pauses shortened, not skipped: a killed process takes a moment to be gone.
    service::ScopedPause pausaCurta([](milliseconds ms) { QThread::msleep(ulong(ms.count() / 20)); });
    TProbador3Camadas probador(pasta.path());
    probador.ajustes = LeAjustesProbador();
    // A day of running puts the pass beyond the grace after the start, during which it would do
    // nothing.
    probador.tPvIniciou = relogio - 1;
    probador.tabela[211] = LinhaServidor{"MESTRIO.EXE", 211, 0, std::nullopt, std::nullopt};
    // The heartbeat goes through the check that the pid belongs to the row's program in this
    // folder. A refused one would leave PROCESSO at 0, and the next line would end the test.
    probador.RecebeBatimento("PORTA#$#211#$#PROCESSO#$#" + QString::number(*pid));
    ASSERT_EQ(probador.tabela.at(211).PROCESSO, *pid);

    relogio += 9 * kMinuto;
    probador.VerificaProcesso();
    EXPECT_EQ(pidDoServico(), pid);
    EXPECT_TRUE(linhasDe(pasta.file("LogReinicio.txt")).isEmpty());

    // 9 + 2 = 11 minutes since the heartbeat: the earlier pass did not renew the time.
    relogio += 2 * kMinuto;
    probador.VerificaProcesso();
    EXPECT_TRUE(service::waitFor(
        [&] {
            // A running state alone would not do: the pid must differ from the killed one and
            // belong to a live process, or the old entry could pass for the restart.
            const auto novo = pidDoServico();
            return novo && *novo != *pid && service::processInfo(*novo).has_value();
        },
        milliseconds(20000)))
        << relatoDoServico().toStdString();
    EXPECT_FALSE(service::processInfo(*pid).has_value());
    const QStringList reinicios = linhasDe(pasta.file("LogReinicio.txt"));
    ASSERT_EQ(reinicios.size(), 1);
    EXPECT_TRUE(reinicios[0].startsWith(" -> " + mestrio + " -> ")) << reinicios[0].toStdString();
}

// Follows an update over two passes: at 02:10 the service is stopped and the later program put in
// its place, with the old one kept aside; at 02:21 the silence check starts the new one.
TEST_F(ProbadorProcesso, TheNightlyStopInstallsALaterProgramAndTheSilenceCheckStartsIt) {
    // The modification time decides which program is the later. Both dates lie in the past, one
    // day apart, with the copy the newer.
    const QDateTime antes = QDateTime::currentDateTime().addDays(-2), depois = QDateTime::currentDateTime().addDays(-1);
    {
        QFile instalado(mestrio);
        // ReadWrite opens the file without emptying it, which WriteOnly would do; setFileTime
        // needs an open file.
        ASSERT_TRUE(instalado.open(QIODevice::ReadWrite));
        ASSERT_TRUE(instalado.setFileTime(antes, QFileDevice::FileModificationTime));
    }
    // The folder and the copy both get mode 0755 whatever the umask: an update that other accounts
    // may write is refused.
    ASSERT_TRUE(QDir().mkpath(pasta.file("atualiza")));
    ::chmod(QFile::encodeName(pasta.file("atualiza")).constData(), 0755);
    const QString copia = pasta.file("atualiza/Mestrio");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QXS_TEST_SERVICE), copia));
    ::chmod(QFile::encodeName(copia).constData(), 0755);
    {
        QFile novo(copia);
        ASSERT_TRUE(novo.open(QIODevice::Append));
        novo.write("nova versão");  // a different file of the same program
        // The text has to be on disk before the time is set, as a later write would move the
        // modification time to now.
        novo.close();
        ASSERT_TRUE(novo.open(QIODevice::ReadWrite));
        ASSERT_TRUE(novo.setFileTime(depois, QFileDevice::FileModificationTime));
    }
    service::ServiceControl().startAndWait(QStringLiteral("MestrioService"));
    const auto pid = pidDoServico();
    ASSERT_TRUE(pid.has_value());

    rtl::DateTime relogio = std::floor(rtl::now()) + (2 * 60 + 10) / (24.0 * 60);  // 02:10 today
    rtl::ScopedClock relogioFixo([&] { return relogio; });
    service::ScopedPause pausaCurta([](milliseconds ms) { QThread::msleep(ulong(ms.count() / 20)); });
    TProbador3Camadas probador(pasta.path());
    probador.ajustes = LeAjustesProbador();
    probador.tPvIniciou = relogio - 1;
    probador.sPvDirAtualizacao = pasta.file("atualiza") + "/";
    // The heartbeat and the last restart are both one minute old, so neither the silence check nor
    // the nightly restart of a single server acts; what happens in this pass is the nightly stop
    // with its update.
    probador.tabela[211] = LinhaServidor{"MESTRIO.EXE", 211, *pid, relogio - kMinuto, relogio - kMinuto};
    probador.VerificaProcesso();

    EXPECT_TRUE(service::waitFor([&] { return !service::processInfo(*pid).has_value(); }, milliseconds(10000)));
    // This pass only stops the service and leaves it down.
    EXPECT_FALSE(pidDoServico().has_value());
    // The suffix is the injected clock's date and time: 02:10:00 gives 021000.
    const QString aoLado = pasta.file("Mestrio_" + rtl::formatDateTime("yyyymmdd", relogio) + "021000");
    // The old program keeps its time under its new name, and the installed one takes over the
    // copy's. With equal times a later check no longer sees an update.
    EXPECT_EQ(QFileInfo(aoLado).lastModified(), antes);
    EXPECT_EQ(QFileInfo(mestrio).lastModified(), depois);
    EXPECT_TRUE(QFileInfo(mestrio).isExecutable());
    EXPECT_EQ(QFileInfo(mestrio).size(), QFileInfo(copia).size());

    relogio += 11 * kMinuto;  // silent since the stop: the next pass starts the new program
    probador.VerificaProcesso();
    EXPECT_TRUE(service::waitFor([&] { return pidDoServico().has_value(); }, milliseconds(20000)))
        << relatoDoServico().toStdString();
    const auto novo = pidDoServico();
    ASSERT_TRUE(novo.has_value());
    const auto processo = service::processInfo(*novo);
    ASSERT_TRUE(processo.has_value());
    // The service runs the program at its installed path, not the copy in the update folder.
    EXPECT_EQ(processo->exePath, mestrio);
    EXPECT_EQ(linhasDe(pasta.file("LogReinicio.txt")).size(), 1);
}

// A windowed server is started with the user and environment of the marker's process. Once the
// marker is gone, the same silent row starts nothing and logs nothing.
TEST_F(ProbadorProcesso, AWindowedServerStartsInTheMarkersSessionAndNotWithoutOne) {
    const QString pontelar = pasta.write("Pontelar", "#!/bin/sh\nsleep 60\n");
    ::chmod(QFile::encodeName(pontelar).constData(), 0755);
    const QString marcador = pasta.file("plasmashell");
    ASSERT_TRUE(QFile::copy("/bin/sleep", marcador));
    ::chmod(QFile::encodeName(marcador).constData(), 0755);
    QProcess sessao;
    // Built from nothing instead of from the test's own environment, so that finding these values
    // in the server shows that they came from the marker.
    QProcessEnvironment ambiente;
    ambiente.insert("DISPLAY", ":97");
    ambiente.insert("QT_QPA_PLATFORM", "offscreen");
    ambiente.insert("PATH", "/usr/bin:/bin");
    sessao.setProcessEnvironment(ambiente);
    // As root the desktop's user is another account (nobody); otherwise it can only be this one. A desktop
    // has a session of its own: the test's session may show as 0 (its leader outside a container's processes).
    const bool root = ::geteuid() == 0;
    const uint usuario = root ? 65534u : ::geteuid();
    if (root)
        sessao.start("runuser", {"-u", "nobody", "--", "setsid", marcador, "60"});
    else
        sessao.start("setsid", {marcador, "60"});
    ASSERT_TRUE(sessao.waitForStarted());
    std::optional<service::ProcessInfo> doMarcador;
    // waitForStarted speaks for runuser or setsid, not for the marker they go on to run, so the
    // marker is looked up by its program's path.
    ASSERT_TRUE(service::waitFor(
        [&] {
            for (const service::ProcessInfo &p : service::listProcesses())
                if (p.exePath == marcador) doMarcador = p;
            return doMarcador.has_value();
        },
        milliseconds(10000)));

    // Here the pauses can be skipped whole: the row names no process, so the pass has none to kill
    // and wait for.
    service::ScopedPause semPausa([](milliseconds) {});
    TProbador3Camadas probador(pasta.path());
    probador.ajustes = LeAjustesProbador();  // the default markers hold plasmashell
    probador.tPvIniciou = rtl::now() - 1;
    probador.tabela[212] = LinhaServidor{"PONTELAR.EXE", 212, 0, std::nullopt, std::nullopt};
    probador.VerificaProcesso();

    std::optional<service::ProcessInfo> janela;
    EXPECT_TRUE(service::waitFor(
        [&] {
            for (const service::ProcessInfo &p : service::listProcesses()) {
                QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(p.pid));
                // Pontelar is a shell script, so its process shows the shell as its program; the
                // script's path is found only among the arguments.
                if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(QFile::encodeName(pontelar)))
                    janela = p;
            }
            return janela.has_value();
        },
        milliseconds(10000)));
    ASSERT_TRUE(janela.has_value());
    EXPECT_EQ(janela->uid, doMarcador->uid);
    EXPECT_EQ(janela->uid, usuario);
    const QByteArrayList variaveis = service::processEnvironment(janela->pid).value_or(QByteArrayList());
    EXPECT_TRUE(variaveis.contains("DISPLAY=:97"));
    EXPECT_TRUE(variaveis.contains("QT_QPA_PLATFORM=offscreen"));
    // The empty field between the arrows is the time of the last heartbeat: this server never
    // spoke.
    EXPECT_EQ(linhasDe(pasta.file("LogReinicio.txt")), QStringList{" -> " + pontelar + " ->  -> O servidor foi iniciado"});

    // Without a marker a silent windowed server is left alone.
    service::signalProcess(janela->pid, SIGKILL);
    service::signalProcess(doMarcador->pid, SIGKILL);
    sessao.waitForFinished();
    // The first start stamped the row with a heartbeat time, which would make the server look
    // fresh. A new row makes it silent again.
    probador.tabela[212] = LinhaServidor{"PONTELAR.EXE", 212, 0, std::nullopt, std::nullopt};
    probador.VerificaProcesso();
    EXPECT_FALSE(probador.tabela.at(212).ULTIMA_COMUNICACAO.has_value());
    EXPECT_EQ(linhasDe(pasta.file("LogReinicio.txt")).size(), 1);
}

// Covers the whole service: its first pass starts a server that never spoke, then its listener
// refuses a heartbeat with this test's pid and takes the one with the server's.
TEST_F(ProbadorProcesso, AsAServiceItStartsASilentServerAndTakesOnlyItsHeartbeats) {
    const QString probador = pasta.file("Probador");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QXS_PROBADOR), probador));
    const int verificador = qxs::testing::freePort();
    pasta.write("ConexaoServidor.dat", "[PORTA]=VORTELINK:8211\r\n[INTEGRACAO_ZK]=S\r\n[PORTA_VERIFICADOR]=" +
                                           QByteArray::number(verificador) + "\r\n");
    settings::Registry maquina(settings::Hive::Machine);
    // No grace and a pass every 300 ms, written before the service starts, keep the wait for the
    // first pass short.
    maquina.writeInteger(QLatin1String(kChaveProbador), "CARENCIA_MS", 0);
    maquina.writeInteger(QLatin1String(kChaveProbador), "INTERVALO_MS", 300);
    ASSERT_EQ(roda(probador, {"/install"}), 0);
    // The service reads the machine's clock, and between 01:00 and 03:00 its passes do the nightly work
    // first: it runs in a time zone where it is about midday now.
    QProcessEnvironment aoMeioDia = QProcessEnvironment::systemEnvironment();
    aoMeioDia.insert("TZ", fusoAoMeioDia());
    ASSERT_EQ(roda(pasta.file("qxs-svc"), {"net", "start", kNomeProbador}, aoMeioDia), 0);

    // Never spoke: the first pass starts it through the service table (2 s and 10 s of pauses).
    EXPECT_TRUE(service::waitFor([&] { return pidDoServico().has_value(); }, milliseconds(30000)));
    // The log's line may come later than the running state, as a start ends with a pause of 10
    // seconds, so it has a wait of its own.
    EXPECT_TRUE(service::waitFor(
        [&] { return linhasDe(pasta.file("LogReinicio.txt")).size() == 1; }, milliseconds(30000)));
    EXPECT_EQ(linhasDe(pasta.file("LogReinicio.txt")),
              QStringList{" -> " + mestrio + " ->  -> O servidor foi iniciado"});
    const auto pid = pidDoServico();
    ASSERT_TRUE(pid.has_value());

    // Returns the socket still open: the caller decides whether to hold the connection or to wait
    // until the listener closes it.
    const auto envia = [&](const QByteArray &linha) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, quint16(verificador));
        EXPECT_TRUE(socket->waitForConnected(5000));
        if (!linha.isEmpty()) {
            socket->write(linha);
            socket->waitForBytesWritten(5000);
        }
        return socket;
    };
    const auto calado = envia({});  // connects and never sends
    // This pid is alive but is not the row's program, so it is refused by name in the log. Waiting
    // for the disconnection keeps the two heartbeats in order.
    envia("PORTA#$#8211#$#PROCESSO#$#" + QByteArray::number(::getpid()) + "\r\n")->waitForDisconnected(30000);
    envia("PORTA#$#8211#$#PROCESSO#$#" + QByteArray::number(*pid) + "\r\n")->waitForDisconnected(30000);
    const QString comunicou = " Processo Comunicou: " + QString::number(*pid);
    EXPECT_TRUE(service::waitFor([&] { return linhasDe(pasta.file("Probador.log")).contains(comunicou); },
                                 milliseconds(30000)));
    const QStringList log = linhasDe(pasta.file("Probador.log"));
    EXPECT_EQ(log.mid(0, 4), (QStringList{": Iniciando o Serviço", " PORTA_VERIFICADOR: " + QString::number(verificador),
                                          " INTEGRACAO_ZK: S", " SERVIDOR: MESTRIO.EXE Porta: 8211"}));
    EXPECT_TRUE(log.contains(" ->  idServer3CExecute -> O processo " + QString::number(::getpid()) +
                             " não é o servidor MESTRIO.EXE da porta 8211"));
    const qsizetype i = log.indexOf(comunicou);
    EXPECT_EQ(log.value(i - 1), " SERVIDOR: MESTRIO.EXE Porta: 8211");
    EXPECT_EQ(log.count(" SERVIDOR: MESTRIO.EXE Porta: 8211"), 2);  // the start's line and the one heartbeat
    // Both heartbeats were dealt with while this peer, connected before them, kept its connection
    // without a word.
    EXPECT_EQ(calado->state(), QAbstractSocket::ConnectedState);
}

// The script is started from this process, but it acts on the installed service: the proof is a
// new pid in the service's state files and the end of the old process.
TEST_F(ProbadorProcesso, ItsRestartScriptRunsAsThePrivateCopyAndBringsItBackInANewProcess) {
    const QString probador = pasta.file("Probador");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QXS_PROBADOR), probador));
    pasta.write("ConexaoServidor.dat", "[PORTA]=VORTELINK:8211\r\n[INTEGRACAO_ZK]=S\r\n[PORTA_VERIFICADOR]=" +
                                           QByteArray::number(qxs::testing::freePort()) + "\r\n");
    ASSERT_EQ(roda(probador, {"/install"}), 0);
    ASSERT_EQ(roda(pasta.file("qxs-svc"), {"net", "start", kNomeProbador}), 0);
    const service::ServiceStateFiles estado(kNomeProbador);
    const auto pid = estado.readPid();
    ASSERT_TRUE(pid.has_value());

    // What the service runs between 01:00 and 02:00 (the hours are the unit tests'); qxs-svc is the one
    // beside this test program, on the test's service table.
    TProbador3Camadas(pasta.path()).ReiniciaProprioServico();
    EXPECT_TRUE(QFileInfo::exists(service::privateScriptFolder() + "/ProbadorRestart.sh"));
    // The script waits 10 seconds between the stop and the start, so the limit is well above that.
    // A changed pid alone is not enough: the state must be Running and the process alive.
    EXPECT_TRUE(service::waitFor(
        [&] {
            const auto novo = estado.readPid();
            return novo && *novo != *pid && estado.readState() == service::ServiceState::Running &&
                   service::processInfo(*novo).has_value();
        },
        milliseconds(60000)));
    EXPECT_FALSE(service::processInfo(*pid).has_value());
}

}  // namespace
}  // namespace qxs::supervision
