// Revivo as a process: its install and uninstall, and a stale heartbeat file of the sender that makes it
// restart the service USrvQxS (the platform's test service installed under that name in the test's folder,
// with qxs-svc beside both programs, so that the restart's kill reaches nothing else).
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "files/drive_path.h"
#include "roda_programa.h"
#include "service/process_list.h"
#include "service/service_control.h"
#include "service/service_state.h"
#include "service/service_table.h"
#include "settings/registry.h"
#include "supervision/revivo.h"
#include "testsupport/temp_dir.h"

namespace qxs::supervision {
namespace {

class RevivoProcesso : public ::testing::Test {
protected:
    void SetUp() override {
        revivo = pasta.file("Revivo");
        ASSERT_TRUE(QFile::copy(QStringLiteral(QXS_REVIVO), revivo));
        ASSERT_TRUE(QFile::link(QStringLiteral(QXS_SVC), pasta.file("qxs-svc")));
    }
    void TearDown() override {
        roda(pasta.file("qxs-svc"), {"net", "stop", kNomeRevivo});
        for (const QString &imagem : {revivo, pasta.file("USrvQxS")})
            for (const qint64 pid : service::processesByImage(imagem)) service::signalProcess(pid, SIGKILL);
        for (const service::ProcessInfo &p : service::listProcesses()) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(p.pid));
            if (p.pid != ::getpid() && cmdline.open(QIODevice::ReadOnly) &&
                cmdline.readAll().contains(QFile::encodeName(qEnvironmentVariable("QXS_STATE_ROOT"))))
                service::signalProcess(p.pid, SIGKILL);  // a restart script still pausing
        }
    }
    static QString utilizaRecover() {
        return settings::Registry(settings::Hive::Machine).readString("Software\\Qorv\\QxS", "Utiliza_Recover", "");
    }

    qxs::testing::TempDir pasta;
    QString revivo;
};

TEST_F(RevivoProcesso, InstallSwitchesTheServicesToHeartbeatFilesAndUninstallSwitchesThemBack) {
    ASSERT_EQ(roda(revivo, {"/install"}), 0);
    const auto entrada = service::ServiceTable().entry(kNomeRevivo);
    ASSERT_TRUE(entrada.has_value());
    EXPECT_EQ(entrada->displayName, kExibicaoRevivo);
    EXPECT_EQ(entrada->description, kDescricaoRevivo);
    EXPECT_EQ(utilizaRecover(), "S");
    ASSERT_EQ(roda(revivo, {"/uninstall"}), 0);
    EXPECT_FALSE(service::ServiceTable().entry(kNomeRevivo).has_value());
    EXPECT_EQ(utilizaRecover(), "N");
}

TEST_F(RevivoProcesso, AStaleSenderFileRestartsTheSenderInANewProcess) {
    const QString envidor = pasta.file("USrvQxS");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QXS_TEST_SERVICE), envidor));
    ASSERT_EQ(roda(envidor, {"/install"}), 0);
    ASSERT_EQ(roda(pasta.file("qxs-svc"), {"net", "start", "USrvQxS"}), 0);
    const service::ServiceStateFiles estado(QStringLiteral("USrvQxS"));
    const auto pidAntigo = estado.readPid();
    ASSERT_TRUE(pidAntigo.has_value());

    ASSERT_TRUE(QDir().mkpath(files::drivePath("\\ZK")));
    const QString arquivo = files::drivePath("\\ZK\\EnvidorRec.log");
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-11 * 60), QFileDevice::FileModificationTime));
    }
    settings::Registry maquina(settings::Hive::Machine);
    maquina.writeInteger(QLatin1String(kChaveRevivo), "INTERVALO_MS", 200);
    maquina.writeInteger(QLatin1String(kChaveRevivo), "ESPERA_REINICIO_MS", 600000);
    ASSERT_EQ(roda(revivo, {"/install"}), 0);
    ASSERT_EQ(roda(pasta.file("qxs-svc"), {"net", "start", kNomeRevivo}), 0);

    // The script pauses 15 and 10 seconds between its steps.
    EXPECT_TRUE(service::waitFor(
        [&] {
            const auto pid = estado.readPid();
            return pid && *pid != *pidAntigo && estado.readState() == service::ServiceState::Running &&
                   service::processInfo(*pid).has_value();
        },
        std::chrono::milliseconds(90000)));
    EXPECT_FALSE(service::processInfo(*pidAntigo).has_value());
    QFile log(files::drivePath("\\ZK\\Recover.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList linhas = QString::fromUtf8(log.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 1);  // one restart: Revivo pauses after it
    EXPECT_EQ(linhas[0].mid(24), "Serviço reiniciado - Envidor");
    // What ran is the private copy in the state folder; the script under ZK is there for operators.
    EXPECT_TRUE(QFileInfo::exists(files::drivePath("\\ZK\\QxSerRecRestart.sh")));
    EXPECT_TRUE(QFileInfo::exists(service::privateScriptFolder() + "/QxSerRecRestart.sh"));
}

}  // namespace
}  // namespace qxs::supervision
