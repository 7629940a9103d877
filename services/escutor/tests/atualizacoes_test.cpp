// The update list, the file-time comparison and the ownership rule of the updater.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include "escutor/atualizacoes.h"
#include "testsupport/temp_dir.h"

namespace qxs::escutor {
namespace {

// Writes small files into a temporary folder and checks how the updater's helpers read and compare
// them. The first test rewrites one list and reads it back through LeListaPacote, so each check
// sees the text written last; the second changes a file's time and mode to drive MaisNovo and
// SoDoServico. When the open fails, the ASSERT_TRUE in escreve leaves only the helper, and the
// test goes on.
void escreve(const QString &caminho, const QByteArray &texto) {
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arquivo.write(texto);
}

TEST(Atualizacoes, TheUpdateList) {
    qxs::testing::TempDir pasta;
    const QString lista = pasta.file("ArquivosDN.dat");
    escreve(lista,
            "// [APLICACAO]=Comentado\r\n"
            "[APLICACAO]=Envidor, Escutor,,Mestrio \r\n"
            "outra linha\r\n"
            "[WEB]=Colektra\r\n");
    const common::ListaPacote lida = common::LeListaPacote(lista);
    EXPECT_EQ(lida.aplicacao, QStringList({"Envidor", "Escutor", "Mestrio"}));
    EXPECT_EQ(lida.web, QStringList({"Colektra"}));
    // The 3995 letters and the comma use 3996 of the characters kept, which leaves 4 for the
    // second name: Cortado becomes Cort.
    escreve(lista, "[APLICACAO]=" + QByteArray(3995, 'x') + ",Cortado\r\n");
    EXPECT_EQ(common::LeListaPacote(lista).aplicacao.size(), 2);
    EXPECT_EQ(common::LeListaPacote(lista).aplicacao.last(), "Cort");  // 4000 characters after the "="
    // The list the installer copies from: names apart by blanks, a name with blanks in quotes.
    escreve(lista, "[APLICACAO]=Envidor Escutor\r\n[WEB]=\"Modulo Web.so\", Colektra\r\n");
    EXPECT_EQ(common::LeListaPacote(lista).aplicacao, QStringList({"Envidor", "Escutor"}));
    EXPECT_EQ(common::LeListaPacote(lista).web, QStringList({"Modulo Web.so", "Colektra"}));
    try {
        common::LeListaPacote(pasta.file("falta.dat"));
        ADD_FAILURE() << "no error";
    } catch (const common::ErroListaAusente &erro) {
        EXPECT_EQ(QString::fromStdString(erro.what()), "Erro ao abrir o arquivo [" + pasta.file("falta.dat") + "].");
    }
}

TEST(Atualizacoes, FileTimesAndOwnership) {
    qxs::testing::TempDir pasta;
    escreve(pasta.file("a"), "a");
    escreve(pasta.file("b"), "b");
    QFile a(pasta.file("a"));
    ASSERT_TRUE(a.open(QIODevice::ReadWrite));
    // Two files written back to back can carry nearly equal times, so a is set 60 seconds back to
    // make the order certain.
    a.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    a.close();
    EXPECT_TRUE(MaisNovo(pasta.file("b"), pasta.file("a")));
    EXPECT_FALSE(MaisNovo(pasta.file("a"), pasta.file("b")));
    EXPECT_FALSE(MaisNovo(pasta.file("b"), pasta.file("b")));
    // A missing second file makes the first count as newer; a missing first file does not.
    EXPECT_TRUE(MaisNovo(pasta.file("a"), pasta.file("falta")));
    EXPECT_FALSE(MaisNovo(pasta.file("falta"), pasta.file("a")));

    ::chmod(QFile::encodeName(pasta.file("a")).constData(), 0755);
    EXPECT_TRUE(SoDoServico(pasta.file("a")));
    ::chmod(QFile::encodeName(pasta.file("a")).constData(), 0775);
    // 0775 adds group write to 0755 and 0757 below adds write for others; either one alone breaks
    // the rule.
    EXPECT_FALSE(SoDoServico(pasta.file("a")));
    ::chmod(QFile::encodeName(pasta.file("a")).constData(), 0757);
    EXPECT_FALSE(SoDoServico(pasta.file("a")));
    EXPECT_FALSE(SoDoServico(pasta.file("falta")));
}

}  // namespace
}  // namespace qxs::escutor
