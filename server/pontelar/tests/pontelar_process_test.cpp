// The Pontelar program offscreen, from a folder with ConexaoServidor.dat and the embedded database: it
// listens, writes its start line, sends its first heartbeat line, serves a client and ends on SIGTERM.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include "mestrio_fixture.h"
#include "testsupport/free_port.h"

namespace qxs::server::testing {
namespace {

// The order of the setup matters: the listener and the free port come first because both numbers
// go into the connection file, and that file has to exist before the program starts.
TEST(PontelarProcess, ListensLogsSendsItsHeartbeatServesAndEndsOnTerm) {
    gravaSegredosDeTeste();
    QTcpServer verificador;
    // A failed ASSERT leaves the test at once, since nothing after it makes sense without this
    // port.
    ASSERT_TRUE(verificador.listen(QHostAddress::LocalHost));
    schema::testing::TestDatabase banco;
    qxs::testing::TempDir pasta;
    const QString programa = pasta.file("programa/Pontelar");
    QDir().mkpath(pasta.file("programa"));
    QDir().mkpath(pasta.file("log"));
    // QFile::copy creates no folders, so mkpath has to run before it.
    ASSERT_TRUE(QFile::copy(QStringLiteral(PONTELAR_EXE), programa));
    QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const quint16 porta = qxs::testing::freePort();
    pasta.write(
        "programa/" + QString::fromLatin1(kArquivoConexao),
        arquivoConexao(banco.path(), porta, pasta.file("log"),
                       "[PORTA_VERIFICADOR]=" + QByteArray::number(verificador.serverPort()) + "\r\n"));
    // Reads the file anew on each call and gives an empty text when it cannot be opened, so a
    // failure message can use it before the log exists.
    auto log = [&] {
        QFile arquivo(QDir(pasta.file("log")).filePath(kArquivoLog));
        return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString();
    };

    QProcess pontelar;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    ambiente.insert(QStringLiteral("FIREBIRD"), QStringLiteral(PONTELAR_DIR "/firebird"));
    pontelar.setProcessEnvironment(ambiente);
    pontelar.start(programa, {});
    ASSERT_TRUE(pontelar.waitForStarted());

    ASSERT_TRUE(verificador.waitForNewConnection(30000)) << log().toStdString();
    // Declared after the listener, so the socket is deleted before the QTcpServer that is its
    // parent.
    std::unique_ptr<QTcpSocket> linha(verificador.nextPendingConnection());
    // TCP may deliver the line in pieces, so reading goes on until CR LF or until 10 s pass
    // without data.
    QByteArray texto;
    while (!texto.endsWith("\r\n") && linha->waitForReadyRead(10000)) texto += linha->readAll();
    // With port 5000 and process id 1234 the line is PORTA#$#5000#$#PROCESSO#$#1234 and CR LF.
    EXPECT_EQ(texto, "PORTA#$#" + QByteArray::number(porta) + "#$#PROCESSO#$#" +
                         QByteArray::number(pontelar.processId()) + "\r\n");
    EXPECT_TRUE(log().contains("Iniciando aplicação.")) << log().toStdString();

    {
        // The block destroys the client before the stop request is sent.
        ClienteConexao cliente(opcoesDoPrograma(porta, QStringLiteral("Ajustor")));
        ASSERT_TRUE(cliente.chama("ConectaBanco", {true}).toBool())
            << cliente.chama("GetMensagemErro").toString().toStdString();
        // ExecutaSQLInteger returns -1 on an error, so 0 shows that the query ran and found the
        // table empty.
        EXPECT_EQ(cliente.chama("ExecutaSQLInteger", {"select count(*) from QXS_PROCESSOS"}).toInteger(), 0);
    }
    // A stop request ends it, as "Sair" does, after it has used the database.
    pontelar.terminate();
    const bool terminou = pontelar.waitForFinished(30000);
    if (!terminou) {
        pontelar.kill();
        pontelar.waitForFinished();
    }
    EXPECT_TRUE(terminou) << "Pontelar still running 30 s after SIGTERM";
    const QByteArray erros = pontelar.readAllStandardError();
    // A process that SIGTERM simply kills is reported as CrashExit, so this requires the program
    // to handle the signal and leave by itself.
    EXPECT_EQ(pontelar.exitStatus(), QProcess::NormalExit) << erros.toStdString();
    EXPECT_EQ(pontelar.exitCode(), 0) << erros.toStdString();
}

}  // namespace
}  // namespace qxs::server::testing
