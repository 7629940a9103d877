#pragma once

// The messages of the protocol. Every frame holds one map whose "t" names the message:
//   server on accept       {t:"hello", proto:1, nonce:bytes}
//   client                 {t:"connect", user, proof, props:{...}}, the proof an HMAC-SHA256 keyed by the
//                          password of the nonce, the user name and every property as sent (each name and
//                          value preceded by its length), so that a changed field is refused
//   server                 {t:"connected", session, props:{id_session}, nonce:bytes} or {t:"refused", msg}
//                          (the new nonce serves a later connect on the same connection)
//   client                 {t:"call", id, m:"Class.Method", p:[in and var values by ordinal, null for out]}
//                          {t:"popen", id, cls, prov, sql?, params:[{n, t, v}]}
//                          {t:"papply", id, cls, prov, delta, maxErrors}
//                          {t:"pexec", id, cls, prov, sql?, params}
//   server                 {t:"ret", id, p:[var and out values at their ordinals, null elsewhere], r?}
//                          (provider open: r is the packet; apply: r:{errorCount, errors:[{change, code,
//                          msg}]}; execute: r:{rowsAffected})
//                          {t:"err", id, cls, msg}
// The password itself never crosses the wire.

#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
#include <QString>
#include <optional>

#include "rpc/provider.h"
#include "rpc/session.h"

namespace qxs::rpc::protocol {

inline constexpr int kVersion = 1;
inline constexpr qsizetype kNonceSize = 32;

namespace tag {
inline const QString hello = QStringLiteral("hello");
inline const QString connect = QStringLiteral("connect");
inline const QString connected = QStringLiteral("connected");
inline const QString refused = QStringLiteral("refused");
inline const QString call = QStringLiteral("call");
inline const QString open = QStringLiteral("popen");
inline const QString apply = QStringLiteral("papply");
inline const QString execute = QStringLiteral("pexec");
inline const QString ret = QStringLiteral("ret");
inline const QString err = QStringLiteral("err");
}  // namespace tag

QByteArray newNonce();
QByteArray connectProof(const QByteArray &nonce, const QString &user, const ClientProperties &properties,
                        const QString &password);
// Compares in constant time.
bool proofMatches(const QByteArray &expected, const QByteArray &given);

// The message's "t", empty when absent or not text.
QString typeOf(const QCborMap &message);
// The "id" of a request or reply; nullopt when absent or not an integer.
std::optional<qint64> idOf(const QCborMap &message);
// Gives the message another id.
void setId(QCborMap &message, qint64 id);

QCborMap hello(const QByteArray &nonce);
QCborMap connect(const QString &user, const QByteArray &proof, const ClientProperties &properties);
QCborMap connected(SessionId session, const ClientProperties &properties, const QByteArray &nextNonce);
QCborMap refused(const QString &text);
QCborMap call(qint64 id, const QString &wireName, const QCborArray &params);
QCborMap reply(qint64 id, const QCborArray &params, const std::optional<QCborValue> &result);
QCborMap error(qint64 id, const QString &className, const QString &text);

QCborMap openMessage(qint64 id, const OpenRequest &request);
QCborMap applyMessage(qint64 id, const ApplyRequest &request);
QCborMap executeMessage(qint64 id, const ExecuteRequest &request);
// nullopt when a field is missing or of the wrong kind.
std::optional<OpenRequest> openRequestFrom(const QCborMap &message);
std::optional<ApplyRequest> applyRequestFrom(const QCborMap &message);
std::optional<ExecuteRequest> executeRequestFrom(const QCborMap &message);

QCborValue applyResultValue(const ApplyResult &result);
std::optional<ApplyResult> applyResultFrom(const QCborValue &value);
QCborValue rowsAffectedValue(qint64 rows);
std::optional<qint64> rowsAffectedFrom(const QCborValue &value);

// Readers of the other messages; nullopt when a field is missing or of the wrong kind.
std::optional<QByteArray> helloNonceFrom(const QCborMap &message);
struct ConnectRequest {
    QString user;
    QByteArray proof;
    ClientProperties properties;
};
std::optional<ConnectRequest> connectRequestFrom(const QCborMap &message);
struct Admission {
    SessionId session = 0;
    ClientProperties properties;
    QByteArray nextNonce;
};
std::optional<Admission> admissionFrom(const QCborMap &message);
QString refusalText(const QCborMap &message);
struct CallRequest {
    QString wireName;
    QCborArray params;
};
std::optional<CallRequest> callRequestFrom(const QCborMap &message);
struct Reply {
    QCborArray params;
    std::optional<QCborValue> result;
};
std::optional<Reply> replyFrom(const QCborMap &message);
struct ErrorReply {
    QString className;
    QString text;
};
std::optional<ErrorReply> errorFrom(const QCborMap &message);

// Map fields: text fields of a properties map (other values are dropped).
ClientProperties propertiesFrom(const QCborValue &value);
QCborMap propertiesValue(const ClientProperties &properties);

}  // namespace qxs::rpc::protocol
