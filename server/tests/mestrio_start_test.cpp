// The host's start, stop, pause and continue, in this process: the log texts, the failures of the start
// and what listens afterwards.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include "files/drive_path.h"
#include "mestrio_fixture.h"
#include "rpc/errors.h"
#include "server/server_secrets.h"
#include "settings/registry.h"

namespace qxs::server::testing {
namespace {

// Takes the service host through its life cycle and judges it from outside: by a TCP connect to
// its port, which counts as listening when it succeeds within two seconds, by the port the host
// reports, and by the lines in its log. Several tests start a base server for its port, database
// and log folder, stop it to free the port, and then run a second host on a connection file
// derived from it. Their log is therefore read from the base's folder, and the base has to outlive
// the second host.
bool alguemEscuta(quint16 porta) {
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), porta);
    return s.waitForConnected(2000);
}

// The result points at the base's database, port and log folder. A host started from it needs the
// base stopped first, or the port is still taken.
QByteArray datComExtra(const ServidorMestrio &base, const QByteArray &extra) {
    return arquivoConexao(base.banco().path(), base.porta(), base.pasta().file("log"), extra);
}

TEST(MestrioStart, StartAndStopWriteTheirLines) {
    // Lives outside the block, so the lines can be checked after the server and its folder are
    // gone.
    QStringList linhas;
    {
        ServidorMestrio servidor;
        ASSERT_TRUE(servidor.iniciou());
        EXPECT_EQ(servidor.host().porta(), servidor.porta());
        EXPECT_EQ(servidor.host().portaVerificador(), 0);
        EXPECT_TRUE(alguemEscuta(servidor.porta()));
        // The probe's connection ends on the server with a line of its own; the stop waits for it, or the
        // server may take the connection before its listener closes or not, as the threads run.
        ASSERT_TRUE(espera([&] { return servidor.log().contains("Finalizou desconexao 0"); }))
            << servidor.log().toStdString();
        servidor.noHost([&] { servidor.host().stop(); });
        EXPECT_FALSE(alguemEscuta(servidor.porta()));
        linhas = servidor.log().split("\r\n", Qt::SkipEmptyParts);
    }
    QStringList textos;
    // Cuts the prefix up to the first " - ". A line without that mark gives -1 + 3 = 2, loses its
    // first two characters and fails the comparison.
    for (const QString &linha : linhas) textos << linha.mid(linha.indexOf(" - ") + 3);
    EXPECT_EQ(textos, (QStringList{"Iniciando serviço.", "Serviço Iniciado.", "Finalizou desconexao 0",
                                   "Requisição de Parada.", "Serviço Parado."}));
}

TEST(MestrioStart, EmptyHeartbeatPortFailsAtStepThreeBeforeListening) {
    // The fixture's own file, with the watchdog's port present and empty.
    ServidorMestrio base;
    const quint16 porta = base.porta();
    const QByteArray dat = datComExtra(base, "[PORTA_VERIFICADOR]=\r\n");
    // Without this stop the base would still answer on the port, and the check that nobody listens
    // could not hold.
    base.noHost([&] { base.host().stop(); });

    ServidorMestrio servidor(dat);
    EXPECT_FALSE(servidor.iniciou());
    // Port 0 is the host's answer while it does not listen.
    EXPECT_EQ(servidor.host().porta(), 0);
    EXPECT_FALSE(alguemEscuta(porta));
    QFile log(QDir(base.pasta().file("log")).filePath(kArquivoLog));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(texto.contains("Erro ao iniciar serviço -> 3")) << texto.toStdString();
}

TEST(MestrioStart, HeartbeatPortIsReadWhenPresent) {
    ServidorMestrio base;
    base.noHost([&] { base.host().stop(); });
    ServidorMestrio servidor(datComExtra(base, "[PORTA_VERIFICADOR]=6001\r\n"));
    ASSERT_TRUE(servidor.iniciou());
    EXPECT_EQ(servidor.host().portaVerificador(), 6001);
}

