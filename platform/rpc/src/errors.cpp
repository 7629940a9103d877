/*
 * Gives the class name and the text of an exception as separate strings. An Error supplies its own
 * pair; for other exceptions the name comes from the runtime type and the text from what().
 */
#include "rpc/errors.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace qxs::rpc {

Error::Error(const QString &className, const QString &text)
    : std::runtime_error(text.toStdString()), className_(className), text_(text) {}

TransportError::TransportError(const QString &text) : Error(QStringLiteral("ETransportError"), text) {}

QString errorClassName(const std::exception &error) {
    if (const auto *own = dynamic_cast<const Error *>(&error)) return own->className();
    const char *mangled = typeid(error).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                      std::free);
    // Without a demangled name the mangled one is used. Qualifiers are cut after the last "::", so
    // std::runtime_error becomes runtime_error.
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
    const qsizetype colon = name.lastIndexOf(QLatin1String("::"));
    return colon >= 0 ? name.mid(colon + 2) : name;
}

QString errorText(const std::exception &error) {
    if (const auto *own = dynamic_cast<const Error *>(&error)) return own->text();
    return QString::fromUtf8(error.what());
}

}  // namespace qxs::rpc
