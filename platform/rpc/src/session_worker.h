#pragma once

#include <QCborMap>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>

#include "brief_wait.h"
#include "rpc/dispatcher.h"
#include "rpc/frame.h"
#include "server_impl.h"

namespace qxs::rpc {

// One connection on its own thread: the handshake, then the session's requests in arrival order.
class SessionWorker : public QObject {
public:
    SessionWorker(Server::Impl &server, ChannelId channel);
    ~SessionWorker() override;

    // Takes over the socket descriptor, sends the hello; false when the descriptor is unusable.
    bool start(qintptr socket);
    // Closes the connection at once; the disconnect follows.
    void drop();
    // Closes it when it still has no session (a newer connection of its address took its place).
    void dropIfSessionless();
    // Forgets the connection, runs the disconnected hook and ends the thread's loop. Runs once.
    void finish();
    bool finished() const { return finished_; }

private:
    // What one read from the socket gave.
    enum class Read { Some, AllThereWas, Nothing, Lost };

    void readFrames();
    Read readSome();
    void writeUnsent();
    // The socket closes at once; what was not sent is lost. The notifiers stay (disabled) until the
    // worker goes, as one of them may be the caller.
    void closeSocket();
    // The peer closed the connection or the socket failed: it closes, and the disconnect follows.
    void lost();
    void handle(const QCborMap &message);
    void handleConnect(const QCborMap &message);
    void handleRequest(const QString &type, qint64 id, const QCborMap &message);
    void refuse(const QString &text);
    void send(const QCborMap &message);
    void notifyRequest(RequestKind kind, const QString &name);
    // The connection proved the pair: it no longer counts against the cap, and its time limit ends.
    void authenticated();
    // The connection no longer counts against the cap of those without a session (it proved the pair, or
    // it is closing: its slot is free before the peer sees the close). Runs once.
    void releaseUnauthenticatedSlot();

    Server::Impl &server_;
    ChannelId channel_;
    // The connection's socket, read and written by the worker itself: a frame that arrives is read
    // straight into the frame reader and answered on the same turn of the event loop.
    int fd_ = -1;
    bool connected_ = false;      // answers may be sent
    bool closeWhenSent_ = false;  // a refusal is on its way: the socket closes once it is out
    QByteArray unsent_;           // what the kernel did not take yet, from unsentFrom_ on
    qsizetype unsentFrom_ = 0;
    QSocketNotifier *readable_ = nullptr;
    QSocketNotifier *writable_ = nullptr;  // enabled while something is unsent
    detail::BriefWait brief_;              // for the next call after an answer
    FrameReader reader_;
    QByteArray nonce_;
    SessionInfo info_;  // info_.session is 0 until admitted
    std::shared_ptr<std::atomic<bool>> kicked_;
    CallContext context_;
    SessionObjects objects_;
    bool closing_ = false;
    bool finished_ = false;
    bool countedUnauthenticated_ = true;  // the listener counted it before its thread started
    QTimer *authTimer_ = nullptr;
    QTimer *idleTimer_ = nullptr;  // from the last answer to the idle hook
    std::chrono::steady_clock::time_point lastAnswer_;
};

// The thread of one connection; the worker lives and dies on it.
class SessionThread : public QThread {
public:
    SessionThread(Server::Impl &server, qintptr socket, ChannelId channel)
        : server_(server), socket_(socket), channel_(channel) {}

protected:
    void run() override;

private:
    Server::Impl &server_;
    qintptr socket_;
    ChannelId channel_;
};

}  // namespace qxs::rpc
