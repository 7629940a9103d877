#pragma once

#include <QString>
#include <stdexcept>
#include <string>

namespace qxs::rtl {

// Raised by the readers of numbers, dates and times for a text that does not convert.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString &message);
};

// Raised by an integer division by zero.
class EDivByZero : public std::runtime_error {
public:
    explicit EDivByZero(const QString &message);
};

// Raised when a value cannot be taken as the type asked for.
class EInvalidCast : public std::runtime_error {
public:
    explicit EInvalidCast(const QString &message);
};

// Raised by a call of an abstract method that the object's class does not define.
class EAbstractError : public std::runtime_error {
public:
    EAbstractError();
};

// The message of an error as text (what() is UTF-8).
QString errorText(const std::exception &error);

}  // namespace qxs::rtl
