#pragma once

#include <pugixml.hpp>

#include <QString>
#include <stdexcept>
#include <string>

// Thin helpers over pugixml for texts held as QString. Documents are parsed from our UTF-16 text
// converted to UTF-8 with the encoding forced, so an encoding named in the text's declaration is
// ignored (the text is already decoded). pugixml never resolves an external entity and skips a DOCTYPE.
namespace qxs::xml {

// An XPath expression that does not compile.
class XPathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string toUtf8(const QString &text);
QString fromUtf8(const char *text);

// Parses the text into doc; false when the text is not well-formed XML (doc is then empty).
bool load(pugi::xml_document &doc, const QString &text, unsigned options = pugi::parse_default);

// True when the text is a well-formed XML 1.0 document (one root element), checked strictly: unlike what
// load() accepts, a loose "&", an undeclared entity or a repeated attribute make it false.
bool isWellFormed(const QString &text);

// Every node that matches the XPath, in document order; throws XPathError for an invalid expression.
pugi::xpath_node_set select(const pugi::xml_node &context, const QString &xpath);
// The first node in document order that matches, or an empty xpath_node.
pugi::xpath_node selectFirst(const pugi::xml_node &context, const QString &xpath);

// The text of a node: an attribute's value; for any other node the text of every PCDATA and CDATA node
// inside it, joined in document order.
QString textOf(const pugi::xpath_node &node);

// The text without XML white space (blank, tab, CR, LF) at both ends.
QString trimXmlSpace(const QString &text);

// True when the text is an XML 1.0 name (the Name production, fifth edition): what a DOM accepts as an
// element or attribute name.
bool isXmlName(const QString &text);
// True when every character of the text is an XML 1.0 Char (tab, CR, LF, U+0020 to U+D7FF, U+E000 to
// U+FFFD, and U+10000 on as a whole surrogate pair): what a DOM accepts in a value.
bool isXmlChars(const QString &text);

// The text with & < > " written as character entities.
QString escape(const QString &text);
// The five predefined entities and numeric character references decoded; anything else stays.
QString unescape(const QString &text);

// The node printed with pugixml's formatting (flags, indent per level, starting depth), "\n" line ends.
QString print(const pugi::xml_node &node, unsigned flags = pugi::format_default, const char *indent = "  ",
              unsigned depth = 0);

}  // namespace qxs::xml
