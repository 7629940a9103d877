// The recovery service's check in the process, with its clock, pause and script runner replaced: the ages of
// the heartbeat files, the order of the restarts and the exact restart scripts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "files/drive_path.h"
#include "rtl/clock.h"
#include "service/pause.h"
#include "service/service_table.h"
#include "service/shell_script.h"
#include "supervision/revivo.h"

namespace qxs::supervision {
namespace {

// The present moment of these tests, to which each one that needs a clock fixes it. File ages
// count back from here: 11 minutes gives a file time of 00:49:00.
const QDateTime kEscrita(QDate(2026, 12, 18), QTime(1, 0, 0));

// Runs the service object inside the test process. Scripts and pauses are noted in the one list
// eventos, so a test can compare their order as well as their number, and no time is really spent
// waiting.
class Revivo : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(files::drivePath("\\ZK")));
        servico.tempos.esperaReinicio = std::chrono::milliseconds(100000);
        // The attempt is recorded before the outcome is decided, so a script that fails still
        // shows up in eventos. The error text is set only on failure.
        servico.executaScript = [this](const QString &caminho, const service::ShellScript &script, QString *erro) {
            eventos << "script " + QFileInfo(caminho).fileName();
            textos << script.text();
            if (falhaScript) *erro = QStringLiteral("sem acesso");
            return !falhaScript;
        };
    }
    void TearDown() override { QDir(files::drivePath("\\ZK")).removeRecursively(); }

    // The heartbeat file written at kEscrita; a negative age leaves it missing.
    static void arquivo(const QString &caminho, int minutos, rtl::DateTime agora) {
        if (minutos < 0) return;
        QFile f(files::drivePath(caminho));
        // Written and closed first, then reopened to set the time: content still buffered would
        // reach the disk after setFileTime and bring the file back to the real present.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("OK");
        f.close();
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // rtl::DateTime counts in days, so 11 minutes is 11 / 1440, about 0.0076. The 24.0 forces
        // a floating-point division; with integers any age under a day would become 0.
        ASSERT_TRUE(f.setFileTime(rtl::toQDateTime(agora - minutos / (24.0 * 60)), QFileDevice::FileModificationTime));
    }
    // Gives each line from its 25th character on, leaving out the prefix. A missing log gives an
    // empty list, which is what the cases without a restart expect.
    static QStringList log() {
        QFile f(files::drivePath("\\ZK\\Recover.log"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList linhas;
        for (const QString &l : QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts)) linhas << l.mid(24);
        return linhas;
    }

    TRecorverZK servico;
    QStringList eventos;
    QList<QByteArray> textos;
    bool falhaScript = false;
    // As the last member it is destroyed first, so the replaced pause never outlives the eventos
    // list its lambda appends to.
    service::ScopedPause pausa{[this](std::chrono::milliseconds ms) { eventos << "pausa " + QString::number(ms.count()); }};
};

TEST_F(Revivo, ArquivoVencidoOnlyPastTenMinutes) {
    const rtl::DateTime agora = rtl::fromQDateTime(kEscrita);
    rtl::ScopedClock relogio([agora] { return agora; });
    struct Caso {
        int minutos;  // -1: no file
        bool vencido;
    };
    // 9 and 11 minutes enclose the limit from both sides. A missing file does not count as stale,
    // so a service that has never written one is not restarted.
    for (const Caso c : {Caso{-1, false}, Caso{0, false}, Caso{9, false}, Caso{11, true}}) {
        QFile::remove(files::drivePath("\\ZK\\EnvidorRec.log"));
        arquivo("\\ZK\\EnvidorRec.log", c.minutos, agora);
        EXPECT_EQ(ArquivoVencido(files::drivePath("\\ZK\\EnvidorRec.log")), c.vencido) << c.minutos;
    }
}

