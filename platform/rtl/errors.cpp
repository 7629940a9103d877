/*
 * Builds the library's exceptions on std::runtime_error; messages are stored as UTF-8 and
 * errorText() decodes them as UTF-8, so accented letters survive.
 */
#include "rtl/errors.h"

namespace qxs::rtl {

EConvertError::EConvertError(const QString &message) : std::runtime_error(message.toStdString()) {}
EDivByZero::EDivByZero(const QString &message) : std::runtime_error(message.toStdString()) {}
EInvalidCast::EInvalidCast(const QString &message) : std::runtime_error(message.toStdString()) {}
EAbstractError::EAbstractError() : std::runtime_error("Abstract Error") {}

QString errorText(const std::exception &error) {
    return QString::fromUtf8(error.what());
}

}  // namespace qxs::rtl
