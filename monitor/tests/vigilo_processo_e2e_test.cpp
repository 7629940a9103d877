// Vigilo as a process on Qt's VNC platform, with Enter pressed through it as an operator would: without
// conexao.dat it ends with code 1 once the message is closed; with the application server reachable it starts,
// writes its log and keeps running.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "config/testing/teclado_remoto.h"
#include "files/drive_path.h"
#include "mestrio_fixture.h"
#include "testsupport/temp_dir.h"

namespace qxs::monitor {
namespace {

class VigiloProcesso : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(servidor.iniciou()) << servidor.log().toStdString();
        // The program with what it loads from its own folder.
        for (const char *nome : {"Vigilo", "libFerrix01.so", "ferrix01-tabelas.txt"}) {
            const QString origem = QStringLiteral(VIGILO_DIR "/") + nome;
            if (QFile::exists(origem)) {
                ASSERT_TRUE(QFile::copy(origem, pasta.file(nome)));
            }
        }
        programa = pasta.file("Vigilo");
        QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(files::drivePath("C:\\Temp"));
    }
    // Starts Vigilo, presses Enter for at most `limiteMs`, and gives its exit code, or -2 when it still runs
    // then (it is stopped).
    int executa(int limiteMs) {
        return config::testing::executaNaTela({programa, {}, pasta.path(), {}},
                                              {config::testing::kTeclaEnter},
                                              [limiteMs](qint64 decorrido) { return decorrido < limiteMs; });
    }
    QString log() const {
        QFile f(files::drivePath("C:\\Temp\\LogQxS.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    server::testing::ServidorMestrio servidor;
    qxs::testing::TempDir pasta;
    QString programa;
};

TEST_F(VigiloProcesso, EndsWithoutConexaoDatAndRunsWithIt) {
    EXPECT_EQ(executa(60000), 1) << "the missing file's message, then the end";

    pasta.write("conexao.dat", "[BANCODADOS]=DATASNAP\r\n[DATABASE]=127.0.0.1:" +
                                   QByteArray::number(servidor.porta()) + "\r\n");
    pasta.write("conexaopar.dat", "[DS_USUARIO]=QORV\r\n[DS_SENHA]=" + server::testing::kSenhaRemota.toUtf8() + "\r\n");
    EXPECT_EQ(executa(8000), -2) << "connected, it keeps running";
    EXPECT_TRUE(log().contains("Tentando conectar...")) << log().toStdString();
    EXPECT_FALSE(log().contains("Tentou conectar e não conseguiu")) << log().toStdString();
}

}  // namespace
}  // namespace qxs::monitor