TEST_F(Revivo, TickRestartsStaleServicesSenderFirstEachWithItsPause) {
    struct Caso {
        int envidor;  // age in minutes; -1: no file
        int escutor;
        QStringList eventos;
        QStringList log;
    };
    const QString envidor = "script QxSerRecRestart.sh", escutor = "script QxLisRecRestart.sh", pausa = "pausa 100000";
    const QString logEnvidor = "Serviço reiniciado - Envidor", logEscutor = "Serviço reiniciado - Escutor";
    // The two files are judged independently: with the sender's file missing and the listener's 30
    // minutes old, only the listener is restarted. With both at 11 minutes the sender's pause
    // comes before the listener's script, so the two restarts do not overlap.
    const Caso casos[] = {
        {-1, -1, {}, {}},
        {9, 9, {}, {}},
        {-1, 30, {escutor, pausa}, {logEscutor}},
        {11, -1, {envidor, pausa}, {logEnvidor}},
        {11, 9, {envidor, pausa}, {logEnvidor}},
        {11, 11, {envidor, pausa, escutor, pausa}, {logEnvidor, logEscutor}},
    };
    const rtl::DateTime agora = rtl::fromQDateTime(kEscrita);
    rtl::ScopedClock relogio([agora] { return agora; });
    for (const Caso &c : casos) {
        // Clears the heartbeat files and Recover.log of the case before; otherwise its lines would
        // be counted again and a missing file (-1) could still be there.
        QDir(files::drivePath("\\ZK")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(files::drivePath("\\ZK")));
        arquivo("\\ZK\\EnvidorRec.log", c.envidor, agora);
        arquivo("\\ZK\\EscutorRec.log", c.escutor, agora);
        eventos.clear();
        servico.tmrRecoverTimer();
        EXPECT_EQ(eventos, c.eventos) << c.envidor << " " << c.escutor;
        EXPECT_EQ(log(), c.log) << c.envidor << " " << c.escutor;
        EXPECT_TRUE(servico.tmrRecover.isActive());  // on again after the tick
    }
}

TEST_F(Revivo, AScriptThatCannotRunIsLoggedAndEndsTheTick) {
    const rtl::DateTime agora = rtl::fromQDateTime(kEscrita);
    rtl::ScopedClock relogio([agora] { return agora; });
    arquivo("\\ZK\\EnvidorRec.log", 11, agora);
    arquivo("\\ZK\\EscutorRec.log", 11, agora);
    falhaScript = true;
    servico.tmrRecoverTimer();
    // No pause follows the failed script and the listener's script is not tried, although its file
    // is just as old.
    EXPECT_EQ(eventos, QStringList{"script QxSerRecRestart.sh"});
    const QString script = service::scriptPath(files::drivePath("\\ZK\\QxSerRecRestart.bat"));
    // The restart line is written before the script runs, so it appears even when the run fails,
    // followed by the error with the script's path and the runner's text. The timer is active
    // afterwards, so later ticks can try again.
    EXPECT_EQ(log(), (QStringList{"Serviço reiniciado - Envidor", "Erro ao executar " + script + ": sem acesso"}));
    EXPECT_TRUE(servico.tmrRecover.isActive());
}

TEST_F(Revivo, RestartScriptsKillTheInstalledImageOrTheDefaultName) {
    const QByteArray svc = "'" + service::svcProgram().toUtf8() + "'";
    // Builds the expected text: stop, sleep, kill by image, sleep, start. Each argument stands in
    // its own single quotes, so a path with a space such as /opt/qorv dms/Envidor stays one word
    // for the shell.
    const auto texto = [&](const QByteArray &servicoNome, const QByteArray &imagem, int parada, int inicio) {
        return "#!/bin/sh\n" + svc + " 'sc' 'stop' '" + servicoNome + "'\nsleep " + QByteArray::number(parada) + "\n" +
               svc + " 'taskkill' '/F' '/IM' '" + imagem + "'\nsleep " + QByteArray::number(inicio) + "\n" + svc +
               " 'sc' 'start' '" + servicoNome + "'\n";
    };
    // Checked before anything is installed: without a table entry the kill falls back to the
    // default image name. The sleeps add up to 25 seconds for the sender and 18 for the listener.
    EXPECT_EQ(ScriptReinicio(EnvidorSupervisionado()).text(), texto("USrvQxS", "Envidor.exe", 15, 10));
    EXPECT_EQ(ScriptReinicio(EscutorSupervisionado()).text(), texto("UEscutor", "Escutor.exe", 15, 3));

    service::ServiceEntry envidor;
    envidor.name = "USrvQxS";
    envidor.imagePath = "/opt/qorv dms/Envidor";
    service::ServiceTable().install(envidor);
    service::ServiceEntry escutor;
    escutor.name = "UEscutor";
    escutor.imagePath = "/opt/qorv/Escutor";
    service::ServiceTable().install(escutor);
    // With an entry in the table the full installed path replaces the default name, while the
    // service name and the sleeps stay the same.
    EXPECT_EQ(ScriptReinicio(EnvidorSupervisionado()).text(), texto("USrvQxS", "/opt/qorv dms/Envidor", 15, 10));
    EXPECT_EQ(ScriptReinicio(EscutorSupervisionado()).text(), texto("UEscutor", "/opt/qorv/Escutor", 15, 3));
    // The entries outlive the ServiceTable objects and TearDown clears only the ZK folder, so they
    // are removed here; otherwise a later check of the default names would find them.
    service::ServiceTable().uninstall("USrvQxS");
    service::ServiceTable().uninstall("UEscutor");
}

}  // namespace
}  // namespace qxs::supervision
