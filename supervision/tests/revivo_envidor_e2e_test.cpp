// Revivo with the real sender: Envidor installed as USrvQxS in a folder of the test (with Revivo and qxs-svc
// beside it), connected to the test's application server, writes its heartbeat file; frozen and with its file
// aged past 10 minutes, it is restarted by Revivo's script and writes the file again from a new process.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "client/parametros_conexao.h"
#include "envio_fixture.h"
#include "files/drive_path.h"
#include "roda_programa.h"
#include "service/process_list.h"
#include "service/service_control.h"
#include "service/service_state.h"
#include "service/shell_script.h"
#include "settings/registry.h"
#include "supervision/revivo.h"

namespace qxs::supervision {
namespace {

// SetUp lays out the folder, the registry values and the ZKB_PARAMETRO row before anything is
// installed. TearDown also has to cope with a test that an assertion ended halfway, when the
// sender may still be frozen or a restart script still asleep.
class RevivoEnvidor : public services::testing::Envio {
protected:
    void SetUp() override {
        Envio::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the setup would go on with a server that is not ready.
        if (HasFatalFailure()) return;
        pasta = servidor.pasta().file("programa");
        ASSERT_TRUE(QDir().mkpath(pasta));
        for (const auto &[origem, nome] : {std::pair{QStringLiteral(QXS_ENVIDOR), QStringLiteral("Envidor")},
                                           std::pair{QStringLiteral(QXS_REVIVO), QStringLiteral("Revivo")}}) {
            // Real copies, because the system reports a linked program under its target's path,
            // and TearDown finds leftovers by an image path inside pasta.
            ASSERT_TRUE(QFile::copy(origem, pasta + "/" + nome));
            ASSERT_TRUE(QFile::setPermissions(pasta + "/" + nome, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                      QFileDevice::ExeOwner));
        }
        ASSERT_TRUE(QFile::link(QStringLiteral(QXS_SVC), pasta + "/qxs-svc"));
        client::gravaParRegistro({QStringLiteral("QORV"), server::testing::kSenhaRemota});
        settings::Registry maquina(settings::Hive::Machine);
        const QString chave = QLatin1String(client::kChaveQxS);
        maquina.writeInteger(chave, "EnvidorEsperaInicio", 0);
        maquina.writeInteger(chave, "EnvidorEsperaFalha", 0);
        maquina.writeInteger(QLatin1String(kChaveRevivo), "INTERVALO_MS", 200);
        // 600000 ms is ten minutes, far beyond the 120 seconds the test waits, so Revivo is still
        // pausing after its first restart when Recover.log is read and found to hold one line.
        maquina.writeInteger(QLatin1String(kChaveRevivo), "ESPERA_REINICIO_MS", 600000);
        executa(
            "insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA, DIRETORIO_LOG, DIRETORIO_TRABALHO) "
            "values (:DN, 1, 1, :LOG, :TRAB)",
            {services::ValorTexto("DN", services::testing::kDealer),
             services::ValorTexto("LOG", servidor.pasta().file("logs")),
             services::ValorTexto("TRAB", servidor.pasta().file("trab"))});
        ASSERT_TRUE(QDir().mkpath(files::drivePath("\\ZK")));
    }
    void TearDown() override {
        // Revivo goes first, so that it cannot order another restart while the sender is being
        // stopped.
        roda(pasta + "/qxs-svc", {"net", "stop", kNomeRevivo});
        roda(pasta + "/qxs-svc", {"net", "stop", "USrvQxS"});
        for (const service::ProcessInfo &p : service::listProcesses()) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(p.pid));
            // The slash keeps a sibling folder whose name merely begins like pasta from matching.
            // A restart script runs under the shell's image, so it is recognised by the private
            // script folder in its command line; left alive, it would start the service again
            // after its sleep. SIGKILL also ends a process halted by SIGSTOP.
            if (p.pid != ::getpid() && (p.exePath.startsWith(pasta + "/") ||
                                        (cmdline.open(QIODevice::ReadOnly) &&
                                         cmdline.readAll().contains(QFile::encodeName(service::privateScriptFolder())))))
                service::signalProcess(p.pid, SIGKILL);
        }
    }

    QString pasta;
};

TEST_F(RevivoEnvidor, AFrozenSenderWithAStaleFileIsRestartedInANewProcess) {
    ASSERT_EQ(roda(pasta + "/Revivo", {"/install"}), 0);  // Utiliza_Recover "S"
    settings::Registry maquina(settings::Hive::Machine);
    const QString chave = QLatin1String(client::kChaveQxS);
    maquina.writeString(chave, "Porta", QString::number(servidor.porta()));
    ASSERT_EQ(roda(pasta + "/Envidor", {"/install"}), 0);
    maquina.writeString(chave, "Numero_DN", services::testing::kDealer);
    ASSERT_EQ(roda(pasta + "/qxs-svc", {"net", "start", "USrvQxS"}), 0);
    const QString arquivo = files::drivePath("\\ZK\\EnvidorRec.log");
    // The file's first appearance shows that the sender is up and writing, so the pid read next
    // belongs to a working process.
    ASSERT_TRUE(service::waitFor([&] { return QFileInfo::exists(arquivo); }, std::chrono::milliseconds(90000)));
    const service::ServiceStateFiles estado(QStringLiteral("USrvQxS"));
    const auto pid = estado.readPid();
    ASSERT_TRUE(pid.has_value());

    // A stopped process keeps its pid but can neither refresh the file nor react to a stop
    // request, so the age set below lasts and only the script's kill can end it.
    ASSERT_TRUE(service::signalProcess(*pid, SIGSTOP));
    {
        QFile f(arquivo);
        // The file must be open for setFileTime; ReadWrite keeps its content, which WriteOnly
        // would truncate.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-11 * 60), QFileDevice::FileModificationTime));
    }
    // Started only now, with the old pid noted and the file 11 minutes old, so that Revivo's first
    // check already finds it stale.
    ASSERT_EQ(roda(pasta + "/qxs-svc", {"net", "start", kNomeRevivo}), 0);

    // The script pauses 15 and 10 seconds; the restarted sender then writes its file again.
    EXPECT_TRUE(service::waitFor(
        [&] {
            // During the restart the pid may be missing or still the old one, so both are ruled
            // out before the process is looked up. The file was set back 11 minutes, so a time
            // within the last 60 seconds can only come from a new write.
            const auto novo = estado.readPid();
            return novo && *novo != *pid && service::processInfo(*novo).has_value() &&
                   QFileInfo(arquivo).lastModified() > QDateTime::currentDateTime().addSecs(-60);
        },
        std::chrono::milliseconds(120000)));
    // The frozen process must be gone, not merely replaced in the state files.
    EXPECT_FALSE(service::processInfo(*pid).has_value());
    QFile log(files::drivePath("\\ZK\\Recover.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList linhas = QString::fromUtf8(log.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].mid(24), "Serviço reiniciado - Envidor");
    EXPECT_TRUE(QFileInfo::exists(service::privateScriptFolder() + "/QxSerRecRestart.sh"));
}

}  // namespace
}  // namespace qxs::supervision
