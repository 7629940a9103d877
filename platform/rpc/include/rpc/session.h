#pragma once

#include <QDateTime>
#include <QHostAddress>
#include <QMap>
#include <QString>
#include <atomic>
#include <memory>

namespace qxs::rpc {

// A session's number; its decimal text is `id_session`. Numbers start at 1 and are never reused while
// the server runs.
using SessionId = qint64;
// A TCP connection's number (the session's channel). Numbers start at 1.
using ChannelId = qint64;

// The texts a client sends when it connects, and `id_session` that the server answers.
using ClientProperties = QMap<QString, QString>;

inline const QString kClientCurrentUser = QStringLiteral("client_currentuser");
inline const QString kClientComputer = QStringLiteral("client_computer");
inline const QString kClientIp = QStringLiteral("client_ip");
inline const QString kClientConnectTime = QStringLiteral("client_horaconexao");
inline const QString kClientBuildDate = QStringLiteral("client_datacompila");
inline const QString kIdSession = QStringLiteral("id_session");

// A session as the server lists it.
struct SessionInfo {
    SessionId session = 0;
    ChannelId channel = 0;
    QString user;  // the authenticated user name of the pair
    ClientProperties properties;
    QHostAddress peerAddress;
    quint16 peerPort = 0;
    QDateTime connectedAt;
    bool kicked = false;

    // A missing property gives empty text.
    QString property(const QString &name) const { return properties.value(name); }
};

// What a server method knows about the session that calls it.
class CallContext {
public:
    CallContext() = default;
    CallContext(SessionId session, ChannelId channel, ClientProperties properties,
                std::shared_ptr<const std::atomic<bool>> kicked = {})
        : session_(session),
          channel_(channel),
          properties_(std::move(properties)),
          kicked_(std::move(kicked)) {}

    SessionId session() const { return session_; }
    ChannelId channel() const { return channel_; }
    const ClientProperties &properties() const { return properties_; }
    QString property(const QString &name) const { return properties_.value(name); }
    // True once an operator kicked the session; its calls are still dispatched.
    bool kicked() const { return kicked_ && kicked_->load(); }

private:
    SessionId session_ = 0;
    ChannelId channel_ = 0;
    ClientProperties properties_;
    std::shared_ptr<const std::atomic<bool>> kicked_;
};

}  // namespace qxs::rpc
