#pragma once

#include <QString>

// Filled values inside layout and command lines. While a line of the service layout language is processed,
// the characters of its own syntax inside a value that was filled in (a request value, a row value, a user
// function's result) are held as private-use stand-ins, so that a value never ends a line, adds a field or
// an attribute item, starts a function call or adds an argument:
//   "\" ";" "|" "[" "]" "&" "<"   held as   U+E000 … U+E006
// They are put back only in the arguments handed to a user function and in the XML that MontaXmlLayout
// writes, where they are escaped.
namespace qxs::common {

// The value with its syntax characters held as stand-ins.
QString GuardaValorLayout(const QString &value);
// The stand-ins put back.
QString RestauraValorLayout(const QString &text);

// A text for an XML element's content ("<" "&lt;", ">" "&gt;", a "&" that begins no entity or character
// reference "&amp;"), or for an attribute value (the same and '"' "&quot;"). A text that is already
// escaped comes out unchanged.
QString EscapaTextoXml(const QString &text);
QString EscapaAtributoXml(const QString &text);

}  // namespace qxs::common
