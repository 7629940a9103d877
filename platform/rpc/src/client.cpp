/*
 * Runs the client end of a connection: it connects, proves the user's identity, and then exchanges
 * one request and one answer at a time. Each request passes through exchange(), which sends it,
 * reads the next message and checks that the answer carries the same id. Transport and protocol
 * failures inside Client close the connection before TransportError is thrown, while an error
 * reported by the server arrives as Error and leaves it open. MethodCall sits on top and checks
 * parameters and replies against the catalogue.
 */
#include "rpc/client.h"

#include <QDeadlineTimer>
#include <stdexcept>

#include "rpc/errors.h"
#include "tcp_stream.h"

namespace qxs::rpc {

namespace {

// Gives -1 for no limit and never another negative number: a deadline that has passed gives 0, so
// it cannot be taken for an endless wait.
int remaining(const QDeadlineTimer &deadline) {
    return deadline.isForever() ? -1 : int(std::max<qint64>(0, deadline.remainingTime()));
}

QDeadlineTimer deadlineAfter(int timeoutMs) {
    return timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
}

}  // namespace

Client::Client() = default;

Client::~Client() = default;

void Client::open(const ClientOptions &options) {
    close();
    options_ = options;
    // close() above rebuilt the reader with the previous options' frame limit, so it is built
    // again with the new one.
    reader_ = FrameReader(options_.maxFrameSize);
    stream_ = std::make_unique<detail::TcpStream>();
    try {
        stream_->connect(options_.host, options_.port, options_.connectTimeoutMs, options_.keepAlive);
    } catch (...) {
        close();
        throw;
    }
    // The server speaks first: its greeting brings the nonce that the proof is computed from, so
    // nothing can be sent before it is read.
    const auto nonce = protocol::helloNonceFrom(readMessage(options_.connectTimeoutMs));
    if (!nonce) fail(QStringLiteral("O servidor não respondeu com o protocolo esperado."));
    handshake(*nonce);
}

// Repeats the handshake on the same connection, with the nonce the last admission brought. The
// server's greeting is not awaited again, and each successful renewal stores the nonce for the
// next one.
void Client::renewSession() {
    if (!isOpen()) throw TransportError(QStringLiteral("Conexão fechada."));
    handshake(nextNonce_);
}

void Client::handshake(const QByteArray &nonce) {
    // The proof is computed from the nonce, user, properties and password; the message itself is
    // built from the user, the proof and the properties, without the password. The properties must
    // be the same in both calls, since the proof depends on them.
    const QByteArray proof =
        protocol::connectProof(nonce, options_.user, options_.properties, options_.password);
    send(protocol::connect(options_.user, proof, options_.properties), options_.connectTimeoutMs);
    const QCborMap answer = readMessage(options_.connectTimeoutMs);
    const QString type = protocol::typeOf(answer);
    if (type == protocol::tag::refused) {
        // A refusal also ends the connection, so a refused renewal loses the session that was
        // open. It is thrown as Error, not TransportError, so that callers can tell it from a
        // broken link.
        close();
        throw Error(QStringLiteral("EConnectionRefused"), protocol::refusalText(answer));
    }
    const auto admission = protocol::admissionFrom(answer);
    if (type != protocol::tag::connected || !admission)
        fail(QStringLiteral("O servidor não respondeu com o protocolo esperado."));
    // The session fields change only after the answer has been fully checked.
    session_ = admission->session;
    sessionProperties_ = admission->properties;
    nextNonce_ = admission->nextNonce;
}

void Client::close() {
    stream_.reset();
    // A new reader drops any bytes left from the old connection, which would otherwise be taken as
    // the start of the next one's first frame.
    reader_ = FrameReader(options_.maxFrameSize);
    session_ = 0;
    sessionProperties_.clear();
    nextNonce_.clear();
}

bool Client::isOpen() const {
    return stream_ && stream_->isOpen();
}

// Never returns. Callers rely on this: they use an optional right after testing it, and switch
// cases end with this call without a break.
void Client::fail(const QString &text) {
    close();
    throw TransportError(text);
}

void Client::send(const QCborMap &message, int timeoutMs) {
    if (!isOpen()) throw TransportError(QStringLiteral("Conexão fechada."));
    try {
        stream_->writeAll(encodeFrame(message), timeoutMs);
    } catch (const TransportError &) {
        // A failed write may have sent part of a frame, after which the server could not find the
        // start of the next one, so the connection is given up.
        close();
        throw;
    }
}

QCborMap Client::readMessage(int timeoutMs) {
    if (!isOpen()) throw TransportError(QStringLiteral("Conexão fechada."));
    // One deadline covers the whole message, however many reads it takes. With 5000 ms allowed and
    // 3000 ms spent on the first read, the next gets about 2000 ms.
    const QDeadlineTimer deadline = deadlineAfter(timeoutMs);
    QCborMap message;
    for (;;) {
        // The reader is asked before the socket, because an earlier read may already have brought
        // a whole frame.
        switch (reader_.next(message)) {
            case FrameReader::Status::Frame:
                return message;
            case FrameReader::Status::Oversized:
                fail(QStringLiteral("Resposta do servidor maior que o limite."));
            case FrameReader::Status::Malformed:
                fail(QStringLiteral("Resposta do servidor inválida."));
            case FrameReader::Status::NeedMore:
                break;
        }
        // Nothing buffered: the message was just asked for and has yet to come.
        const bool waitFirst = reader_.buffered() == 0;
        try {
            reader_.appendFrom([&](char *data, qsizetype room) {
                return stream_->readSome(data, room, remaining(deadline), waitFirst);
            });
        } catch (const TransportError &) {
            // After a timeout the late answer could still arrive and be taken for the next
            // request's, so the connection is closed here too.
            close();
            throw;
        }
    }
}

QCborMap Client::exchange(const QCborMap &request, qint64 id) {
    // The recorder sees the request with its id already set, before sending, so it also gets
    // requests that then fail.
    if (recorder_) recorder_(request);
    send(request, options_.callTimeoutMs);
    const QCborMap answer = readMessage(options_.callTimeoutMs);
    const QString type = protocol::typeOf(answer);
    // The id is checked before the type, so an error answer must also belong to this request.
    if (protocol::idOf(answer) != id) fail(QStringLiteral("Resposta do servidor fora de ordem."));
    if (type == protocol::tag::err) {
        const auto error = protocol::errorFrom(answer);
        if (!error) fail(QStringLiteral("Resposta do servidor inválida."));
        // The answer was read in full, so the connection stays in step and can carry the next
        // call.
        throw Error(error->className, error->text);
    }
    if (type != protocol::tag::ret) fail(QStringLiteral("Resposta do servidor inválida."));
    return answer;
}

// Takes a request by value and gives the copy a fresh id; its old id would not follow this
// client's own numbering.
QCborMap Client::resend(QCborMap request) {
    const qint64 id = nextId_++;
    protocol::setId(request, id);
    return exchange(request, id);
}

protocol::Reply Client::call(const QString &wireName, const QCborArray &params) {
    const qint64 id = nextId_++;
    const auto reply = protocol::replyFrom(exchange(protocol::call(id, wireName, params), id));
    if (!reply) fail(QStringLiteral("Resposta do servidor inválida."));
    return *reply;
}

QCborValue Client::openProvider(const OpenRequest &request) {
    const qint64 id = nextId_++;
    const auto reply = protocol::replyFrom(exchange(protocol::openMessage(id, request), id));
    // Provider operations must bring a result, whereas call() accepts a reply without one and
    // leaves that check to MethodCall.
    if (!reply || !reply->result) fail(QStringLiteral("Resposta do servidor inválida."));
    return *reply->result;
}

ApplyResult Client::applyProvider(const ApplyRequest &request) {
    const qint64 id = nextId_++;
    const auto reply = protocol::replyFrom(exchange(protocol::applyMessage(id, request), id));
    const auto result = reply && reply->result ? protocol::applyResultFrom(*reply->result) : std::nullopt;
    if (!result) fail(QStringLiteral("Resposta do servidor inválida."));
    return *result;
}

qint64 Client::executeProvider(const ExecuteRequest &request) {
    const qint64 id = nextId_++;
    const auto reply = protocol::replyFrom(exchange(protocol::executeMessage(id, request), id));
    const auto rows = reply && reply->result ? protocol::rowsAffectedFrom(*reply->result) : std::nullopt;
    if (!rows) fail(QStringLiteral("Resposta do servidor inválida."));
    return *rows;
}

// Throws CatalogueError when the method is unknown or not published, so no MethodCall exists for
// one.
MethodCall::MethodCall(Client &client, const Catalogue &catalogue, const QString &wireName)
    : client_(client), spec_(catalogue.published(wireName)) {
    for (qsizetype i = 0; i < spec_.params.size(); ++i) {
        sent_.append(QCborValue(nullptr));
        isSet_.append(false);
    }
}

MethodCall &MethodCall::set(int ordinal, const QCborValue &value) {
    if (ordinal < 0 || ordinal >= spec_.params.size() || spec_.params[ordinal].direction == Direction::Out)
        throw std::invalid_argument("no in or var parameter " + std::to_string(ordinal) + " in " +
                                    spec_.wireName().toStdString());
    // Null passes only for Variant, Object and DataSet parameters; for the others it is refused
    // here, before anything is sent.
    if (!valueMatches(spec_.params[ordinal].type, value))
        throw std::invalid_argument("value of the wrong type for parameter " + std::to_string(ordinal) +
                                    " in " + spec_.wireName().toStdString());
    sent_[ordinal] = value;
    isSet_[ordinal] = true;
    return *this;
}

void MethodCall::execute() {
    QCborArray params;
    for (qsizetype i = 0; i < spec_.params.size(); ++i) {
        const bool out = spec_.params[i].direction == Direction::Out;
        // A parameter counts as set through isSet_, not by its value, because null can be a proper
        // value for a Variant.
        if (!out && !isSet_[i])
            throw std::invalid_argument("parameter " + std::to_string(i) + " of " +
                                        spec_.wireName().toStdString() + " not set");
        params.append(out ? QCborValue(nullptr) : sent_[i]);
    }
    // Cleared before the call, so that after a failure value() throws instead of giving the
    // previous call's values. A parameter found unset above leaves the earlier values readable.
    executed_ = false;
    const protocol::Reply reply = client_.call(spec_.wireName(), params);
    const auto mismatch = [&] {
        return TransportError(
            QStringLiteral("Resposta de %1 não confere com o catálogo.").arg(spec_.wireName()));
    };
    // The counts are compared first, so the loop below can index the reply by the catalogue's
    // ordinals and the result can be dereferenced.
    if (reply.params.size() != spec_.params.size() || reply.result.has_value() != spec_.result.has_value())
        throw mismatch();
    QList<QCborValue> values;
    for (qsizetype i = 0; i < spec_.params.size(); ++i) {
        const ParamSpec &param = spec_.params[i];
        const QCborValue v = reply.params.at(i);
        // A var value must come back with its declared type, while an out value may also be null;
        // this mirrors what Call::set accepts on the server.
        if (param.direction == Direction::Var && !valueMatches(param.type, v)) throw mismatch();
        if (param.direction == Direction::Out && !v.isNull() && !valueMatches(param.type, v))
            throw mismatch();
        values.append(v);
    }
    if (spec_.result) {
        if (!valueMatches(*spec_.result, *reply.result)) throw mismatch();
        // The result follows the parameters: with two parameters it is received_[2], the place
        // value() reads through resultOrdinal().
        values.append(*reply.result);
    }
    // Stored only once the whole reply has passed, so a mismatch never leaves half of it behind.
    received_ = std::move(values);
    executed_ = true;
}

const QCborValue &MethodCall::value(int ordinal) const {
    if (!executed_) throw std::logic_error("MethodCall::value before execute");
    const bool isResult = spec_.result && ordinal == spec_.resultOrdinal();
    if (!isResult &&
        (ordinal < 0 || ordinal >= spec_.params.size() || spec_.params[ordinal].direction == Direction::In))
        throw std::out_of_range("no var, out or result value " + std::to_string(ordinal) + " in " +
                                spec_.wireName().toStdString());
    return received_[ordinal];
}

}  // namespace qxs::rpc
