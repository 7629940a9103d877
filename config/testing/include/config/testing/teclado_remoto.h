#pragma once

// Keys pressed on a program that runs on Qt's VNC platform (QT_QPA_PLATFORM=vnc:size=800x600:port=N), as an
// operator would: a client of the remote-screen protocol (version 3.3, no security) that only sends keys.

#include <QByteArray>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <functional>
#include <initializer_list>

namespace qxs::config::testing {

inline constexpr quint32 kTeclaEnter = 0xff0d;
inline constexpr quint32 kTeclaAlt = 0xffe9;
inline constexpr quint32 kTeclaS = 0x73;

class TecladoRemoto {
public:
    // Connects and does the handshake; false when the program's screen did not answer in time.
    bool conecta(quint16 porta, const QProcess &programa);
    // Presses the keys together and releases them.
    void tecla(std::initializer_list<quint32> teclas);

private:
    QByteArray le(qint64 tamanho);
    bool aperto();
    void evento(quint32 tecla, bool baixa);
    QTcpSocket socket_;
};

// One of our programs run on the VNC platform with an operator at its keys.
struct ProgramaNaTela {
    QString programa;
    QStringList argumentos;
    QString pasta;       // its working folder
    QByteArray entrada;  // its standard input, closed after it
    QSize tela{1024, 768};
};

// The result of executaNaTela for a program that still ran when the wait ended (it is then killed).
inline constexpr int kAindaRodava = -2;

// Starts the program and presses the keys every 0.3 s while it runs and `continua(milliseconds since the
// start)` says to wait on. Its exit code; -1 when it did not start or crashed; kAindaRodava when it still
// ran. A screen that never answers fails the test.
int executaNaTela(const ProgramaNaTela &p, std::initializer_list<quint32> teclas,
                  const std::function<bool(qint64)> &continua);

}  // namespace qxs::config::testing
