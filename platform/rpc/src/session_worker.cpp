#include "session_worker.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QNetworkInterface>
#include <cerrno>
#include <cstring>

#include "rpc/errors.h"
#include "rpc/protocol.h"
#include "socket_options.h"

namespace qxs::rpc {

namespace {

// Calls taken after a busy wait before the thread goes back to its event loop.
constexpr int kCallsWaitedForPerTurn = 64;

const QString kRefusedPair = QStringLiteral("Usuário ou senha do servidor de aplicação inválidos.");

// Runs a hook whose errors are to be ignored.
template <class F>
void quietly(F &&f) {
    try {
        f();
    } catch (...) {
    }
}

// The peer's address and port as the network library gives them for a connected socket (an IPv4 peer of
// a dual-stack listener as its IPv4-mapped IPv6 address, a link-local one with its interface's name).
void peerOf(int fd, QHostAddress &address, quint16 &port) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) != 0) return;
    if (peer.ss_family == AF_INET) {
        const auto *v4 = reinterpret_cast<const sockaddr_in *>(&peer);
        address.setAddress(ntohl(v4->sin_addr.s_addr));
        port = ntohs(v4->sin_port);
    } else if (peer.ss_family == AF_INET6) {
        const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(&peer);
        Q_IPV6ADDR ip;
        std::memcpy(&ip, &v6->sin6_addr, sizeof ip);
        address.setAddress(ip);
        if (v6->sin6_scope_id != 0)
            address.setScopeId(QNetworkInterface::interfaceNameFromIndex(int(v6->sin6_scope_id)));
        port = ntohs(v6->sin6_port);
    }
}

}  // namespace

SessionWorker::SessionWorker(Server::Impl &server, ChannelId channel)
    : server_(server), channel_(channel), reader_(server.options.maxFrameBeforeAuth) {
    info_.channel = channel;
}

SessionWorker::~SessionWorker() {
    objects_.clear();  // the session's instances go before the socket, on this thread
    releaseUnauthenticatedSlot();
    closeSocket();
}

void SessionWorker::authenticated() {
    if (authTimer_) authTimer_->stop();
    releaseUnauthenticatedSlot();
}

void SessionWorker::releaseUnauthenticatedSlot() {
    if (!countedUnauthenticated_) return;
    countedUnauthenticated_ = false;
    server_.forgetSessionless(channel_);
}

void SessionWorker::dropIfSessionless() {
    if (countedUnauthenticated_) drop();
}

bool SessionWorker::start(qintptr socket) {
    const int fd = int(socket);
    const int flags = ::fcntl(fd, F_GETFL);
    int type = 0;
    socklen_t length = sizeof type;
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0 ||
        ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    connected_ = true;
    detail::setKeepAlive(fd_, server_.options.keepAlive);
    detail::setNoDelay(fd_);
    peerOf(fd_, info_.peerAddress, info_.peerPort);
    if (!server_.registerChannel(channel_, this, info_)) {
        closeSocket();
        finished_ = true;
        return false;
    }
    readable_ = new QSocketNotifier(qintptr(fd_), QSocketNotifier::Read, this);
    QObject::connect(readable_, &QSocketNotifier::activated, this, [this] { readFrames(); });
    writable_ = new QSocketNotifier(qintptr(fd_), QSocketNotifier::Write, this);
    writable_->setEnabled(false);
    QObject::connect(writable_, &QSocketNotifier::activated, this, [this] { writeUnsent(); });
    if (server_.hooks.channelOpened)
        quietly([&] { server_.hooks.channelOpened(channel_, info_.peerAddress); });
    // A connection that stays silent, or trickles, cannot hold its thread for ever before it proves the pair.
    authTimer_ = new QTimer(this);
    authTimer_->setSingleShot(true);
    QObject::connect(authTimer_, &QTimer::timeout, this, [this] {
        if (info_.session == 0) drop();
    });
    authTimer_->start(server_.options.authTimeout);
    idleTimer_ = new QTimer(this);
    idleTimer_->setSingleShot(true);
    QObject::connect(idleTimer_, &QTimer::timeout, this, [this] {
        // The timer runs from the first answer after a pause; answers since then move the pause's start.
        using std::chrono::milliseconds;
        const auto pause = std::chrono::steady_clock::now() - lastAnswer_;
        if (pause < server_.options.idleAfter) {
            idleTimer_->start(std::chrono::duration_cast<milliseconds>(server_.options.idleAfter - pause) +
                              milliseconds(1));
            return;
        }
        if (info_.session != 0 && !closing_ && server_.hooks.idle)
            quietly([&] { server_.hooks.idle(info_.session); });
    });
    try {
        nonce_ = protocol::newNonce();
    } catch (const std::exception &) {
        drop();
        return true;
    }
    send(protocol::hello(nonce_));
    readFrames();  // bytes that came with the connection
    return true;
}

