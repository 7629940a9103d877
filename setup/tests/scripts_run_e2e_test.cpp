// scripts/run and scripts/run-collector as a person runs them, in a copy of the scripts with the programs of
// this build (hard links in a folder of the copy, so that each program finds its files beside itself there),
// on free ports and under the copy's own var/: the server stopped alone, a restart script waiting to start the
// sender again, then `scripts/run --stop`, which ends the script, names it and leaves nothing of the
// installation; and run-collector interrupted as by Ctrl-C, which leaves no process behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "qstring_printer.h"
#include "service/service_control.h"
#include "settings/registry.h"
#include "testsupport/free_port.h"

namespace qxs::setup {
namespace {

using std::chrono::milliseconds;

// The programs that the scripts start, and what they load from their own folder.
const char *const kProgramas[] = {
    "Mestrio", "qxs-svc", "qxs-dbinit", "qxs-mestrio-pair", "Colektra", "qxs-colektra-apache", "qxs-firebird-server",
    "Envidor", "Escutor", "qxs-services-setup", "Semeio", "qxs-aponta-registros", "qxs-dms-ensaio", "Probador",
    "Revivo", "libFerrix01.so", "libFerrix01Qt.so", "ferrix01-tabelas.txt"};

class ScriptsEnsaio : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(copia.isValid());
        ::chmod(QFile::encodeName(copia.path()).constData(), 0755);  // Apache serves as www-data
        raiz = copia.path();
        for (const char *pasta : {"scripts", "deploy"}) {
            ASSERT_EQ(QProcess::execute("cp", {"-r", QStringLiteral(QXS_SOURCE_DIR "/") + pasta, raiz}), 0);
        }
        ASSERT_TRUE(QDir().mkpath(raiz + "/setup/seed"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QXS_SOURCE_DIR "/setup/seed/ScriptZK.sql"), raiz + "/setup/seed/ScriptZK.sql"));
        ASSERT_TRUE(QDir().mkpath(raiz + "/build-run/bin"));
        for (const char *programa : kProgramas) {
            const QByteArray origem = QFile::encodeName(QStringLiteral(QXS_BIN_DIR "/") + programa);
            const QByteArray destino = QFile::encodeName(raiz + "/build-run/bin/" + programa);
            ASSERT_EQ(::link(origem.constData(), destino.constData()), 0) << programa;
        }
    }

    // The scripts' environment: this copy's var/ and build, its own ports, no build.
    QProcessEnvironment ambiente() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *nome : {"QXS_SETTINGS_ROOT", "QXS_STATE_ROOT", "QXS_DRIVE_ROOT", "QXS_MODULE_DIR", "DISPLAY",
                                 "WAYLAND_DISPLAY"})
            env.remove(nome);
        env.insert("QXS_RUN_NO_BUILD", "1");
        env.insert("QXS_RUN_BUILD_DIR", raiz + "/build-run");
        env.insert("QXS_BUILD_DIR", raiz + "/build-run");
        for (const char *nome : {"QXS_MESTRIO_PORT", "QXS_COLLECTOR_PORT", "QXS_FIREBIRD_PORT", "QXS_PROBADOR_PORT",
                                 "QXS_RUN_COLLECTOR_PORT"})
            env.insert(nome, QString::number(qxs::testing::freePort()));
        return env;
    }
    // Runs a script of the copy to its end; its exit status, its output in *saida.
    int roda(const QStringList &argumentos, QString *saida, int segundos = 300) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start("bash", argumentos);
        const bool terminou = p.waitForFinished(segundos * 1000);
        *saida = QString::fromUtf8(p.readAll());
        if (!terminou) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        return p.exitCode();
    }
    // "pid program" of every process that runs a program of the copy or carries one of its state roots.
    QStringList processosDaCopia() const {
        QStringList encontrados;
        for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
            if (pid.toLongLong() <= 0 || pid.toLongLong() == ::getpid()) continue;
            QFile estado("/proc/" + pid + "/stat");
            if (!estado.open(QIODevice::ReadOnly) || estado.readAll().contains(") Z ")) continue;
            const QString exe = QFileInfo("/proc/" + pid + "/exe").symLinkTarget();
            QFile environ("/proc/" + pid + "/environ");
            const QByteArray variaveis = environ.open(QIODevice::ReadOnly) ? environ.readAll() : QByteArray();
            if (exe.startsWith(raiz + '/') || variaveis.contains("QXS_STATE_ROOT=" + QFile::encodeName(raiz)))
                encontrados << pid + u' ' + exe;
        }
        return encontrados;
    }
    // A process of the copy runs the script.
    bool scriptPendente(const QString &script) const {
        for (const QString &linha : processosDaCopia()) {
            QFile linhaComando("/proc/" + linha.section(u' ', 0, 0) + "/cmdline");
            if (linhaComando.open(QIODevice::ReadOnly) && linhaComando.readAll().contains(QFile::encodeName(script)))
                return true;
        }
        return false;
    }
    static bool aguarda(const std::function<bool()> &condicao, int segundos) {
        return service::waitFor(condicao, milliseconds(segundos * 1000));
    }

    QTemporaryDir copia{QStringLiteral(QXS_BIN_DIR "/../scripts-ensaio-XXXXXX")};
    QString raiz;
    QProcessEnvironment env;
};

