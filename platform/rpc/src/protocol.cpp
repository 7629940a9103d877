/*
 * Builds the messages of the protocol as CBOR maps and reads received maps back into typed values.
 * A tag under "t" names the kind of message, and calls, provider requests and their answers also
 * carry an id. Most readers return nullopt when a required field is missing or has the wrong type,
 * so callers must test the result before using it. In the handshake, hello brings a nonce, connect
 * carries a proof made with connectProof, and the answer is connected or refused.
 */
#include "rpc/protocol.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace qxs::rpc::protocol {

namespace {

namespace key {
// These strings are the wire format, shared by the builders and the readers. Changing one changes
// both sides of this code at once, but a peer built with the old string no longer finds the field.
const QString t = QStringLiteral("t");
const QString id = QStringLiteral("id");
const QString proto = QStringLiteral("proto");
const QString nonce = QStringLiteral("nonce");
const QString user = QStringLiteral("user");
const QString proof = QStringLiteral("proof");
const QString props = QStringLiteral("props");
const QString session = QStringLiteral("session");
const QString msg = QStringLiteral("msg");
const QString method = QStringLiteral("m");
const QString params = QStringLiteral("p");
const QString result = QStringLiteral("r");
const QString cls = QStringLiteral("cls");
const QString provider = QStringLiteral("prov");
const QString sql = QStringLiteral("sql");
const QString providerParams = QStringLiteral("params");
const QString delta = QStringLiteral("delta");
const QString maxErrors = QStringLiteral("maxErrors");
const QString errorCount = QStringLiteral("errorCount");
const QString errors = QStringLiteral("errors");
const QString change = QStringLiteral("change");
const QString code = QStringLiteral("code");
const QString rowsAffected = QStringLiteral("rowsAffected");
}  // namespace key

QCborMap request(const QString &type, qint64 id) {
    QCborMap m;
    m.insert(key::t, type);
    m.insert(key::id, id);
    return m;
}

void insertTarget(QCborMap &m, const QString &className, const QString &provider) {
    m.insert(key::cls, className);
    m.insert(key::provider, provider);
}

// Class and provider names of a provider message.
bool targetFrom(const QCborMap &m, QString &className, QString &provider) {
    // Both fields are checked before either output is written, so a failure leaves the caller's
    // strings as they were.
    if (!m.value(key::cls).isString() || !m.value(key::provider).isString()) return false;
    className = m.value(key::cls).toString();
    provider = m.value(key::provider).toString();
    return true;
}

// The optional command text: absent is fine, present must be text.
bool commandTextFrom(const QCborMap &m, std::optional<QString> &text) {
    if (!m.contains(key::sql)) return true;
    if (!m.value(key::sql).isString()) return false;
    text = m.value(key::sql).toString();
    return true;
}

// Open and execute carry the same fields: the provider, the optional command text and the parameters.
template <class Request>
QCborMap statementMessage(const QString &type, qint64 id, const Request &r) {
    QCborMap m = request(type, id);
    insertTarget(m, r.className, r.provider);
    // An absent text leaves the key out, while an empty text is still sent, so commandTextFrom can
    // tell the two apart.
    if (r.commandText) m.insert(key::sql, *r.commandText);
    m.insert(key::providerParams, encodeProviderParams(r.params));
    return m;
}

template <class Request>
std::optional<Request> statementRequestFrom(const QCborMap &m) {
    Request r;
    if (!targetFrom(m, r.className, r.provider) || !commandTextFrom(m, r.commandText)) return std::nullopt;
    // A missing parameter field reads as undefined, which is not an array and is rejected. A
    // statement without parameters must therefore send an empty array.
    auto params = decodeProviderParams(m.value(key::providerParams));
    if (!params) return std::nullopt;
    r.params = std::move(*params);
    return r;
}

}  // namespace

QByteArray newNonce() {
    QByteArray nonce(kNonceSize, Qt::Uninitialized);
    // The array starts uninitialized, so anything but success must throw: its bytes would
    // otherwise go out as the nonce.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), int(nonce.size())) != 1)
        throw std::runtime_error("no random bytes for the connection nonce");
    return nonce;
}

// The proof is an HMAC-SHA256 keyed with the password in UTF-8, over the nonce, the user and each
// property's key and value. The password itself never enters the message, and changing a property
// changes the proof.
QByteArray connectProof(const QByteArray &nonce, const QString &user, const ClientProperties &properties,
                        const QString &password) {
    const QByteArray keyBytes = password.toUtf8();
    // The nonce goes in without a length before it; newNonce and helloNonceFrom hold it to
    // kNonceSize.
    QByteArray message = nonce;
    const auto field = [&message](const QString &text) {
        const QByteArray bytes = text.toUtf8();
        const quint32 length = quint32(bytes.size());
        // Each text is preceded by its byte count in four bytes, highest first: "ab" becomes 0, 0,
        // 0, 2, 'a', 'b'. Without the count, "ab" then "c" would give the same bytes as "a" then
        // "bc".
        for (int shift = 24; shift >= 0; shift -= 8) message.append(char((length >> shift) & 0xFF));
        message.append(bytes);
    };
    field(user);
    // The order of the properties goes into the digest, so both ends must walk them in the same
    // order to reach the same proof.
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        field(it.key());
        field(it.value());
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), keyBytes.constData(), int(keyBytes.size()),
              reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()), digest,
              &length))
        throw std::runtime_error("HMAC-SHA256 failed");
    return QByteArray(reinterpret_cast<const char *>(digest), int(length));
}

