#pragma once

#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QThread>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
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
    // The connections counted in `unauthenticated` with their peer address (null when unknown), those of
    // each address oldest first, and the channels closed for their address's newer ones before their
    // thread registered them (guarded by mutex). A connection leaves the count when it leaves these.
    QHash<QHostAddress, std::deque<ChannelId>> sessionlessByPeer;
    std::map<ChannelId, QHostAddress> peerOfSessionless;
    std::set<ChannelId> evictedBeforeRegistration;
    // When each address held at its cap was last logged (touched only on the owning thread).
    QHash<QHostAddress, std::chrono::steady_clock::time_point> peerCapLoggedAt;

    void accept(qintptr socket);
    // When the address already holds maxUnauthenticatedPerPeer connections without a session, closes its
    // oldest ones to leave room for one more; true when it did.
    bool makeRoomFor(const QHostAddress &peer);
    void logPeerCap(const QHostAddress &peer);
    void reapFinishedThreads();

    // Called by the session threads.
    // False once the server is closing, or the connection was closed for its address's newer ones: the
    // connection is to be dropped.
    bool registerChannel(ChannelId channel, SessionWorker *worker, const SessionInfo &info);
    // The connection has a session now, or is closing: it no longer counts (unless it was closed for its
    // address's newer ones, which uncounted it then).
    void forgetSessionless(ChannelId channel);
    void admit(ChannelId channel, const SessionInfo &info, std::shared_ptr<std::atomic<bool>> kicked);
    DisconnectInfo unregisterChannel(ChannelId channel);
};

}  // namespace qxs::rpc
