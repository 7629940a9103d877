#pragma once

#include <QByteArray>
#include <QString>

// The request body as text, and the masking of the automaker's authentication token in every document the
// collector stores.
namespace qxs::collector {

// The body as text: UTF-8 when its XML declaration names UTF-8 or the bytes are valid UTF-8, otherwise code
// page 1252; byte-order marks are dropped, whether decoded (U+FEFF) or read as the three characters
// U+00EF U+00BB U+00BF.
QString decodificaCorpo(const QByteArray &body);

// The text of every AUTHENTICATION_TOKEN element (any namespace prefix) replaced by "***". For the capture
// file (bytes as received) and the stored documents (text).
inline constexpr const char *kTokenMascarado = "***";
QString mascaraToken(const QString &document);
QByteArray mascaraToken(const QByteArray &document);

}  // namespace qxs::collector
