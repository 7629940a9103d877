/*
 * Talks to the server over one blocking socket, below the level of a client. The constructor
 * connects, send() writes bytes as given, and readFrame() cuts whole frames out of buffer_, which
 * keeps what arrived beyond the frame it returns. authenticate() builds on both and takes the next
 * frame for the hello, so it must run before anything else reads. waitClosed() drops what it reads
 * and ignores buffer_, so it belongs at the end. fd_ is -1 when connecting failed and after
 * vanish().
 */
#include "raw_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QtEndian>
#include <cerrno>

#include "rpc/frame.h"
#include "rpc/protocol.h"

using namespace qxs::rpc;

RawConnection::RawConnection(quint16 port, const char *from) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // The port in `local` stays 0, so the kernel picks a free source port and only the address is
    // fixed.
    if (::inet_pton(AF_INET, from, &local.sin_addr) != 1 ||
        ::bind(fd_, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

RawConnection::~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
}

bool RawConnection::send(const QByteArray &bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        // The kernel may take fewer bytes than offered, hence the loop. With MSG_NOSIGNAL a closed
        // peer gives an error here instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(fd_, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

std::optional<QCborMap> RawConnection::readFrame(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // The buffer is tried before the socket: one recv() can bring several frames, and waiting
        // for new bytes would then time out with a whole frame at hand.
        if (buffer_.size() >= kFrameHeaderSize) {
            const qint64 length = qFromBigEndian<quint32>(buffer_.constData());
            if (buffer_.size() >= kFrameHeaderSize + length) {
                QCborMap message;
                const bool ok =
                    decodePayload(QByteArrayView(buffer_).sliced(kFrameHeaderSize, length), message);
                // The frame is taken out even when decoding failed, so the next call starts at the
                // following frame.
                buffer_.remove(0, kFrameHeaderSize + length);
                if (!ok) return std::nullopt;
                return message;
            }
        }
        pollfd p{fd_, POLLIN, 0};
        // Past the deadline the remaining time is 0: poll() then only asks whether bytes are
        // already there.
        if (::poll(&p, 1, int(deadline.remainingTime())) <= 0) return std::nullopt;
        char chunk[65536];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return std::nullopt;
        buffer_.append(chunk, n);
    }
}

bool RawConnection::waitClosed(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        const int rc = ::poll(&p, 1, int(deadline.remainingTime()));
        if (rc <= 0) return false;
        char chunk[65536];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        // A reset counts as closed too: TCP sends one when a socket is closed with received bytes
        // still unread.
        if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
        if (n < 0) return false;
    }
}

bool RawConnection::authenticate(const QString &user, const QString &password) {
    return authenticate(user, {}, user, {}, password);
}

bool RawConnection::authenticate(const QString &sentUser, const qxs::rpc::ClientProperties &sentProperties,
                                 const QString &provenUser,
                                 const qxs::rpc::ClientProperties &provenProperties,
                                 const QString &password) {
    const auto hello = readFrame();
    if (!hello) return false;
    const auto nonce = protocol::helloNonceFrom(*hello);
    if (!nonce) return false;
    // The nonce comes from this connection's own hello, so the proof has to be made anew for each
    // connection.
    const QByteArray proof = protocol::connectProof(*nonce, provenUser, provenProperties, password);
    send(encodeFrame(protocol::connect(sentUser, proof, sentProperties)));
    const auto answer = readFrame();
    return answer && protocol::typeOf(*answer) == protocol::tag::connected;
}

bool RawConnection::vanish() {
    const int on = 1;
    // A socket closed in repair mode sends nothing to its peer.
    if (setsockopt(fd_, IPPROTO_TCP, TCP_REPAIR, &on, sizeof on) != 0) return false;
    ::close(fd_);
    // Keeps the destructor from closing a descriptor number that may by then belong to another
    // socket.
    fd_ = -1;
    return true;
}
