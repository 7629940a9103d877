#pragma once

#include <QString>
#include <stdexcept>

namespace qxs::rpc {

// An error with the class name and the text that the client sees. A server method throws it to choose
// the class ("EDatabaseError", ...); the client raises it when the server answers a call with an error.
class Error : public std::runtime_error {
public:
    Error(const QString &className, const QString &text);
    const QString &className() const { return className_; }
    const QString &text() const { return text_; }

private:
    QString className_;
    QString text_;
};

// The connection failed, was lost, timed out or carried something that is not the protocol. The client is
// closed when it raises this.
class TransportError : public Error {
public:
    explicit TransportError(const QString &text);
};

// The class name under which an exception travels: the class of an Error, otherwise the exception's own
// type name without its namespaces ("EConvertError" for qxs::rtl::EConvertError).
QString errorClassName(const std::exception &error);
// The text of an exception (the text of an Error, otherwise what() read as UTF-8).
QString errorText(const std::exception &error);

}  // namespace qxs::rpc
