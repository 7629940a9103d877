// Colektra and Colektrix bind the utility library's DLL_NumStr and DLL_IsNumber when they are loaded: beside a
// libFerrix01.so without DLL_NumStr neither starts, beside the whole library both do.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "testsupport/temp_dir.h"

namespace {

struct Execucao {
    int codigo = -1;
    QString saida;  // standard output and error
};

// Runs a copy of the program in a folder of its own, with the library given beside it.
Execucao executaAoLadoDe(const QString &programa, const QString &biblioteca, const QStringList &argumentos) {
    qxs::testing::TempDir pasta;
    const QString copia = QDir(pasta.path()).filePath(QFileInfo(programa).fileName());
    EXPECT_TRUE(QFile::copy(programa, copia));
    QFile::setPermissions(copia, QFile::permissions(programa));
    EXPECT_TRUE(QFile::copy(biblioteca, QDir(pasta.path()).filePath("libFerrix01.so")));
    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.remove("LD_LIBRARY_PATH");
    ambiente.remove("QT_QPA_PLATFORM");
    ambiente.insert("QXS_MODULE_DIR", pasta.path());
    processo.setProcessEnvironment(ambiente);
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(copia, argumentos);
    EXPECT_TRUE(processo.waitForFinished(60000));
    Execucao e;
    e.codigo = processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1;
    e.saida = QString::fromLocal8Bit(processo.readAll());
    return e;
}

TEST(CollectorLoad, NeitherHostStartsWithoutDllNumStr) {
    const struct {
        const char *programa;
        QStringList argumentos;  // arguments that make main() say why it ends
        const char *mensagem;    // what main() says
    } hosts[] = {
        {COLEKTRA, {}, "Colektra: started by the web server through FastCGI"},
        {COLEKTRIX, {"--headless", "--nenhum"}, "Colektrix: argumento desconhecido: --nenhum"},
    };
    for (const auto &host : hosts) {
        SCOPED_TRACE(host.programa);
        const Execucao inteira = executaAoLadoDe(host.programa, FERRIX01_REAL, host.argumentos);
        EXPECT_EQ(inteira.codigo, 1);
        EXPECT_TRUE(inteira.saida.contains(host.mensagem)) << inteira.saida.toStdString();

        const Execucao semNumStr = executaAoLadoDe(host.programa, FERRIX01_WITHOUT_NUMSTR, host.argumentos);
        EXPECT_NE(semNumStr.codigo, 0);
        EXPECT_FALSE(semNumStr.saida.contains(host.mensagem)) << semNumStr.saida.toStdString();
        EXPECT_TRUE(semNumStr.saida.contains("DLL_NumStr")) << semNumStr.saida.toStdString();
    }
}

}  // namespace
