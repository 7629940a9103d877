#pragma once

// Provider messages: a client data set opens a server provider (command text when the provider allows it,
// typed parameters) and gets a data packet, applies a delta with an error limit and gets the errors of
// the changes that failed, or executes a statement and gets the rows affected. Packets and deltas are
// opaque CBOR values here: their layout belongs to the data-set layer.

#include <QCborArray>
#include <QCborValue>
#include <QList>
#include <QString>
#include <optional>

#include "rpc/session.h"
#include "rpc/values.h"

namespace qxs::rpc {

struct ProviderParam {
    QString name;
    ParamType type = ParamType::Text;
    QCborValue value;  // null: a typed null
};

// Typed parameters on the wire: a list of {n: name, t: type name, v: value}. Decoding gives nothing for
// anything else (not a list, an unknown type, a value of another type).
QCborArray encodeProviderParams(const QList<ProviderParam> &params);
std::optional<QList<ProviderParam>> decodeProviderParams(const QCborValue &value);

struct OpenRequest {
    QString className;
    QString provider;
    std::optional<QString> commandText;
    QList<ProviderParam> params;
};

struct ApplyRequest {
    QString className;
    QString provider;
    QCborValue delta;
    qint32 maxErrors = -1;  // -1: no limit
};

struct ApplyError {
    qint64 change = 0;  // index of the change in the delta
    qint32 code = 0;
    QString message;
    friend bool operator==(const ApplyError &, const ApplyError &) = default;
};

struct ApplyResult {
    qint32 errorCount = 0;
    QList<ApplyError> errors;
};

struct ExecuteRequest {
    QString className;
    QString provider;
    std::optional<QString> commandText;
    QList<ProviderParam> params;
};

// The server side of one provider. An operation a provider does not offer fails with an error for the
// caller.
class ProviderEndpoint {
public:
    virtual ~ProviderEndpoint() = default;
    virtual QCborValue open(const OpenRequest &request, const CallContext &context);
    virtual ApplyResult apply(const ApplyRequest &request, const CallContext &context);
    virtual qint64 execute(const ExecuteRequest &request, const CallContext &context);
};

}  // namespace qxs::rpc
