#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Reading an answer's bytes as text in the encoding the answer names.
namespace qxs::http {

// The charset parameter of a content type ("text/xml; charset=\"ISO-8859-1\"" gives "ISO-8859-1"); empty
// when it has none.
QByteArray charsetOf(const QByteArray &contentType);

// The encoding that the XML declaration opening the bytes names (a UTF-8 byte-order mark before it is
// skipped); empty when there is no declaration or it names none.
QByteArray declaredEncoding(const QByteArray &bytes);

// The bytes read in the encoding (any name the C library's converters know, in any case); a UTF-8
// byte-order mark opening UTF-8 bytes is dropped. Nothing when the encoding is empty or unknown, or when the
// bytes are not valid in it: a wrong byte never becomes a replacement character.
std::optional<QString> decodeText(const QByteArray &bytes, const QByteArray &encoding);

}  // namespace qxs::http
