#pragma once

#include <QByteArray>
#include <QCborMap>
#include <optional>

#include "rpc/session.h"

// A plain blocking socket to the server, for tests that must send what no Client would send.
class RawConnection {
public:
    // Connects to 127.0.0.1 from `from` (another loopback address, 127.0.0.2…, stands for another peer).
    explicit RawConnection(quint16 port, const char *from = "127.0.0.1");
    ~RawConnection();
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    int fd() const { return fd_; }
    bool send(const QByteArray &bytes);
    // The next frame's map, or nullopt when the connection closed, the time ran out or the frame is bad.
    std::optional<QCborMap> readFrame(int timeoutMs = 5000);
    // True when the server closed the connection within the time (bytes still arriving are read and dropped).
    bool waitClosed(int timeoutMs = 5000);
    // Reads the hello and answers it with the pair; true when a session was admitted.
    bool authenticate(const QString &user, const QString &password);
    // Reads the hello and sends a connect of `sentUser` and `sentProperties` with the proof made for
    // `provenUser` and `provenProperties`; true when a session was admitted.
    bool authenticate(const QString &sentUser, const qxs::rpc::ClientProperties &sentProperties,
                      const QString &provenUser, const qxs::rpc::ClientProperties &provenProperties,
                      const QString &password);
    // Forgets the socket without telling the peer (no FIN, no RST). Needs CAP_NET_ADMIN; false without it.
    bool vanish();

private:
    int fd_ = -1;
    QByteArray buffer_;
};
