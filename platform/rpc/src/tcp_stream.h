#pragma once

#include <QByteArray>
#include <QString>

#include "brief_wait.h"
#include "rpc/keep_alive.h"

namespace qxs::rpc::detail {

// A blocking TCP connection for the client: usable from any thread, one thread at a time. Every failure
// throws TransportError; a timeout of -1 waits without limit.
class TcpStream {
public:
    TcpStream() = default;
    TcpStream(const TcpStream &) = delete;
    TcpStream &operator=(const TcpStream &) = delete;
    ~TcpStream() { close(); }

    void connect(const QString &host, quint16 port, int timeoutMs, const KeepAlive &keepAlive);
    void writeAll(const QByteArray &bytes, int timeoutMs);
    // Waits for bytes and reads what is there, up to `size`; throws when the peer closed or the time ran out.
    // With `waitFirst` (an answer just asked for, which cannot be there yet) it waits before it reads,
    // instead of trying a read that would find nothing; a short busy wait first (BriefWait).
    qsizetype readSome(char *data, qsizetype size, int timeoutMs, bool waitFirst = false);
    void close();
    bool isOpen() const { return fd_ >= 0; }

private:
    // Waits until the socket is ready for `events`; false on timeout.
    bool wait(short events, int timeoutMs);

    int fd_ = -1;
    BriefWait brief_;
};

}  // namespace qxs::rpc::detail
