// Probador with the real Mestrio: both in one folder, Mestrio (in the foreground) sending its heartbeat to
// the watchdog's port, which Probador, started as a service through qxs-svc, takes and logs.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "mestrio_fixture.h"
#include "roda_programa.h"
#include "schema_testing/test_database.h"
#include "service/process_list.h"
#include "supervision/probador.h"
#include "testsupport/free_port.h"
#include "testsupport/temp_dir.h"

namespace qxs::supervision {
namespace {

// Two ConexaoServidor.dat files that agree on two free ports tie the programs together, and the
// watchdog is started before the server that is to speak to it. The proof is read from
// Probador.log, polled for up to 60 seconds until it names the pid of the process started here.
// The test secrets and FIREBIRD are set up first, ahead of the database that Mestrio's file points
// to. Mestrio is killed at the end, and a guard object stops the watchdog.
TEST(ProbadorMestrio, TheRealServersHeartbeatIsTakenAndLogged) {
    server::testing::gravaSegredosDeTeste();
    qputenv("FIREBIRD", QFile::encodeName(QStringLiteral(MESTRIO_DIR "/firebird")));
    schema::testing::TestDatabase banco;
    qxs::testing::TempDir pasta;
    const QString programa = pasta.file("programa");
    ASSERT_TRUE(QDir().mkpath(programa));
    // Copied, not linked: Linux reports the target's path for a program started through a link,
    // and the running programs are to count as this folder's.
    for (const auto &[origem, nome] : {std::pair{QStringLiteral(MESTRIO_EXE), QStringLiteral("Mestrio")},
                                       std::pair{QStringLiteral(QXS_PROBADOR), QStringLiteral("Probador")}}) {
        ASSERT_TRUE(QFile::copy(origem, programa + "/" + nome));
        QFile::setPermissions(programa + "/" + nome, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ASSERT_TRUE(QFile::link(QStringLiteral(QXS_SVC), programa + "/qxs-svc"));
    const quint16 porta = qxs::testing::freePort();
    const int verificador = qxs::testing::freePort();
    const QByteArray batimento = "[PORTA_VERIFICADOR]=" + QByteArray::number(verificador) + "\r\n";
    // Mestrio reads the file of the folder sextan.ini names; the watchdog the one beside it.
    pasta.write("programa/sextan.ini", (pasta.file("servidor") + "\r\n").toUtf8());
    ASSERT_TRUE(QDir().mkpath(pasta.file("log")));
    pasta.write("servidor/ConexaoServidor.dat",
                server::testing::arquivoConexao(banco.path(), porta, pasta.file("log"), batimento));
    pasta.write("programa/ConexaoServidor.dat",
                "[PORTA]=VORTELINK:" + QByteArray::number(porta) + "\r\n[INTEGRACAO_ZK]=S\r\n" + batimento);

    // Whatever happens, the watchdog started from this folder is stopped at the end.
    struct Fim {
        QString programa;
        // Runs on an ASSERT's early return too. As `pasta` was declared earlier it is destroyed
        // later, so qxs-svc is still there for the stop; SIGKILL takes what did not obey.
        ~Fim() {
            roda(programa + "/qxs-svc", {"net", "stop", kNomeProbador});
            for (const qint64 pid : service::processesByImage(programa + "/Probador")) service::signalProcess(pid, SIGKILL);
        }
    } fim{programa};
    ASSERT_EQ(roda(programa + "/Probador", {"/install"}), 0);
    ASSERT_EQ(roda(programa + "/qxs-svc", {"net", "start", kNomeProbador}), 0);
    QProcess mestrio;
    mestrio.start(programa + "/Mestrio", {});
    ASSERT_TRUE(mestrio.waitForStarted());

    // The first 19 characters of a line are its date-time, cut off here. A log not yet written
    // gives an empty list, so the polling goes on.
    const auto log = [&] {
        QFile f(programa + "/Probador.log");
        QStringList linhas;
        if (f.open(QIODevice::ReadOnly))
            for (const QString &l : QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts)) linhas << l.mid(19);
        return linhas;
    };
    const QString comunicou = " Processo Comunicou: " + QString::number(mestrio.processId());
    EXPECT_TRUE(server::testing::espera([&] { return log().contains(comunicou); }, 60000)) << log().join('\n').toStdString();
    const QStringList linhas = log();
    const QString servidor = " SERVIDOR: MESTRIO.EXE Porta: " + QString::number(porta);
    // If the pid's line is missing, indexOf gives -1 and value(-2) an empty string: the check
    // fails without reading out of range.
    EXPECT_EQ(linhas.value(linhas.indexOf(comunicou) - 1), servidor);

    mestrio.kill();
    mestrio.waitForFinished();
}

}  // namespace
}  // namespace qxs::supervision
