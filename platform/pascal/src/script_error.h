#pragma once

#include <QString>
#include <stdexcept>

namespace qxs::pascal::detail {

// An error raised inside a script (by `raise` or by the interpreter); scripts catch it with try/except.
class ScriptError : public std::runtime_error {
public:
    ScriptError(const QString &className, const QString &message)
        : std::runtime_error(message.toStdString()), className_(className), message_(message) {}
    const QString &className() const { return className_; }
    const QString &message() const { return message_; }

private:
    QString className_;
    QString message_;
};

// A limit of the call was passed; scripts cannot catch it.
class LimitExceeded : public std::runtime_error {
public:
    explicit LimitExceeded(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const { return message_; }

private:
    QString message_;
};

[[noreturn]] inline void raiseScriptError(const QString &className, const QString &message) {
    throw ScriptError(className, message);
}

[[noreturn]] inline void raiseCastError(const QString &from, const QString &to) {
    throw ScriptError(
        QStringLiteral("EVariantTypeCastError"),
        QStringLiteral("Não é possível converter um valor do tipo (%1) para o tipo (%2)").arg(from, to));
}

}  // namespace qxs::pascal::detail
