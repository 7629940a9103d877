// Guardio as a process against the real application server, logged in from its command line: the password
// from standard input ("-"). The program runs on Qt's VNC platform and the test presses Enter through it, as
// an operator would: Enter closes a message box, and a failed command-line login then ends the program with
// code 1; a program logged in without a dialog keeps running.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include "config/testing/servidor_ajustor.h"
#include "config/testing/teclado_remoto.h"
#include "monitor/guardio.h"
#include "testsupport/free_port.h"
#include "testsupport/temp_dir.h"

namespace qxs::monitor {
namespace {

using config::testing::kTeclaEnter;

class GuardioProcesso : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(base.pronto()) << base.erro().toStdString();
        ASSERT_TRUE(base.usuario({"OPERADOR", "SEGREDO", 1}));
        ASSERT_TRUE(base.empresa(1, 1));
        ASSERT_TRUE(base.usuarioEmpresa(1, 1, 1, "S"));
        QDir().mkpath(pasta.file("programa"));
        for (const char *nome : {"Guardio", "libFerrix01.so", "ferrix01-tabelas.txt"}) {
            const QString origem = QStringLiteral(GUARDIO_DIR "/") + nome;
            if (QFile::exists(origem)) {
                ASSERT_TRUE(QFile::copy(origem, pasta.file(QStringLiteral("programa/") + nome)));
            }
        }
        programa = pasta.file("programa/Guardio");
        QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        base.escreveArquivosConexao(pasta.file("programa"));
    }
    // Whether the server lists a session of the program Guardio.
    bool sessaoGuardio() {
        client::TdmQxSSClient qxss(&base.conexao.ConexaoBD());
        TdmServerInterfaceGUI dm;
        dm.carrega(qxss.RetornaListaUsuariosServer());
        return dm.cdsUsuarios.locate(QStringLiteral("USER_NAME"), db::Value(QStringLiteral("Guardio")));
    }
    // Starts the program with the arguments and the standard input and presses Enter: the exit code when it
    // ends, or -2 when it still runs 5 s after its session showed on the server (it is then stopped).
    int executa(const QStringList &argumentos, const QByteArray &entrada) {
        const quint16 porta = qxs::testing::freePort();
        QProcess guardio;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("vnc:size=1024x768:port=%1").arg(porta));
        guardio.setProcessEnvironment(ambiente);
        guardio.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        guardio.setWorkingDirectory(pasta.file("programa"));
        guardio.start(programa, argumentos);
        if (!guardio.waitForStarted()) return -1;
        guardio.write(entrada);
        guardio.waitForBytesWritten(5000);
        guardio.closeWriteChannel();
        config::testing::TecladoRemoto teclado;
        if (!teclado.conecta(porta, guardio)) {
            ADD_FAILURE() << "no remote screen";
        }
        QElapsedTimer relogio;
        relogio.start();
        qint64 sessaoVista = -1;
        while (!guardio.waitForFinished(300) && relogio.elapsed() < 60000) {
            teclado.tecla({kTeclaEnter});
            if (sessaoVista < 0 && sessaoGuardio()) sessaoVista = relogio.elapsed();
            if (sessaoVista >= 0 && relogio.elapsed() - sessaoVista > 5000) break;
        }
        if (guardio.state() != QProcess::NotRunning) {
            guardio.kill();
            guardio.waitForFinished();
            return sessaoVista >= 0 ? -2 : -1;
        }
        return guardio.exitStatus() == QProcess::NormalExit ? guardio.exitCode() : -1;
    }

    config::testing::ServidorAjustor base;
    qxs::testing::TempDir pasta;
    QString programa;
};

TEST_F(GuardioProcesso, CommandLineLoginFromStandardInputAndItsRefusals) {
    const struct {
        const char *caso;
        QStringList argumentos;
        QByteArray entrada;
        int saida;
    } casos[] = {
        {"the password on standard input logs in without a dialog", {"OPERADOR", "-"}, "segredo\n", -2},
        {"a wrong password ends after the warning", {"OPERADOR", "-"}, "errada\n", 1},
        {"a literal password is refused", {"OPERADOR", "SEGREDO"}, {}, 1},
    };
    for (const auto &caso : casos) EXPECT_EQ(executa(caso.argumentos, caso.entrada), caso.saida) << caso.caso;
}

}  // namespace
}  // namespace qxs::monitor
