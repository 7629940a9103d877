#pragma once

#include <pugixml.hpp>

#include <QByteArray>
#include <QString>

// Routines that the collector applies to the automaker's XMLMSG requests and to its own replies, and the
// XPath reader that the message engine and the configuration program also use.
namespace qxs::common {

// Removes every byte-order mark: the UTF-8 mark read as Latin-1 text (U+00EF U+00BB U+00BF, the first in
// either case) and a decoded U+FEFF.
QString RetiraBOM(const QString &text);

// Replaces every "UTF-8", in any letter case, by "ISO-8859-1".
QString TrocaUtf8Iso(const QString &text);

// The text unchanged (the reply passes through a UTF-16 stream).
QString ConverteStringUnicode(const QString &text);

// Bytes of a reply that declares "ISO-8859-1": Latin-1, every character outside Latin-1 written as a
// numeric character reference ("&#8364;").
QByteArray encodeIso88591(const QString &text);

// One value read out of an XML text by XPath:
// - attribute empty: the text of the first match (every text inside it joined, XML white space trimmed
//   at both ends, as the platform's DOM reads it);
// - attribute given, index <= 0: that attribute of the first match;
// - attribute given, index >= 1: that attribute of the match at that 0-based position.
// Empty when the text is not XML, nothing matches or the attribute is missing. An XPath that does not
// compile throws qxs::xml::XPathError.
QString LeValorXPath(const QString &xml, const QString &xpath, const QString &attribute, int index);
// The same out of a document parsed once (xml::load) for several look-ups.
QString LeValorXPath(const pugi::xml_document &document, const QString &xpath, const QString &attribute,
                     int index);

// The XMLMSG error reply for a request (16 lines, two blanks per level, CR LF between lines). The data
// lines of the request's DATA block are copied as they stand (up to the first line mentioning ORDER_ITEM
// and the line that closes the block); one TOPIC REF per request line holding NAME and VALUE, except
// COUNTRY_CODE, REGION, DEALER and BRAND_ID. For NAME "GetStockInformation" only the open ERROR fragment
// (ERROR, CODE, TEXT and the optional TOPIC lines, each followed by CR LF). Values decoded from the
// request and the caller's texts are XML-escaped; a request written on one line is first laid out on
// several lines.
QString MontaMensagemRetorno(const QString &id, const QString &name, const QString &dtd,
                             const QString &topicValue, const QString &topicName, const QString &requestText,
                             const QString &version, const QString &errorText, const QString &errorCode,
                             const QString &level);

// The same as a whole message for every method, GetStockInformation too (the collector's error answers).
QString MontaMensagemRetornoInteira(const QString &id, const QString &name, const QString &dtd,
                                    const QString &topicValue, const QString &topicName,
                                    const QString &requestText, const QString &version, const QString &errorText,
                                    const QString &errorCode, const QString &level);

}  // namespace qxs::common
