#include "session_worker.h"

#include <openssl/crypto.h>
#include <sys/socket.h>
#include <unistd.h>

#include "rpc/errors.h"
#include "rpc/protocol.h"
#include "socket_options.h"

namespace qxs::rpc {

namespace {

constexpr qint64 kSocketReadBuffer = 4 * 1024 * 1024;

const QString kRefusedPair = QStringLiteral("Usuário ou senha do servidor de aplicação inválidos.");

// Runs a hook whose errors are to be ignored.
template <class F>
void quietly(F &&f) {
    try {
        f();
    } catch (...) {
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
    socket_ = new QTcpSocket(this);
    if (!socket_->setSocketDescriptor(socket)) {
        ::close(int(socket));
        return false;
    }
    detail::setKeepAlive(int(socket), server_.options.keepAlive);
    detail::setNoDelay(int(socket));
    socket_->setReadBufferSize(kSocketReadBuffer);  // the kernel holds back the rest
    info_.peerAddress = socket_->peerAddress();
    info_.peerPort = socket_->peerPort();
    if (!server_.registerChannel(channel_, this, info_)) {
        socket_->abort();
        finished_ = true;
        return false;
    }
    QObject::connect(socket_, &QTcpSocket::readyRead, this, [this] { readFrames(); });
    QObject::connect(socket_, &QTcpSocket::disconnected, this, [this] { finish(); });
    QObject::connect(socket_, &QTcpSocket::errorOccurred, this, [this] {
        socket_->abort();
        finish();
    });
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
    if (socket_) socket_->abort();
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
    // of it is read.
    QCborMap message;
    while (!closing_) {
        const FrameReader::Status status = reader_.next(message);
        if (status == FrameReader::Status::Frame) {
            try {
                handle(message);
            } catch (const std::exception &) {  // no random bytes, no digest: nothing sound to answer
                return drop();
            }
        } else if (status != FrameReader::Status::NeedMore) {
            return drop();
        } else if (socket_->bytesAvailable() > 0) {
            reader_.appendFrom(
                [&](char *data, qsizetype room) { return qsizetype(socket_->read(data, room)); });
        } else {
            return;
        }
    }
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
    socket_->disconnectFromHost();  // sends what is written, then closes; the disconnect follows
}

void SessionWorker::send(const QCborMap &message) {
    if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState) return;
    const QByteArray frame = encodeFrame(message);
    // With nothing queued in the socket object, the frame goes to the kernel at once: this spares the
    // event loop a write notifier switched on and off at every answer. What the kernel does not take now
    // (a full send buffer), or an error, is left to the socket object, which sends the rest or reports it.
    qsizetype sent = 0;
    if (socket_->bytesToWrite() == 0) {
        const ssize_t n =
            ::send(int(socket_->socketDescriptor()), frame.constData(), size_t(frame.size()), MSG_NOSIGNAL);
        if (n > 0) sent = n;
    }
    if (sent == frame.size()) return;
    socket_->write(frame.constData() + sent, frame.size() - sent);
    socket_->flush();  // to the kernel now, not at the next turn of the event loop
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
