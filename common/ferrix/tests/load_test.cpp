// A program linked against libFerrix01.so starts only when the library beside it has every export it uses.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "testsupport/temp_dir.h"

namespace {

struct Execucao {
    bool iniciou = false;
    int codigo = -1;
    QString saida;
    QString erro;
};

// Copies the probe, and the library under its own name when given, into a folder and runs the probe there.
Execucao executaNaPasta(const QString &pasta, const QString &biblioteca) {
    const QString programa = QDir(pasta).filePath("ferrix_load_probe");
    EXPECT_TRUE(QFile::copy(FERRIX_PROBE, programa));
    QFile::setPermissions(programa, QFile::permissions(FERRIX_PROBE));
    if (!biblioteca.isEmpty()) {
        EXPECT_TRUE(QFile::copy(biblioteca, QDir(pasta).filePath("libFerrix01.so")));
    }

    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.remove("LD_LIBRARY_PATH");
    ambiente.remove("LD_BIND_NOW");
    processo.setProcessEnvironment(ambiente);
    processo.start(programa, {});
    Execucao execucao;
    execucao.iniciou = processo.waitForStarted(30000);
    processo.waitForFinished(60000);
    execucao.codigo = processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1;
    execucao.saida = QString::fromLocal8Bit(processo.readAllStandardOutput());
    execucao.erro = QString::fromLocal8Bit(processo.readAllStandardError());
    return execucao;
}

TEST(FerrixLoad, StartsWithTheWholeLibraryBesideItAndMapsNoWindowLibrary) {
    qxs::testing::TempDir pasta;
    // The companion beside the library too: without a Qt application it must still not be loaded.
    EXPECT_TRUE(QFile::copy(FERRIX01_QT, QDir(pasta.path()).filePath("libFerrix01Qt.so")));
    const Execucao execucao = executaNaPasta(pasta.path(), FERRIX01_REAL);
    EXPECT_EQ(execucao.codigo, 0) << execucao.erro.toStdString();
    EXPECT_EQ(execucao.saida, "3 1 6 0\n");  // the dialog answered its default (yes) without a window
    EXPECT_TRUE(execucao.erro.contains("Confirmação: Continuar?")) << execucao.erro.toStdString();
}

TEST(FerrixLoad, DoesNotStartWhenAnExportIsMissing) {
    qxs::testing::TempDir pasta;
    const Execucao execucao = executaNaPasta(pasta.path(), FERRIX01_WITHOUT_NUMSTR);
    EXPECT_NE(execucao.codigo, 0);
    EXPECT_EQ(execucao.saida, "");  // main never ran
    EXPECT_TRUE(execucao.erro.contains("DLL_NumStr")) << execucao.erro.toStdString();
}

TEST(FerrixLoad, DoesNotStartWithoutTheLibrary) {
    qxs::testing::TempDir pasta;
    const Execucao execucao = executaNaPasta(pasta.path(), {});
    EXPECT_NE(execucao.codigo, 0);
    EXPECT_EQ(execucao.saida, "");
    EXPECT_TRUE(execucao.erro.contains("libFerrix01.so")) << execucao.erro.toStdString();
}

}  // namespace
