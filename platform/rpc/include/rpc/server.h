#pragma once

// The server's transport. The listener runs on the thread that owns the Server (the program's main
// thread); each accepted connection gets a thread of its own that owns the socket, the session and the
// session's server-class instances, and runs the session's requests one at a time, in arrival order.

#include <QHostAddress>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "rpc/dispatcher.h"
#include "rpc/frame.h"
#include "rpc/keep_alive.h"
#include "rpc/session.h"

namespace qxs::rpc {

struct ServerOptions {
    // The pair a client must prove to get a session.
    QString user;
    QString password;
    qint64 maxFrameBeforeAuth = kDefaultMaxFrameBeforeAuth;
    qint64 maxFrameAfterAuth = kDefaultMaxFrameAfterAuth;
    KeepAlive keepAlive;
    // A connection that has not proved the pair within this time is closed.
    std::chrono::milliseconds authTimeout{30000};
    // Connections not yet authenticated at one time; past it a new connection is closed at once (and a
    // line goes to the log hook), while authenticated sessions are served as before.
    int maxUnauthenticated = 256;
    // Connections not yet authenticated from one peer address at one time: a new one past it closes that
    // address's oldest such connection, so that one peer cannot hold the whole of maxUnauthenticated.
    int maxUnauthenticatedPerPeer = 16;
    // How often the log hook hears again of one address held at maxUnauthenticatedPerPeer.
    std::chrono::milliseconds peerCapLogEvery{60000};
    // A session that has sent nothing for this long since its last answer is idle (ServerHooks::idle).
    std::chrono::milliseconds idleAfter{1000};
};

enum class RequestKind { Connect, Call, Open, Apply, Execute };

struct RequestInfo {
    SessionId session = 0;
    ChannelId channel = 0;
    RequestKind kind = RequestKind::Call;
    QString name;  // "Class.Method", "Class.provider", or empty for a connect
};

struct DisconnectInfo {
    ChannelId channel = 0;
    SessionId session = 0;  // 0 when the connection never had a session
    bool kicked = false;
};

// What the program that runs the server (its session registry, users table, heartbeat) hears of the
// transport. Every hook is optional. Errors thrown by a hook are ignored unless said otherwise.
struct ServerHooks {
    // A connection was accepted (on its own thread, before anything is read from it).
    std::function<void(ChannelId, const QHostAddress &peer)> channelOpened;
    // A client proved the pair and asks for a session (on the connection's thread). Register it here; an
    // exception refuses the session with its text and closes the connection. A second connect on the same
    // connection gets a new session; the older one's instances are freed once this hook accepts.
    std::function<void(const SessionInfo &)> sessionConnected;
    // The connection ended (on its thread), before the session's server-class instances are freed.
    std::function<void(const DisconnectInfo &)> disconnected;
    // An operator kicked the session: runs synchronously on the thread that called kick(), so that the
    // registrations are gone when kick() returns. Its exceptions reach the caller of kick().
    std::function<void(const SessionInfo &)> kicked;
    // Every request of an admitted session, and each admitted connect, before it runs.
    std::function<void(const RequestInfo &)> request;
    // An admitted session has sent nothing for ServerOptions::idleAfter since its last answer (on the
    // session's thread, once per pause).
    std::function<void(SessionId)> idle;
    // A line for the program's log (on the listener's thread): new connections are being closed because
    // too many are not authenticated yet (once each time the cap is reached), or an address's oldest
    // connections without a session are being closed for its newer ones (at most once per
    // ServerOptions::peerCapLogEvery for each address).
    std::function<void(const QString &)> log;
};

class Server {
public:
    Server(std::shared_ptr<const Dispatcher> dispatcher, ServerOptions options, ServerHooks hooks = {});
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;
    ~Server();  // close()

    // Starts listening (port 0: any free port). Throws CatalogueError when the dispatcher lacks a handler.
    bool listen(const QHostAddress &address, quint16 port);
    quint16 port() const;
    QString errorString() const;
    // Stops listening, closes every connection (each ends with its disconnected hook) and waits for their
    // threads, handling the calling thread's events meanwhile. Call it on the thread that owns the Server.
    void close();

    // These may be called from any thread.
    QList<SessionInfo> sessions() const;  // admitted sessions, in the order of their connections
    std::optional<SessionInfo> session(SessionId session) const;
    int connectionCount() const;
    // Marks the session kicked and runs the kicked hook; the connection and the session stay open and
    // their requests are still dispatched. False when no such session is connected.
    bool kick(SessionId session);
    // Runs a task on the session's thread, in order with its requests. False when no such session.
    bool post(SessionId session, std::function<void()> task);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace qxs::rpc
