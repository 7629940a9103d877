#pragma once

#include <QTcpServer>
#include <QThread>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "rpc/server.h"

namespace qxs::rpc {

class SessionWorker;

// Accepts connections and hands each socket descriptor to a thread of its own.
class Listener : public QTcpServer {
public:
    explicit Listener(Server::Impl &impl) : impl_(impl) {}

protected:
    void incomingConnection(qintptr socket) override;

private:
    Server::Impl &impl_;
};

struct Server::Impl {
    std::shared_ptr<const Dispatcher> dispatcher;
    ServerOptions options;
    ServerHooks hooks;
    Listener listener{*this};
    std::vector<QThread *> threads;  // touched only on the owning thread

    struct Channel {
        SessionWorker *worker = nullptr;
        SessionInfo info;  // info.session is 0 until a session is admitted
        std::shared_ptr<std::atomic<bool>> kicked;
    };
    mutable std::mutex mutex;
    std::map<ChannelId, Channel> channels;  // guarded by mutex
    bool closing = false;                   // guarded by mutex
    std::atomic<ChannelId> nextChannel{1};
    std::atomic<SessionId> nextSession{1};
    std::atomic<int> unauthenticated{0};  // connections whose thread runs and that have no session yet
    bool capLogged = false;               // touched only on the owning thread

    void accept(qintptr socket);
    void reapFinishedThreads();

    // Called by the session threads.
    // False once the server is closing: the connection is to be dropped.
    bool registerChannel(ChannelId channel, SessionWorker *worker, const SessionInfo &info);
    void admit(ChannelId channel, const SessionInfo &info, std::shared_ptr<std::atomic<bool>> kicked);
    DisconnectInfo unregisterChannel(ChannelId channel);
};

}  // namespace qxs::rpc
