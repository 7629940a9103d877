#pragma once

#include <QChar>
#include <QString>

// The program's side of the utility library libFerrix01.so: wrappers over its exports, bound when the program
// loads (a program linked with qxs_ferrix_client does not start when the library or one of the exports it
// uses is missing). A program imports only the exports of the wrappers it calls.
namespace qxs::common {

// DLL_IsNumber and DLL_NumStr (the collector).
bool isNumber(const QString &texto);
int numStr(const QString &texto, QChar caractere);

// DLL_Cript and DLL_DeCript (the configuration program).
QString cript(const QString &texto);
QString deCript(const QString &texto);

// Raises the error that the library's last call on this thread left in its error slot, as the exception the
// routine raised inside the library: rtl::EConvertError, rtl::EDivByZero, rtl::EInvalidCast,
// std::invalid_argument, std::bad_alloc, or std::runtime_error for any other. Nothing when the slot is clear.
void levantaErroDaBiblioteca();

}  // namespace qxs::common