void SessionWorker::drop() {
    closing_ = true;
    releaseUnauthenticatedSlot();
    closeSocket();
    finish();
}

void SessionWorker::closeSocket() {
    connected_ = false;
    closeWhenSent_ = false;
    unsent_.clear();
    unsentFrom_ = 0;
    if (readable_) readable_->setEnabled(false);
    if (writable_) writable_->setEnabled(false);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void SessionWorker::lost() {
    closing_ = true;
    closeSocket();
    finish();
}

void SessionWorker::finish() {
    if (finished_) return;
    finished_ = true;
    closing_ = true;
    releaseUnauthenticatedSlot();
    const DisconnectInfo info = server_.unregisterChannel(channel_);
    if (server_.hooks.disconnected) quietly([&] { server_.hooks.disconnected(info); });
    QThread::currentThread()->quit();
}

void SessionWorker::readFrames() {
    // Frames are handled as each chunk arrives, so that a frame over the limit is refused before more
    // of it is read. A read that did not fill its room took all there was: the socket is read again
    // when the event loop sees more, which spares a read that would only say "nothing yet". After an
    // answer gone out whole, the next call of a busy client may come within a short busy wait; the thread's
    // queued tasks (a kick's, a close's) still run between two calls, and after some calls so taken the
    // thread goes back to its event loop (its timers) all the same.
    QCborMap message;
    bool drained = false;
    bool answered = false;
    int waited = 0;
    while (!closing_) {
        const FrameReader::Status status = reader_.next(message);
        if (status == FrameReader::Status::Frame) {
            try {
                handle(message);
            } catch (const std::exception &) {  // no random bytes, no digest: nothing sound to answer
                return drop();
            }
            answered = true;
        } else if (status != FrameReader::Status::NeedMore) {
            return drop();
        } else if (drained) {
            if (!answered || ++waited > kCallsWaitedForPerTurn || reader_.buffered() != 0 ||
                !unsent_.isEmpty() || fd_ < 0 || !brief_.spin([&] { return detail::readableNow(fd_); }))
                return;
            QCoreApplication::sendPostedEvents();
            drained = false;
            answered = false;
        } else {
            switch (readSome()) {
                case Read::Some:
                    break;
                case Read::AllThereWas:
                    drained = true;
                    break;
                case Read::Nothing:
                    return;
                case Read::Lost:
                    return lost();
            }
        }
    }
}

SessionWorker::Read SessionWorker::readSome() {
    if (fd_ < 0) return Read::Lost;
    Read result = Read::Nothing;
    reader_.appendFrom([&](char *data, qsizetype room) -> qsizetype {
        for (;;) {
            const ssize_t n = ::recv(fd_, data, size_t(room), 0);
            if (n > 0) {
                result = n < room ? Read::AllThereWas : Read::Some;
                return n;
            }
            if (n < 0 && errno == EINTR) continue;
            // Nothing yet; or the peer closed, or the connection failed.
            result = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? Read::Nothing : Read::Lost;
            return 0;
        }
    });
    return result;
}

void SessionWorker::handle(const QCborMap &message) {
    const QString type = protocol::typeOf(message);
    if (type == protocol::tag::connect) return handleConnect(message);
    const auto id = protocol::idOf(message);
    // Before a session exists only a connect is understood; anything else is not the protocol.
    if (info_.session == 0 || !id) return drop();
    handleRequest(type, *id, message);
}

void SessionWorker::handleConnect(const QCborMap &message) {
    const auto request = protocol::connectRequestFrom(message);
    if (!request) return drop();
    // Only the pair's user is admitted, and the proof must cover the name and the properties as they
    // arrived: a field changed on the way is refused like a wrong password.
    if (request->user != server_.options.user) return refuse(kRefusedPair);
    const QByteArray expected =
        protocol::connectProof(nonce_, request->user, request->properties, server_.options.password);
    if (!protocol::proofMatches(expected, request->proof)) return refuse(kRefusedPair);
    authenticated();
    nonce_ = protocol::newNonce();  // a nonce proves one connect only

    SessionInfo info = info_;
    info.session = server_.nextSession++;
    info.user = request->user;
    info.properties = request->properties;
    info.properties.insert(kIdSession, QString::number(info.session));
    info.connectedAt = QDateTime::currentDateTime();
    info.kicked = false;
    if (server_.hooks.sessionConnected) {
        try {
            server_.hooks.sessionConnected(info);
        } catch (const std::exception &e) {
            return refuse(errorText(e));
        } catch (...) {
            return refuse(QStringLiteral("Conexão recusada pelo servidor."));
        }
    }
    objects_.clear();  // a second connect replaces the connection's earlier session
    kicked_ = std::make_shared<std::atomic<bool>>(false);
    info_ = info;
    context_ = CallContext(info.session, channel_, info.properties, kicked_);
    server_.admit(channel_, info, kicked_);
    reader_.setMaxPayload(server_.options.maxFrameAfterAuth);
    notifyRequest(RequestKind::Connect, QString());
    send(protocol::connected(info.session, {{kIdSession, info.properties.value(kIdSession)}}, nonce_));
}

void SessionWorker::handleRequest(const QString &type, qint64 id, const QCborMap &message) {
    const Dispatcher &dispatcher = *server_.dispatcher;
    try {
        if (type == protocol::tag::call) {
            const auto request = protocol::callRequestFrom(message);
            if (!request) return drop();
            notifyRequest(RequestKind::Call, request->wireName);
            const protocol::Reply reply =
                dispatcher.call(objects_, context_, request->wireName, request->params);
            send(protocol::reply(id, reply.params, reply.result));
        } else if (type == protocol::tag::open) {
            const auto request = protocol::openRequestFrom(message);
            if (!request) return drop();
            notifyRequest(RequestKind::Open, request->className + u'.' + request->provider);
            send(protocol::reply(id, {}, dispatcher.open(objects_, context_, *request)));
        } else if (type == protocol::tag::apply) {
            const auto request = protocol::applyRequestFrom(message);
            if (!request) return drop();
            notifyRequest(RequestKind::Apply, request->className + u'.' + request->provider);
            const ApplyResult result = dispatcher.apply(objects_, context_, *request);
            send(protocol::reply(id, {}, protocol::applyResultValue(result)));
        } else if (type == protocol::tag::execute) {
            const auto request = protocol::executeRequestFrom(message);
            if (!request) return drop();
            notifyRequest(RequestKind::Execute, request->className + u'.' + request->provider);
            const qint64 rows = dispatcher.execute(objects_, context_, *request);
            send(protocol::reply(id, {}, protocol::rowsAffectedValue(rows)));
        } else {
            drop();
        }
    } catch (const std::exception &e) {
        if (!closing_) send(protocol::error(id, errorClassName(e), errorText(e)));
    }
    // A pause starts now. The timer is not started again at every answer of a session at work, only
    // when it is not running.
    lastAnswer_ = std::chrono::steady_clock::now();
    if (!closing_ && idleTimer_ && !idleTimer_->isActive()) idleTimer_->start(server_.options.idleAfter);
}

void SessionWorker::refuse(const QString &text) {
    send(protocol::refused(text));
    closing_ = true;
    if (!connected_) return;  // the send found the connection lost
    // What is written goes out, then the socket closes; the disconnect follows.
    connected_ = false;
    if (unsent_.isEmpty()) return lost();
    closeWhenSent_ = true;
    readable_->setEnabled(false);
}

void SessionWorker::send(const QCborMap &message) {
    if (!connected_) return;
    const QByteArray frame = encodeFrame(message);
    if (!unsent_.isEmpty()) {  // behind what is still waiting for room in the kernel
        unsent_.append(frame);
        return;
    }
    unsent_ = frame;
    unsentFrom_ = 0;
    writeUnsent();
}

void SessionWorker::writeUnsent() {
    while (unsentFrom_ < unsent_.size()) {
        const ssize_t n = ::send(fd_, unsent_.constData() + unsentFrom_, size_t(unsent_.size() - unsentFrom_),
                                 MSG_NOSIGNAL);
        if (n > 0) {
            unsentFrom_ += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            writable_->setEnabled(true);  // the rest when the kernel has room
            return;
        } else {
            return lost();
        }
    }
    unsent_.clear();
    unsentFrom_ = 0;
    writable_->setEnabled(false);
    if (closeWhenSent_) lost();
}

void SessionWorker::notifyRequest(RequestKind kind, const QString &name) {
    if (!server_.hooks.request) return;
    const RequestInfo info{info_.session, channel_, kind, name};
    quietly([&] { server_.hooks.request(info); });
}

void SessionThread::run() {
    {
        SessionWorker worker(server_, channel_);
        if (worker.start(socket_)) {
            if (!worker.finished()) exec();
            worker.finish();
        }
    }
    // This thread's own state of the crypto library (its random generators) goes now, before the thread
    // is told finished. Left to the thread's exit, it could be freed while the process that waited for
    // the thread was already exiting and tearing the library down, and then it was never freed.
    OPENSSL_thread_stop();
}

}  // namespace qxs::rpc
