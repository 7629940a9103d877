// Ajustor as a process against the real application server, logged in from its command line: the password
// from standard input ("-") or from a file only its owner can read ("@" + path). The program runs on Qt's VNC
// platform, and the test presses keys through that platform's remote-screen protocol, as an operator would:
// Alt+S chooses the menu entry "&Sair" (45040), which only a logged-in program with its menu has; Enter closes
// a message box. The exit code tells which way the program ended: 0 through the menu, 1 after a failed start.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDir>
#include <QFile>

#include "config/testing/servidor_ajustor.h"
#include "config/testing/teclado_remoto.h"
#include "testsupport/temp_dir.h"

namespace qxs::config {
namespace {

using testing::kTeclaAlt;
using testing::kTeclaEnter;
using testing::kTeclaS;
using testing::ServidorAjustor;

class AjustorProcesso : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(base.pronto()) << base.erro().toStdString();
        ASSERT_TRUE(base.usuario({"ADM", "CERTA", 7, 0}));
        ASSERT_TRUE(base.empresa(2, 1, "12345"));
        ASSERT_TRUE(base.usuarioEmpresa(7, 2, 1));
        for (const auto &[menu, descricao] : {std::pair{45010, "&Cadastros"}, {45040, "&Sair"}})
            ASSERT_TRUE(base.executa("insert into GER_MENU (MENU, DES_MENU, MENU_PAI, ATIVO) values (:M, :D, 45009, 'S')",
                                     {{"M", dataset::FieldType::Integer, db::Value(menu)},
                                      {"D", dataset::FieldType::String, db::Value(QString(descricao))}}));
        // The program with what it loads from its own folder, and its connection files.
        QDir().mkpath(pasta.file("programa"));
        for (const char *nome : {"Ajustor", "libFerrix01.so", "ferrix01-tabelas.txt"}) {
            const QString origem = QStringLiteral(AJUSTOR_DIR "/") + nome;
            if (QFile::exists(origem)) {
                ASSERT_TRUE(QFile::copy(origem, pasta.file(QStringLiteral("programa/") + nome)));
            }
        }
        programa = pasta.file("programa/Ajustor");
        QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        base.escreveArquivosConexao(pasta.file("programa"));
    }

    QString arquivoSenha(const QString &nome, const QByteArray &texto, mode_t modo) {
        const QString caminho = pasta.write(nome, texto);
        ::chmod(caminho.toLocal8Bit().constData(), modo);
        return caminho;
    }

    // Starts the program with the arguments and the standard input, presses the keys until it ends (at
    // most 60 s), and gives its exit code (-1 when it did not end).
    int executa(const QStringList &argumentos, const QByteArray &entrada,
                std::initializer_list<quint32> teclas) {
        // The connection module's IP history goes to the current folder: the program's, not the test's.
        const int codigo =
            testing::executaNaTela({programa, argumentos, pasta.file("programa"), entrada, {800, 600}},
                                   teclas, [](qint64 decorrido) { return decorrido < 60000; });
        return codigo == testing::kAindaRodava ? -1 : codigo;
    }

    ServidorAjustor base;
    qxs::testing::TempDir pasta;
    QString programa;
};

TEST_F(AjustorProcesso, CommandLineLoginWithoutTheDialogAndItsRefusals) {
    const QString certa = arquivoSenha("certa", "certa\n", 0600);
    const QString errada = arquivoSenha("errada", "errada\n", 0600);
    const QString aberta = arquivoSenha("aberta", "certa\n", 0644);
    const struct {
        const char *caso;
        QStringList argumentos;
        QByteArray entrada;
        std::initializer_list<quint32> teclas;
        int saida;
    } casos[] = {
        {"the password on standard input", {"adm", "-"}, "certa\n", {kTeclaAlt, kTeclaS}, 0},
        {"the password in a file of mode 0600", {"adm", "@" + certa}, {}, {kTeclaAlt, kTeclaS}, 0},
        {"a wrong pair ends after the warning", {"adm", "-"}, "errada\n", {kTeclaEnter}, 1},
        {"a wrong pair from a file", {"adm", "@" + errada}, {}, {kTeclaEnter}, 1},
        {"a file others can read is refused", {"adm", "@" + aberta}, {}, {kTeclaEnter}, 1},
        {"a literal password is refused", {"adm", "certa"}, {}, {kTeclaEnter}, 1},
    };
    for (const auto &caso : casos) EXPECT_EQ(executa(caso.argumentos, caso.entrada, caso.teclas), caso.saida) << caso.caso;
}

TEST_F(AjustorProcesso, WithoutConexaoDatItEndsAfterTheMessage) {
    ASSERT_TRUE(QFile::remove(pasta.file("programa/conexao.dat")));
    EXPECT_EQ(executa({"adm", "-"}, "certa\n", {kTeclaEnter}), 1);
}

}  // namespace
}  // namespace qxs::config
