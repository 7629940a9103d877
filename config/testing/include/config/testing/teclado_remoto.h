#pragma once

// Keys pressed on a program that runs on Qt's VNC platform (QT_QPA_PLATFORM=vnc:size=800x600:port=N), as an
// operator would: a client of the remote-screen protocol (version 3.3, no security) that only sends keys.

#include <QProcess>
#include <QTcpSocket>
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

}  // namespace qxs::config::testing