TEST(MestrioStart, MissingConnectionFileStartsWithoutListening) {
    // An empty content stands for no connection file; the start still succeeds, but the host opens
    // no port.
    ServidorMestrio servidor(QByteArray{});
    EXPECT_TRUE(servidor.iniciou());
    EXPECT_EQ(servidor.host().porta(), 0);
    EXPECT_FALSE(alguemEscuta(servidor.porta()));
    // With no configuration the log goes to the preset folder "C:\Temp\" under the drive root.
    QFile log(QDir(files::drivePath("C:\\Temp\\")).filePath(kArquivoLog));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("[Erro 2001] Não consegui abrir o arquivo [%1].")
                                   .arg(servidor.pasta().file(kArquivoConexao))))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains("Serviço Iniciado."));
}

TEST(MestrioStart, APortInUseOrAMissingPairFailAtStepThree) {
    // Port 0 lets the system pick a free port, which this listener then holds for the whole test.
    QTcpServer ocupada;
    ASSERT_TRUE(ocupada.listen(QHostAddress::Any, 0));
    ServidorMestrio base;
    base.noHost([&] { base.host().stop(); });
    // Written by hand because datComExtra would put in the base's port, and this file has to name
    // the occupied one. The log still goes to the base's folder.
    const QByteArray dat =
        "[BANCODADOS]=INTERBASE\r\n[PORTA]=VORTELINK:" + QByteArray::number(ocupada.serverPort()) +
        "\r\n[DIRLOG]=" + base.pasta().file("log").toUtf8() + "/\r\n";
    {
        ServidorMestrio servidor(dat);
        EXPECT_FALSE(servidor.iniciou());
    }
    // Removes half of the pair for the second failure. The registry is shared with the other
    // tests, so the secrets are written again at the end.
    settings::Registry(settings::Hive::Machine).deleteValue(kChaveMestrio, kValorSenhaRemota);
    settings::Registry(settings::Hive::Machine).writeInteger(kChaveMestrio, kValorEsperaFalha, 0);
    {
        TMestrioService host(base.pasta().path());
        // Back to the base's port, which is free by now, so the missing pair is what makes this
        // start fail.
        base.pasta().write(kArquivoConexao, datComExtra(base, {}));
        EXPECT_FALSE(host.start());
        host.stop();
    }
    QFile log(QDir(base.pasta().file("log")).filePath(kArquivoLog));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(log.readAll());
    // One line from each failed start, since both files name the same log folder.
    EXPECT_EQ(texto.count("Erro ao iniciar serviço -> 3"), 2) << texto.toStdString();
    EXPECT_TRUE(texto.contains("O par de chamada remota do servidor não está configurado"));
    EXPECT_FALSE(texto.contains(kSenhaRemota));
    gravaSegredosDeTeste();
}

TEST(MestrioStart, PauseStopsTheTransportAndContinueStartsItAgain) {
    ServidorMestrio servidor;
    ASSERT_TRUE(servidor.iniciou());
    {
        ClienteConexao cliente(servidor.opcoesCliente("Ajustor"));
        ASSERT_TRUE(cliente.chama("ConectaBanco", {true}).toBool());
        servidor.noHost([&] { servidor.host().pause(); });
        // The session was open when the transport stopped, so its next call throws instead of
        // answering false.
        EXPECT_THROW(cliente.chama("GetMensagemErro"), rpc::Error);
    }
    EXPECT_FALSE(alguemEscuta(servidor.porta()));
    // The pause also clears the list of users; the paused client leaves no row behind.
    EXPECT_TRUE(servidor.host().usuarios()->linhas().empty());
    servidor.noHost([&] { servidor.host().resume(); });
    // A new client connects after the resume; the session from before the pause is not taken up
    // again.
    ClienteConexao cliente(servidor.opcoesCliente("Ajustor"));
    EXPECT_TRUE(cliente.chama("ConectaBanco", {true}).toBool());
    // 0 is the count of an empty table; a failed statement would have answered -1.
    EXPECT_EQ(cliente.chama("ExecutaSQLInteger", {"select count(*) from QXS_PROCESSOS"}).toInteger(), 0);
}

}  // namespace
}  // namespace qxs::server::testing
