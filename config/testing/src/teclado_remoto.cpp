/*
 * Runs a program on Qt's VNC platform and types into it from outside, through a small client of
 * the RFB protocol. executaNaTela picks a port, starts the program there, feeds its standard input
 * and then repeats the keys until the program ends or the caller's function says stop.
 * TecladoRemoto must complete conecta, which includes the handshake in aperto, before its keys
 * mean anything to the server.
 */
#include "config/testing/teclado_remoto.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QThread>
#include <QtEndian>
#include <iterator>

#include "testsupport/free_port.h"

namespace qxs::config::testing {

bool TecladoRemoto::conecta(quint16 porta, const QProcess &programa) {
    QElapsedTimer relogio;
    relogio.start();
    // The program opens its port some time after it starts, so refused attempts are repeated for
    // up to 30 seconds, or until the program ends. The first accepted connection decides the
    // result: a failed handshake is not tried again.
    while (relogio.elapsed() < 30000 && programa.state() == QProcess::Running) {
        socket_.connectToHost(QStringLiteral("127.0.0.1"), porta);
        if (socket_.waitForConnected(500)) return aperto();
        socket_.abort();
        QThread::msleep(100);
    }
    return false;
}

void TecladoRemoto::tecla(std::initializer_list<quint32> teclas) {
    for (quint32 t : teclas) evento(t, true);
    // Released in reverse order, so a modifier is held around the key: Ctrl, S gives Ctrl down, S
    // down, S up, Ctrl up.
    for (auto it = std::rbegin(teclas); it != std::rend(teclas); ++it) evento(*it, false);
    socket_.waitForBytesWritten(1000);
}

// Returns fewer bytes than asked when nothing arrives for 5 seconds or the connection ends.
QByteArray TecladoRemoto::le(qint64 tamanho) {
    QByteArray lido;
    while (lido.size() < tamanho && (socket_.bytesAvailable() > 0 || socket_.waitForReadyRead(5000)))
        lido += socket_.read(tamanho - lido.size());
    return lido;
}

bool TecladoRemoto::aperto() {
    const QByteArray versao = le(12);
    if (!versao.startsWith("RFB ")) return false;
    socket_.write(versao);
    if (qFromBigEndian<quint32>(le(4).constData()) != 1) return false;  // no security
    socket_.write(QByteArray(1, '\1'));                                 // shared
    const QByteArray inicio = le(24);
    if (inicio.size() != 24) return false;
    // The 24 bytes hold width (2), height (2), pixel format (16) and, at offset 20, the length of
    // the name that follows.
    le(qFromBigEndian<quint32>(inicio.constData() + 20));  // the screen's name
    return true;
}

void TecladoRemoto::evento(quint32 tecla, bool baixa) {
    // A key event is 8 bytes: type 4, the down flag, two of padding and the key code in big-endian
    // order. Pressing Enter (0xFF0D) sends 04 01 00 00 00 00 FF 0D.
    char mensagem[8] = {4, static_cast<char>(baixa ? 1 : 0), 0, 0};
    qToBigEndian(tecla, mensagem + 4);
    socket_.write(mensagem, sizeof mensagem);
}

int executaNaTela(const ProgramaNaTela &p, std::initializer_list<quint32> teclas,
                  const std::function<bool(qint64)> &continua) {
    const quint16 porta = qxs::testing::freePort();
    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(
        QStringLiteral("QT_QPA_PLATFORM"),
        QStringLiteral("vnc:size=%1x%2:port=%3").arg(p.tela.width()).arg(p.tela.height()).arg(porta));
    processo.setProcessEnvironment(ambiente);
    processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    processo.setWorkingDirectory(p.pasta);
    processo.start(p.programa, p.argumentos);
    if (!processo.waitForStarted()) return -1;
    processo.write(p.entrada);
    processo.waitForBytesWritten(5000);
    // Closing the channel gives the program end of file on its standard input, without which a
    // read to the end would keep waiting.
    processo.closeWriteChannel();
    TecladoRemoto teclado;
    if (!teclado.conecta(porta, processo)) ADD_FAILURE() << "no remote screen";
    QElapsedTimer relogio;
    relogio.start();
    while (!processo.waitForFinished(300) && continua(relogio.elapsed())) teclado.tecla(teclas);
    // Still running here means that continua returned false. The process is killed and awaited
    // before the QProcess object goes, and kAindaRodava tells this apart from an exit code.
    if (processo.state() != QProcess::NotRunning) {
        processo.kill();
        processo.waitForFinished();
        return kAindaRodava;
    }
    return processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1;
}

}  // namespace qxs::config::testing
