#pragma once

// The client's transport: one TCP connection, one session, synchronous calls. A Client is used by one
// thread at a time.

#include <QCborArray>
#include <QCborValue>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "rpc/catalogue.h"
#include "rpc/frame.h"
#include "rpc/keep_alive.h"
#include "rpc/protocol.h"
#include "rpc/provider.h"
#include "rpc/session.h"

namespace qxs::rpc {

namespace detail {
class TcpStream;
}

struct ClientOptions {
    QString host;
    quint16 port = 0;
    QString user;
    QString password;
    ClientProperties properties;   // the five client_ properties
    int connectTimeoutMs = 15000;  // connect and handshake
    int callTimeoutMs = -1;        // per request; -1: wait for the answer without limit
    qint64 maxFrameSize = kDefaultMaxFrameAfterAuth;
    KeepAlive keepAlive;
};

class Client {
public:
    Client();
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;
    ~Client();

    // Connects and opens a session. Throws TransportError when the server cannot be reached, and Error
    // with the class "EConnectionRefused" and the server's text when it refuses the pair or the session.
    void open(const ClientOptions &options);
    // A new session on the same connection; the server drops the current one.
    void renewSession();
    void close();
    bool isOpen() const;

    SessionId sessionId() const { return session_; }
    // What the server answered to the connect (`id_session`).
    const ClientProperties &sessionProperties() const { return sessionProperties_; }

    // A call by name, unchecked: in and var values at their ordinals, null at out ordinals. Throws Error
    // with the server's class and text when the server method fails or refuses the name.
    protocol::Reply call(const QString &wireName, const QCborArray &params);
    QCborValue openProvider(const OpenRequest &request);
    ApplyResult applyProvider(const ApplyRequest &request);
    qint64 executeProvider(const ExecuteRequest &request);

    // For benchmarks that replay a program's server calls: every request is handed to the recorder before
    // it is sent (none: nothing recorded), and resend() sends a recorded request again under a new id and
    // gives its answer (an error answer raises Error).
    void setRecorder(std::function<void(const QCborMap &request)> recorder) { recorder_ = std::move(recorder); }
    QCborMap resend(QCborMap request);

private:
    void handshake(const QByteArray &nonce);
    QCborMap exchange(const QCborMap &request, qint64 id);
    QCborMap readMessage(int timeoutMs);
    void send(const QCborMap &message, int timeoutMs);
    [[noreturn]] void fail(const QString &text);

    ClientOptions options_;
    std::function<void(const QCborMap &)> recorder_;
    std::unique_ptr<detail::TcpStream> stream_;
    FrameReader reader_{kDefaultMaxFrameAfterAuth};
    QByteArray nextNonce_;
    SessionId session_ = 0;
    ClientProperties sessionProperties_;
    qint64 nextId_ = 1;
};

// One method of the catalogue called through a client, checked against its entry: the name must be
// published, values are set by ordinal with the catalogue's direction and type, and the answer's values
// are checked too. A MethodCall can be executed again; each execution sends the values set. The client and
// the catalogue must outlive it.
class MethodCall {
public:
    // Throws CatalogueError when the catalogue does not publish the name.
    MethodCall(Client &client, const Catalogue &catalogue, const QString &wireName);

    const MethodSpec &spec() const { return spec_; }
    // Sets an in or var value; throws std::invalid_argument for another ordinal or a value of another type.
    MethodCall &set(int ordinal, const QCborValue &value);
    // Sends the call (every in and var value must be set) and keeps the answer. Throws Error as
    // Client::call does, TransportError when the answer does not match the catalogue.
    void execute();
    // A var or out value after execute(), or the result at spec().resultOrdinal().
    const QCborValue &value(int ordinal) const;
    const QCborValue &result() const { return value(spec_.resultOrdinal()); }

private:
    Client &client_;
    const MethodSpec &spec_;
    QList<QCborValue> sent_;
    QList<bool> isSet_;
    QList<QCborValue> received_;  // params then result
    bool executed_ = false;
};

}  // namespace qxs::rpc
