/*
 * Holds the parameters and result of one server method call and checks every access against the
 * method's MethodSpec. A handler reads in and var parameters through arg() and dateTime() and
 * writes var, out and result values through set(). Afterwards replyParams() and replyResult()
 * build what goes back to the client.
 */
#include "rpc/call.h"

#include <stdexcept>

#include "rpc/errors.h"

namespace qxs::rpc {

namespace {

std::string where(const MethodSpec &spec, int ordinal) {
    return spec.wireName().toStdString() + " [" + std::to_string(ordinal) + "]";
}

}  // namespace

Call::Call(const MethodSpec &spec, CallContext context, QCborArray params)
    : spec_(spec), context_(std::move(context)) {
    values_.reserve(spec_.params.size());
    // Missing trailing parameters are filled with null, so any ordinal below the declared count
    // can be indexed in values_.
    for (const QCborValue &value : params) values_.append(value);
    while (values_.size() < spec_.params.size()) values_.append(QCborValue(nullptr));
}

const QCborValue &Call::arg(int ordinal) const {
    if (ordinal < 0 || ordinal >= spec_.params.size() || spec_.params[ordinal].direction == Direction::Out)
        throw std::out_of_range("no in or var parameter " + where(spec_, ordinal));
    return values_[ordinal];
}

double Call::dateTime(int ordinal) const {
    const QString text = arg(ordinal).toString();
    std::optional<double> value;
    // The declared type picks the reader, not the shape of the text; types other than Date and
    // Time are read as a full date-time.
    switch (spec_.params[ordinal].type) {
        case ParamType::Date:
            value = dateFromText(text);
            break;
        case ParamType::Time:
            value = timeFromText(text);
            break;
        default:
            value = dateTimeFromText(text);
            break;
    }
    if (!value) throw std::invalid_argument("not a date-time " + where(spec_, ordinal));
    return *value;
}

void Call::set(int ordinal, const QCborValue &value) {
    if (ordinal == spec_.resultOrdinal() && spec_.result) {
        if (!valueMatches(*spec_.result, value))
            throw std::invalid_argument("result of the wrong type " + where(spec_, ordinal));
        result_ = value;
        return;
    }
    if (ordinal < 0 || ordinal >= spec_.params.size() || spec_.params[ordinal].direction == Direction::In)
        throw std::invalid_argument("no var or out parameter " + where(spec_, ordinal));
    const ParamSpec &param = spec_.params[ordinal];
    // An out parameter may be set to null whatever its type; a var one only where valueMatches
    // accepts null.
    const bool nullOut = param.direction == Direction::Out && value.isNull();
    if (!nullOut && !valueMatches(param.type, value))
        throw std::invalid_argument("value of the wrong type " + where(spec_, ordinal));
    values_[ordinal] = value;
}

QCborArray Call::replyParams() const {
    QCborArray out;
    // In parameters go back as null to keep the positions: in, var, out gives [null, var, out].
    for (qsizetype i = 0; i < spec_.params.size(); ++i)
        out.append(spec_.params[i].direction == Direction::In ? QCborValue(nullptr) : values_.at(i));
    return out;
}

std::optional<QCborValue> Call::replyResult() const {
    if (!spec_.result) return std::nullopt;
    if (!result_)
        throw Error(QStringLiteral("EServerMethodError"),
                    QStringLiteral("O método %1 não devolveu resultado.").arg(spec_.wireName()));
    return result_;
}

}  // namespace qxs::rpc
