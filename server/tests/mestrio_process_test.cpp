// The Mestrio program itself: in the foreground and as the service MestrioService through qxs-svc, from
// a folder with sextan.ini, ConexaoServidor.dat and the embedded database.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include "mestrio_fixture.h"
#include "schema_testing/test_database.h"
#include "server/server_config.h"
#include "server/server_secrets.h"
#include "server/server_timers.h"
#include "service/service_control.h"
#include "service/service_table.h"
#include "service/shell_script.h"
#include "settings/registry.h"
#include "testsupport/free_port.h"

namespace qxs::server::testing {
namespace {

// A copy of the program in a folder of its own (sextan.ini goes beside it) whose sextan.ini names a
// second folder with ConexaoServidor.dat.
class Instalacao {
public:
    // Lays out everything before a process starts: the settings, the program's copy, the
    // sextan.ini that leads it to the "servidor" folder, and there a ConexaoServidor.dat with this
    // object's database, port and log folder. `extra` adds lines to that last file. Nothing is
    // started here; each test does that itself.
    explicit Instalacao(const QByteArray &extra = {}) {
        gravaSegredosDeTeste();
        // Set in the test's own environment because a QProcess without an environment of its own
        // passes this one on to its child.
        qputenv("FIREBIRD", QFile::encodeName(QStringLiteral(MESTRIO_DIR "/firebird")));
        programa = pasta.file("programa/Mestrio");
        // QFile::copy does not create missing folders, so the target's folder has to exist first.
        QDir().mkpath(pasta.file("programa"));
        // An ASSERT cannot be used in a constructor, as it expands to a return with a value; a
        // failed copy is reported here and the test then fails at its start of the program.
        EXPECT_TRUE(QFile::copy(QStringLiteral(MESTRIO_EXE), programa)) << "cannot copy Mestrio to " << programa.toStdString();
        QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        pasta.write("programa/sextan.ini", (pasta.file("servidor") + "\r\n").toUtf8());
        QDir().mkpath(pasta.file("log"));
        // Chosen once and kept: the same number goes into ConexaoServidor.dat and is later used by
        // escuta() and opcoes().
        porta = qxs::testing::freePort();
        pasta.write("servidor/ConexaoServidor.dat",
                    arquivoConexao(banco.path(), porta, pasta.file("log"), extra));
    }

    // Reads the whole file afresh on each call and gives an empty string while it cannot be
    // opened, so a test can poll it before the program has created its log.
    QString log() const {
        QFile arquivo(QDir(pasta.file("log")).filePath(kArquivoLog));
        return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString();
    }
    // Probes with a bare TCP connection that is dropped on return, without a login. True only says
    // that the port accepts connections; whether sessions work is what usaBanco() shows.
    bool escuta() const {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), porta);
        return s.waitForConnected(1000);
    }
    rpc::ClientOptions opcoes() const { return opcoesDoPrograma(porta, QStringLiteral("Ajustor")); }

    schema::testing::TestDatabase banco;
    qxs::testing::TempDir pasta;
    QString programa;
    quint16 porta = 0;
};

// Runs the service tool to its end and returns its exit code. -1 stands for a run that did not
// start or did not finish within 60 seconds; after the kill the second wait lets the process end
// before its QProcess is destroyed.
int svc(const QStringList &argumentos) {
    QProcess p;
    p.start(QStringLiteral(QXS_SVC_EXE), argumentos);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitCode();
}

// Proves the whole path from login to a query: the session configures its connection first, then
// counts a table that is empty in the fresh database, so 0 is the right answer while a failed
// statement gives -1. A failed ASSERT leaves only this helper, not the calling test.
void usaBanco(const Instalacao &instalacao) {
    ClienteConexao cliente(instalacao.opcoes());
    ASSERT_TRUE(cliente.chama("ConectaBanco", {true}).toBool())
        << cliente.chama("GetMensagemErro").toString().toStdString();
    EXPECT_EQ(cliente.chama("ExecutaSQLInteger", {"select count(*) from QXS_PROCESSOS"}).toInteger(), 0);
}

