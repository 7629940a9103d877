#pragma once

#include <QByteArray>
#include <QString>

namespace qxs::rtl {

inline constexpr int kCodePageWindowsLatin1 = 1252;
inline constexpr int kCodePageDosLatin1 = 850;

// Single-byte code pages 1252 and 850; a character the code page lacks becomes '?'.
// Throws std::invalid_argument for another code page.
QByteArray toCodePage(const QString &text, int codePage);
QString fromCodePage(const QByteArray &bytes, int codePage);
bool isSupportedCodePage(int codePage);

}  // namespace qxs::rtl