bool proofMatches(const QByteArray &expected, const QByteArray &given) {
    // CRYPTO_memcmp reads the same number of bytes from both sides, so the sizes must agree first.
    // An empty expected proof matches nothing, not even another empty one.
    if (expected.size() != given.size() || expected.isEmpty()) return false;
    // The comparison takes the same time wherever the first difference lies, so its duration does
    // not tell how much of a proof was right.
    return CRYPTO_memcmp(expected.constData(), given.constData(), size_t(expected.size())) == 0;
}

QString typeOf(const QCborMap &message) {
    const QCborValue t = message.value(key::t);
    // A missing tag or one that is not text gives an empty string, so callers can compare the
    // result with the known tags without a separate check.
    return t.isString() ? t.toString() : QString();
}

std::optional<qint64> idOf(const QCborMap &message) {
    const QCborValue id = message.value(key::id);
    // Zero is a valid id here; only a missing or non-integer one gives nullopt.
    if (!id.isInteger()) return std::nullopt;
    return id.toInteger();
}

void setId(QCborMap &message, qint64 id) {
    // Inserting under an existing key replaces its value, so a message that already has an id is
    // renumbered.
    message.insert(key::id, id);
}

QCborMap hello(const QByteArray &nonce) {
    QCborMap m;
    m.insert(key::t, tag::hello);
    m.insert(key::proto, kVersion);
    m.insert(key::nonce, nonce);
    return m;
}

QCborMap connect(const QString &user, const QByteArray &proof, const ClientProperties &properties) {
    QCborMap m;
    m.insert(key::t, tag::connect);
    m.insert(key::user, user);
    m.insert(key::proof, proof);
    m.insert(key::props, propertiesValue(properties));
    return m;
}

QCborMap connected(SessionId session, const ClientProperties &properties, const QByteArray &nextNonce) {
    QCborMap m;
    m.insert(key::t, tag::connected);
    m.insert(key::session, session);
    m.insert(key::props, propertiesValue(properties));
    // The admission already carries another nonce, and admissionFrom refuses a message without
    // one.
    m.insert(key::nonce, nextNonce);
    return m;
}

QCborMap refused(const QString &text) {
    QCborMap m;
    m.insert(key::t, tag::refused);
    m.insert(key::msg, text);
    return m;
}

QCborMap call(qint64 id, const QString &wireName, const QCborArray &params) {
    QCborMap m = request(tag::call, id);
    m.insert(key::method, wireName);
    m.insert(key::params, params);
    return m;
}

QCborMap reply(qint64 id, const QCborArray &params, const std::optional<QCborValue> &result) {
    QCborMap m = request(tag::ret, id);
    m.insert(key::params, params);
    // No result leaves the key out, whereas a null result is sent as null; replyFrom keeps the two
    // apart by testing for the key.
    if (result) m.insert(key::result, *result);
    return m;
}

QCborMap error(qint64 id, const QString &className, const QString &text) {
    QCborMap m = request(tag::err, id);
    m.insert(key::cls, className);
    m.insert(key::msg, text);
    return m;
}

QCborMap openMessage(qint64 id, const OpenRequest &r) {
    return statementMessage(tag::open, id, r);
}

QCborMap applyMessage(qint64 id, const ApplyRequest &r) {
    QCborMap m = request(tag::apply, id);
    insertTarget(m, r.className, r.provider);
    m.insert(key::delta, r.delta);
    m.insert(key::maxErrors, r.maxErrors);
    return m;
}

QCborMap executeMessage(qint64 id, const ExecuteRequest &r) {
    return statementMessage(tag::execute, id, r);
}

std::optional<OpenRequest> openRequestFrom(const QCborMap &m) {
    return statementRequestFrom<OpenRequest>(m);
}

std::optional<ApplyRequest> applyRequestFrom(const QCborMap &m) {
    ApplyRequest r;
    // The delta may be of any CBOR type, null included, but its key must be present.
    if (!targetFrom(m, r.className, r.provider) || !m.contains(key::delta)) return std::nullopt;
    // The type is checked before the cast to qint32 below, which would otherwise silently cut a
    // larger number.
    if (!valueMatches(ParamType::Int32, m.value(key::maxErrors))) return std::nullopt;
    r.delta = m.value(key::delta);
    r.maxErrors = qint32(m.value(key::maxErrors).toInteger());
    return r;
}

std::optional<ExecuteRequest> executeRequestFrom(const QCborMap &m) {
    return statementRequestFrom<ExecuteRequest>(m);
}

