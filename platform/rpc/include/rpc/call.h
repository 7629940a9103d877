#pragma once

#include <QByteArray>
#include <QCborArray>
#include <QCborValue>
#include <QList>
#include <QString>
#include <optional>

#include "rpc/catalogue.h"
#include "rpc/session.h"

namespace qxs::rpc {

// One remote call as the server method sees it: the in and var values by ordinal (already checked
// against the catalogue), and the var, out and result values it sets. A var value that the method does not
// set goes back unchanged; an out value it does not set goes back as null; a method with a result must set
// it.
class Call {
public:
    Call(const MethodSpec &spec, CallContext context, QCborArray params);

    const MethodSpec &spec() const { return spec_; }
    const CallContext &context() const { return context_; }

    // The value of an in or var parameter; throws std::out_of_range for another ordinal.
    const QCborValue &arg(int ordinal) const;
    QString text(int ordinal) const { return arg(ordinal).toString(); }
    bool boolean(int ordinal) const { return arg(ordinal).toBool(); }
    qint32 int32(int ordinal) const { return qint32(arg(ordinal).toInteger()); }
    qint64 int64(int ordinal) const { return arg(ordinal).toInteger(); }
    double real(int ordinal) const { return arg(ordinal).toDouble(); }
    QByteArray bytes(int ordinal) const { return arg(ordinal).toByteArray(); }
    // Date, time and date-time parameters as date-time numbers.
    double dateTime(int ordinal) const;

    // Sets a var or out parameter, or the result at spec().resultOrdinal(). Throws std::invalid_argument
    // for another ordinal or a value that does not match the type (null is allowed for out parameters).
    void set(int ordinal, const QCborValue &value);
    void setResult(const QCborValue &value) { set(spec_.resultOrdinal(), value); }

    // The reply values: parameters at their ordinals (null for in) and the result. Throws Error when the
    // method has a result type and did not set one.
    QCborArray replyParams() const;
    std::optional<QCborValue> replyResult() const;

private:
    const MethodSpec &spec_;
    CallContext context_;
    QList<QCborValue> values_;  // in/var values as received, then var/out as set
    std::optional<QCborValue> result_;
};

}  // namespace qxs::rpc
