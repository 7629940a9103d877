// Guardio as a process against the real application server, logged in from its command line: the password
// from standard input ("-"). The program runs on Qt's VNC platform and the test presses Enter through it, as
// an operator would: Enter closes a message box, and a failed command-line login then ends the program with
// code 1; a program logged in without a dialog keeps running.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "config/testing/servidor_ajustor.h"
#include "config/testing/teclado_remoto.h"
#include "monitor/guardio.h"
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
        qint64 sessaoVista = -1;
        const int codigo = config::testing::executaNaTela(
            {programa, argumentos, pasta.file("programa"), entrada}, {kTeclaEnter}, [&](qint64 decorrido) {
                if (sessaoVista < 0 && sessaoGuardio()) sessaoVista = decorrido;
                return decorrido < 60000 && (sessaoVista < 0 || decorrido - sessaoVista <= 5000);
            });
        return codigo == config::testing::kAindaRodava && sessaoVista < 0 ? -1 : codigo;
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