TEST_F(ScriptsEnsaio, StopEndsThePendingRestartScriptAndLeavesNothingOfTheInstallation) {
    env = ambiente();
    // Revivo looks at the heartbeat files every second here (a minute by default).
    qputenv("QXS_SETTINGS_ROOT", QFile::encodeName(raiz + "/var/settings"));
    settings::Registry(settings::Hive::Machine).writeInteger("Software\\Qorv\\Revivo", "INTERVALO_MS", 1000);
    qunsetenv("QXS_SETTINGS_ROOT");

    QString saida;
    ASSERT_EQ(roda({raiz + "/scripts/run"}, &saida), 0) << saida.toStdString();
    EXPECT_TRUE(saida.contains("Probador (Probador3Camadas)")) << saida.toStdString();
    const QString batimento = raiz + "/var/drive/ZK/EnvidorRec.log";
    ASSERT_TRUE(aguarda([&] { return QFileInfo::exists(batimento); }, 60)) << saida.toStdString();

    // The server alone, as the README shows; the sender's heartbeat then stops, and once it is 10 minutes old
    // (made so here) Revivo runs its restart script, which waits 15 s before it stops the sender.
    ASSERT_EQ(roda({raiz + "/scripts/qxs-svc", "net", "stop", "MestrioService"}, &saida), 0) << saida.toStdString();
    const QString script = raiz + "/var/state/scripts/QxSerRecRestart.sh";
    ASSERT_TRUE(aguarda(
        [&] {
            QProcess::execute("touch", {"-d", "11 minutes ago", batimento});
            return scriptPendente(script);
        },
        60))
        << processosDaCopia().join('\n').toStdString();

    ASSERT_EQ(roda({raiz + "/scripts/run", "--stop"}, &saida), 0) << saida.toStdString();
    EXPECT_TRUE(saida.contains("Ended pending restart scripts: QxSerRecRestart.sh")) << saida.toStdString();
    EXPECT_TRUE(saida.contains("the Firebird server")) << saida.toStdString();
    EXPECT_EQ(processosDaCopia(), QStringList());
    // Nothing comes back once the script would have run.
    EXPECT_FALSE(aguarda([&] { return !processosDaCopia().isEmpty(); }, 3));
}

TEST_F(ScriptsEnsaio, RunCollectorInterruptedLeavesNoProcess) {
    env = ambiente();
    QProcess coletor;
    coletor.setProcessEnvironment(env);
    coletor.setProcessChannelMode(QProcess::MergedChannels);
    coletor.setChildProcessModifier([] { ::setpgid(0, 0); });  // its own group, as a terminal's foreground job
    coletor.start("bash", {raiz + "/scripts/run-collector"});
    QString saida;
    const QString url = "http://127.0.0.1:" + env.value("QXS_RUN_COLLECTOR_PORT") + "/QorvDms/Colektra.dll";
    ASSERT_TRUE(aguarda(
        [&] {
            coletor.waitForReadyRead(100);
            saida += QString::fromUtf8(coletor.readAll());
            return saida.contains(url) || coletor.state() == QProcess::NotRunning;
        },
        240))
        << saida.toStdString();
    ASSERT_TRUE(saida.contains(url)) << saida.toStdString();
    EXPECT_FALSE(processosDaCopia().isEmpty());

    ::kill(-static_cast<pid_t>(coletor.processId()), SIGINT);  // Ctrl-C
    ASSERT_TRUE(coletor.waitForFinished(90000));
    saida += QString::fromUtf8(coletor.readAll());
    EXPECT_TRUE(aguarda([&] { return processosDaCopia().isEmpty(); }, 5))
        << processosDaCopia().join('\n').toStdString() << "\n" << saida.toStdString();
}

}  // namespace
}  // namespace qxs::setup