TEST(MestrioProcess, RunsInTheForegroundAndStopsOnTerm) {
    Instalacao instalacao;
    // Declared after the installation, so a failed ASSERT destroys it first, and QProcess kills a
    // program still running before the folder and database it uses go away.
    QProcess mestrio;
    mestrio.start(instalacao.programa, {});
    ASSERT_TRUE(mestrio.waitForStarted());
    ASSERT_TRUE(espera([&] { return instalacao.log().contains("Serviço Iniciado."); }, 30000))
        << instalacao.log().toStdString();
    ASSERT_TRUE(espera([&] { return instalacao.escuta(); }));
    usaBanco(instalacao);
    // Sends SIGTERM on Unix. A program that did not handle it would die of the signal and show
    // CrashExit, so the normal exit with code 0 proves an orderly stop.
    mestrio.terminate();
    ASSERT_TRUE(mestrio.waitForFinished(30000));
    EXPECT_EQ(mestrio.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(mestrio.exitCode(), 0) << mestrio.readAllStandardError().toStdString();
    EXPECT_TRUE(instalacao.log().contains("Requisição de Parada."));
    EXPECT_TRUE(instalacao.log().contains("Serviço Parado."));
}

// The extra line names the heartbeat port but leaves its value empty. The start must then fail for
// good: the process ends by itself with a code other than 0, the reason is in the log, and the
// port stays closed.
TEST(MestrioProcess, AnEmptyHeartbeatPortEndsTheProgramWithoutListening) {
    Instalacao instalacao("[PORTA_VERIFICADOR]=\r\n");
    QProcess mestrio;
    mestrio.start(instalacao.programa, {});
    ASSERT_TRUE(mestrio.waitForFinished(30000));
    EXPECT_NE(mestrio.exitCode(), 0);
    EXPECT_TRUE(instalacao.log().contains("Erro ao iniciar serviço -> 3")) << instalacao.log().toStdString();
    EXPECT_FALSE(instalacao.escuta());
}

TEST(MestrioProcess, WithoutTheConnectionFileItStaysUpWithoutListening) {
    Instalacao instalacao;
    // Removed after the constructor wrote it, so sextan.ini still names a valid folder and only
    // the file is absent. The log folder was named in that file too, which is why this test reads
    // another log than instalacao.log().
    QFile::remove(instalacao.pasta.file("servidor/ConexaoServidor.dat"));
    // The preset "C:\Temp\" under the drive root of the test.
    const QString log = qEnvironmentVariable("QXS_DRIVE_ROOT") + "/Temp/" + kArquivoLog;
    QProcess mestrio;
    mestrio.start(instalacao.programa, {});
    ASSERT_TRUE(mestrio.waitForStarted());
    auto texto = [&] {
        QFile arquivo(log);
        return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString();
    };
    ASSERT_TRUE(espera([&] { return texto().contains("Serviço Iniciado."); }, 30000));
    EXPECT_TRUE(texto().contains(QStringLiteral("[Erro 2001] Não consegui abrir o arquivo [%1].")
                                     .arg(instalacao.pasta.file("servidor/ConexaoServidor.dat"))));
    // False here means that the second passed without an end. As waitForFinished also gives false
    // for a process that is not running, the state is checked as well.
    EXPECT_FALSE(mestrio.waitForFinished(1000));
    EXPECT_EQ(mestrio.state(), QProcess::Running);
    EXPECT_FALSE(instalacao.escuta());
    mestrio.terminate();
    ASSERT_TRUE(mestrio.waitForFinished(30000));
    EXPECT_EQ(mestrio.exitCode(), 0);
}

TEST(MestrioProcess, InstalledAndDrivenThroughQxsSvc) {
    Instalacao instalacao;
    QProcess instala;
    instala.start(instalacao.programa, {QStringLiteral("/install")});
    ASSERT_TRUE(instala.waitForFinished(30000));
    ASSERT_EQ(instala.exitCode(), 0) << instala.readAllStandardError().toStdString();
    const auto entrada = service::ServiceTable().entry(QStringLiteral("MestrioService"));
    ASSERT_TRUE(entrada);
    EXPECT_EQ(entrada->displayName,
              QStringLiteral("Qorv - Servidor de Aplicação Camada de Integração Tremaut"));
    EXPECT_EQ(entrada->description, QStringLiteral("Servidor de Aplicação Camada de Integração Tremaut"));
    // Both sides are resolved to canonical paths, so a symbolic link on the way to the temporary
    // folder does not make equal files look different.
    EXPECT_EQ(QFileInfo(entrada->imagePath).canonicalFilePath(),
              QFileInfo(instalacao.programa).canonicalFilePath());

    ASSERT_EQ(svc({"net", "start", "MestrioService"}), 0) << instalacao.log().toStdString();
    ASSERT_TRUE(espera([&] { return instalacao.escuta(); }, 30000));
    usaBanco(instalacao);

    // A pause or continue is done when the service reports its new state (its listener closed or open
    // before that); a request while it is still pending is refused as not valid.
    const auto informa = [](service::ServiceState estado) {
        return espera([&] { return service::ServiceControl().query("MestrioService").state == estado; });
    };
    ASSERT_EQ(svc({"sc", "pause", "MestrioService"}), 0);
    ASSERT_TRUE(informa(service::ServiceState::Paused));
    EXPECT_FALSE(instalacao.escuta());
    ASSERT_EQ(svc({"sc", "continue", "MestrioService"}), 0);
    ASSERT_TRUE(informa(service::ServiceState::Running));
    EXPECT_TRUE(instalacao.escuta());
    usaBanco(instalacao);

    // Log and port are checked next without polling, so this also requires that "net stop" returns
    // only once the service has stopped.
    EXPECT_EQ(svc({"net", "stop", "MestrioService"}), 0);
    EXPECT_TRUE(instalacao.log().contains("Serviço Parado."));
    EXPECT_FALSE(instalacao.escuta());
    service::ServiceTable().uninstall(QStringLiteral("MestrioService"));
}

// The process id of the next heartbeat line at the listener; 0 when none comes.
qint64 pidDoVerificador(QTcpServer &verificador) {
    // Accepts one connection, reads up to the line end and takes the last of seven fields
    // separated by '#': "a#b#c#d#e#f#4711" gives 4711. Another number of fields, or a last field
    // that is not a number, gives 0 like a missing connection.
    if (!verificador.waitForNewConnection(30000)) return 0;
    std::unique_ptr<QTcpSocket> s(verificador.nextPendingConnection());
    QByteArray linha;
    while (!linha.endsWith("\r\n") && s->waitForReadyRead(10000)) linha += s->readAll();
    const QList<QByteArray> partes = linha.trimmed().split('#');
    return partes.size() == 7 ? partes[6].toLongLong() : 0;
}

TEST(MestrioProcess, TheNightlyRestartScriptBringsTheServiceBackInANewProcess) {
    QTcpServer verificador;
    // Has to listen before the installation is built, because the port the system picks here is
    // written into its ConexaoServidor.dat.
    ASSERT_TRUE(verificador.listen(QHostAddress::LocalHost));
    Instalacao instalacao("[PORTA_VERIFICADOR]=" + QByteArray::number(verificador.serverPort()) + "\r\n");
    settings::Registry r(settings::Hive::Machine);
    // Short pauses keep the restart quick; lePausasReinicio() below reads them back for the
    // script.
    r.writeInteger(QString::fromLatin1(kChaveMestrio), kValorPausaParadaReinicio, 1);
    r.writeInteger(QString::fromLatin1(kChaveMestrio), kValorPausaInicioReinicio, 1);
    QProcess instala;
    instala.start(instalacao.programa, {QStringLiteral("/install")});
    ASSERT_TRUE(instala.waitForFinished(30000));
    ASSERT_EQ(svc({"net", "start", "MestrioService"}), 0) << instalacao.log().toStdString();
    const qint64 primeiro = pidDoVerificador(verificador);
    // 0 would mean that no heartbeat came, and the later comparison needs a real process id to
    // differ from.
    ASSERT_NE(primeiro, 0);
    usaBanco(instalacao);

    // The script the service writes at night, with the pauses of the settings, run as it runs it.
    const PausasReinicio pausas = lePausasReinicio();
    ASSERT_EQ(pausas.parada, 1);
    QString erro;
    ASSERT_TRUE(service::writeAndRunScript(instalacao.pasta.file("log/MestrioRestart.sh"),
                                           scriptReinicio(instalacao.programa, pausas.parada, pausas.inicio),
                                           &erro))
        << erro.toStdString();
    qint64 segundo = 0;
    // Each round consumes one heartbeat. Those the old process sent before its end may still be
    // queued, so with a first id of 4711 the sequence 4711, 0, 4802 goes on until 4802.
    ASSERT_TRUE(
        espera([&] { return (segundo = pidDoVerificador(verificador)) != primeiro && segundo != 0; }, 60000));
    EXPECT_TRUE(espera([&] { return instalacao.escuta(); }, 30000));
    usaBanco(instalacao);
    // Both processes write to the same log file, so the first start and the restart each leave
    // their line.
    EXPECT_GE(instalacao.log().count("Serviço Iniciado."), 2);

    EXPECT_EQ(svc({"net", "stop", "MestrioService"}), 0);
    service::ServiceTable().uninstall(QStringLiteral("MestrioService"));
    // The registry outlives this test, so the short pauses are taken out again.
    r.deleteValue(QString::fromLatin1(kChaveMestrio), kValorPausaParadaReinicio);
    r.deleteValue(QString::fromLatin1(kChaveMestrio), kValorPausaInicioReinicio);
}

}  // namespace
}  // namespace qxs::server::testing
