/*
 * Gives the client blocking calls with time limits over a non-blocking socket: each operation
 * tries the system call first or waits for readiness, and goes to poll when the kernel has nothing
 * to give or no room. The open descriptor in fd_ is the one state the methods share, with -1 for
 * closed, and connect has to succeed before bytes can be written or read. A failed write or read
 * throws but leaves the socket open, so closing it is up to the caller.
 */
#include "tcp_stream.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "rpc/errors.h"
#include "socket_options.h"

namespace qxs::rpc::detail {

namespace {

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

}  // namespace

// The time limit holds for each address in turn, not for the whole call, and the name lookup is
// outside it.
void TcpStream::connect(const QString &host, quint16 port, int timeoutMs, const KeepAlive &keepAlive) {
    close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const QByteArray service = QByteArray::number(port);
    const int rc = getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &found);
    if (rc != 0)
        throw TransportError(QStringLiteral("Servidor %1 não encontrado: %2")
                                 .arg(host, QString::fromLocal8Bit(gai_strerror(rc))));
    QString lastError;
    for (addrinfo *a = found; a && fd_ < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            lastError = systemError(errno);
            continue;
        }
        // Set before the outcome is known because wait polls fd_; a failed attempt puts it back to
        // -1 through close, which lets the loop go on.
        fd_ = fd;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0 || errno == EINPROGRESS) {
            int error = 0;
            socklen_t length = sizeof error;
            // A socket becomes writable when the attempt ends either way, so SO_ERROR has to tell
            // success from failure.
            if (!wait(POLLOUT, timeoutMs)) {
                error = ETIMEDOUT;
            } else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
                error = errno;
            }
            if (error == 0) break;
            lastError = systemError(error);
        } else {
            lastError = systemError(errno);
        }
        close();
    }
    freeaddrinfo(found);
    // The text names the failure of the last address tried; earlier ones are overwritten.
    if (fd_ < 0)
        throw TransportError(
            QStringLiteral("Não foi possível conectar a %1:%2: %3").arg(host).arg(port).arg(lastError));
    setKeepAlive(fd_, keepAlive);
    setNoDelay(fd_);
}

// An error or hang-up on the socket also counts as ready: the caller's next send, recv or
// getsockopt reports it.
bool TcpStream::wait(short events, int timeoutMs) {
    pollfd p{fd_, events, 0};
    for (;;) {
        const int rc = ::poll(&p, 1, timeoutMs);
        if (rc > 0) return true;
        if (rc == 0) return false;
        if (errno != EINTR)
            throw TransportError(QStringLiteral("Falha na conexão: %1").arg(systemError(errno)));
    }
}

// The limit applies to each wait for room, so a slow peer that keeps taking bytes can stretch the
// call beyond it. A throw may come after part of the bytes went out.
void TcpStream::writeAll(const QByteArray &bytes, int timeoutMs) {
    if (fd_ < 0) throw TransportError(QStringLiteral("Conexão fechada."));
    qsizetype done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error here instead of a
        // SIGPIPE that would end the process.
        const ssize_t n = ::send(fd_, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!wait(POLLOUT, timeoutMs))
                throw TransportError(QStringLiteral("Tempo esgotado ao enviar ao servidor."));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            throw TransportError(
                QStringLiteral("Conexão com o servidor perdida: %1").arg(systemError(errno)));
        }
    }
}

// Returns between 1 and `size` bytes, so a caller that needs a whole frame must call again. `size`
// must be above zero, as a recv of zero bytes would look like a closed connection.
qsizetype TcpStream::readSome(char *data, qsizetype size, int timeoutMs, bool waitFirst) {
    if (fd_ < 0) throw TransportError(QStringLiteral("Conexão fechada."));
    if (waitFirst && !brief_.spin([&] { return readableNow(fd_); }) && !wait(POLLIN, timeoutMs))
        throw TransportError(QStringLiteral("Tempo esgotado esperando o servidor."));
    for (;;) {
        const ssize_t n = ::recv(fd_, data, size_t(size), 0);
        if (n > 0) return n;
        if (n == 0) throw TransportError(QStringLiteral("O servidor fechou a conexão."));
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            throw TransportError(
                QStringLiteral("Conexão com o servidor perdida: %1").arg(systemError(errno)));
        if (!wait(POLLIN, timeoutMs))
            throw TransportError(QStringLiteral("Tempo esgotado esperando o servidor."));
    }
}

void TcpStream::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace qxs::rpc::detail