QCborValue applyResultValue(const ApplyResult &result) {
    QCborArray errors;
    for (const ApplyError &e : result.errors) {
        QCborMap item;
        item.insert(key::change, e.change);
        item.insert(key::code, e.code);
        item.insert(key::msg, e.message);
        errors.append(item);
    }
    QCborMap m;
    // The count is sent beside the list and not derived from it. applyResultFrom does not compare
    // them, so code using the result must not assume that they agree.
    m.insert(key::errorCount, result.errorCount);
    m.insert(key::errors, errors);
    return m;
}

std::optional<ApplyResult> applyResultFrom(const QCborValue &value) {
    // toMap gives an empty map for a value of another type, so calling it before the isMap test
    // does no harm.
    const QCborMap m = value.toMap();
    if (!value.isMap() || !valueMatches(ParamType::Int32, m.value(key::errorCount)) ||
        !m.value(key::errors).isArray())
        return std::nullopt;
    ApplyResult result;
    result.errorCount = qint32(m.value(key::errorCount).toInteger());
    for (const QCborValue &entry : m.value(key::errors).toArray()) {
        const QCborMap item = entry.toMap();
        // One bad entry rejects the whole result instead of being skipped, so a caller never gets
        // a shortened error list. The change number may use 64 bits, the code must pass as Int32.
        if (!item.value(key::change).isInteger() || !valueMatches(ParamType::Int32, item.value(key::code)) ||
            !item.value(key::msg).isString())
            return std::nullopt;
        result.errors.append({item.value(key::change).toInteger(), qint32(item.value(key::code).toInteger()),
                              item.value(key::msg).toString()});
    }
    return result;
}

QCborValue rowsAffectedValue(qint64 rows) {
    QCborMap m;
    m.insert(key::rowsAffected, rows);
    return m;
}

std::optional<qint64> rowsAffectedFrom(const QCborValue &value) {
    // A value that is not a map turns into an empty one, whose missing field then fails the
    // integer test.
    const QCborValue rows = value.toMap().value(key::rowsAffected);
    if (!rows.isInteger()) return std::nullopt;
    return rows.toInteger();
}

std::optional<QByteArray> helloNonceFrom(const QCborMap &m) {
    const QCborValue nonce = m.value(key::nonce);
    // This reader checks the tag itself; the others look only at the fields, so their callers must
    // have chosen them by typeOf. The size is fixed because the nonce enters the proof without its
    // length.
    if (typeOf(m) != tag::hello || !nonce.isByteArray() || nonce.toByteArray().size() != kNonceSize)
        return std::nullopt;
    return nonce.toByteArray();
}

std::optional<ConnectRequest> connectRequestFrom(const QCborMap &m) {
    // The proof may have any length here, since proofMatches compares the sizes.
    if (!m.value(key::user).isString() || !m.value(key::proof).isByteArray() || !m.value(key::props).isMap())
        return std::nullopt;
    return ConnectRequest{m.value(key::user).toString(), m.value(key::proof).toByteArray(),
                          propertiesFrom(m.value(key::props))};
}

std::optional<Admission> admissionFrom(const QCborMap &m) {
    const QCborValue nonce = m.value(key::nonce);
    if (!m.value(key::session).isInteger() || !nonce.isByteArray() ||
        nonce.toByteArray().size() != kNonceSize)
        return std::nullopt;
    // The properties are not checked: when they are missing or not a map, the admission simply has
    // none. connectRequestFrom, by contrast, insists on a map.
    return Admission{m.value(key::session).toInteger(), propertiesFrom(m.value(key::props)),
                     nonce.toByteArray()};
}

QString refusalText(const QCborMap &m) {
    // A refusal without text gives an empty string, so it still counts as a refusal.
    return m.value(key::msg).toString();
}

std::optional<CallRequest> callRequestFrom(const QCborMap &m) {
    // A call without parameters still needs an empty array. The elements are not checked here
    // against the types the method expects.
    if (!m.value(key::method).isString() || !m.value(key::params).isArray()) return std::nullopt;
    return CallRequest{m.value(key::method).toString(), m.value(key::params).toArray()};
}

std::optional<Reply> replyFrom(const QCborMap &m) {
    if (!m.value(key::params).isArray()) return std::nullopt;
    Reply r{m.value(key::params).toArray(), std::nullopt};
    if (m.contains(key::result)) r.result = m.value(key::result);
    return r;
}

std::optional<ErrorReply> errorFrom(const QCborMap &m) {
    if (!m.value(key::cls).isString() || !m.value(key::msg).isString()) return std::nullopt;
    return ErrorReply{m.value(key::cls).toString(), m.value(key::msg).toString()};
}

ClientProperties propertiesFrom(const QCborValue &value) {
    ClientProperties properties;
    const QCborMap m = value.toMap();
    for (auto it = m.constBegin(); it != m.constEnd(); ++it)
        if (it.key().isString() && it.value().isString())
            properties.insert(it.key().toString(), it.value().toString());
    return properties;
}

QCborMap propertiesValue(const ClientProperties &properties) {
    QCborMap m;
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) m.insert(it.key(), it.value());
    return m;
}

}  // namespace qxs::rpc::protocol
