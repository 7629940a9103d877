/*
 * Wraps pugixml for QString callers and adds the XML checks and text conversions around it. Text
 * is turned into UTF-8 on the way into the parser or an XPath query, and back into QString when
 * values are read or a node is printed. Queries go through select, which sets the order and the
 * error type, and textOf turns a match into text. The name and character checks work on whole code
 * points, not UTF-16 units.
 */
#include "xml/xml.h"

#include <QList>
#include <QXmlStreamReader>
#include <sstream>

namespace qxs::xml {

std::string toUtf8(const QString &text) {
    return text.toStdString();
}

QString fromUtf8(const char *text) {
    return QString::fromUtf8(text);
}

// Returns false on a parse error instead of throwing. load_buffer copies its input, so the local
// byte array may go away while doc lives on.
bool load(pugi::xml_document &doc, const QString &text, unsigned options) {
    const QByteArray bytes = text.toUtf8();
    // The encoding is forced because the bytes are UTF-8 whatever the declaration in the text
    // says.
    const pugi::xml_parse_result result =
        doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), options, pugi::encoding_utf8);
    if (!result) {
        // pugixml keeps the part of the tree it read before the error; the reset leaves callers an
        // empty document.
        doc.reset();
        return false;
    }
    return true;
}

bool isWellFormed(const QString &text) {
    // pugixml loads more than XML allows (a loose "&", a "<" inside an attribute value, a repeated
    // attribute), so the check is made by a strict XML 1.0 reader; nothing is fetched for a document type.
    QXmlStreamReader reader(text);
    // With namespace processing on, an undeclared prefix such as in "<ns2:A>" would be an error.
    reader.setNamespaceProcessing(false);
    bool root = false;
    // atEnd also turns true after an error, so broken input ends the loop and hasError tells the
    // two endings apart.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) root = true;
    }
    return root && !reader.hasError();
}

namespace {

// The gaps between the ranges count: 0xD7 and 0xF7 lie among accepted letters and are refused.
bool isNameStartChar(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'_' || c == U':' ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c) {
    return isNameStartChar(c) || c == U'-' || c == U'.' || (c >= U'0' && c <= U'9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The code points of the text; a lone surrogate gives 0xFFFFFFFF, which no check accepts.
std::u32string codePoints(const QString &text) {
    std::u32string points;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The bound check comes first, so a high surrogate at the very end is not paired with a
        // unit past the text. The pair D83D DE00 gives the single point 0x1F600.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            points.push_back(QChar::surrogateToUcs4(c, text[i + 1]));
            // Skips the low half, which would otherwise be taken for a lone surrogate on the next
            // turn.
            ++i;
        } else if (c.isSurrogate()) {
            points.push_back(0xFFFFFFFF);
        } else {
            points.push_back(c.unicode());
        }
    }
    return points;
}

}  // namespace

bool isXmlName(const QString &text) {
    const std::u32string points = codePoints(text);
    // The first character has the stricter rule: "a1" passes and "1a" stops here. The emptiness
    // test must precede front(), which is undefined on an empty string.
    if (points.empty() || !isNameStartChar(points.front())) return false;
    for (const char32_t c : points)
        if (!isNameChar(c)) return false;
    return true;
}

bool isXmlChars(const QString &text) {
    for (const char32_t c : codePoints(text)) {
        // The ranges leave out the other control characters below 0x20, the surrogates, 0xFFFE and
        // 0xFFFF.
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                             (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
        if (!allowed) return false;
    }
    return true;
}

pugi::xpath_node_set select(const pugi::xml_node &context, const QString &xpath) {
    const std::string expression = toUtf8(xpath);
    // The try spans both steps: a syntax error throws on construction, while a valid expression
    // that yields no node set, such as "count(//P)", throws on evaluation.
    try {
        pugi::xpath_query query(expression.c_str());
        pugi::xpath_node_set nodes = query.evaluate_node_set(context);
        // An XPath result may come unsorted; sorting puts it in document order, which callers can
        // then index by position.
        nodes.sort();
        return nodes;
    } catch (const pugi::xpath_exception &e) {
        throw XPathError(std::string("XPath inválido '") + expression + "': " + e.what());
    }
}

pugi::xpath_node selectFirst(const pugi::xml_node &context, const QString &xpath) {
    const pugi::xpath_node_set nodes = select(context, xpath);
    return nodes.empty() ? pugi::xpath_node() : nodes.first();
}

namespace {

// Walks depth first, so text comes out in document order. Comments and processing instructions add
// nothing, being neither text nor parents of it.
void appendText(const pugi::xml_node &node, std::string &out) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
        out += node.value();
        return;
    }
    for (const pugi::xml_node &child : node.children()) appendText(child, out);
}

}  // namespace

QString textOf(const pugi::xpath_node &node) {
    // Attributes go first because node() is empty for an attribute match, which would then look
    // like no match. An empty result of selectFirst can be passed in and gives a null string.
    if (node.attribute()) return fromUtf8(node.attribute().value());
    if (!node.node()) return QString();
    std::string text;
    appendText(node.node(), text);
    return QString::fromStdString(text);
}

QString trimXmlSpace(const QString &text) {
    // Just these four characters count, so a no-break space stays, which QString::trimmed would
    // remove.
    const auto isSpace = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpace(text.at(start))) ++start;
    while (end > start && isSpace(text.at(end - 1))) --end;
    return text.mid(start, end - start);
}

// Handles each source character once, so the "&" of an inserted entity is not escaped again. With
// apostrophes left alone, the result fits element text and double-quoted attribute values, not
// single-quoted ones.
QString escape(const QString &text) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
            case u'&':
                result += QStringLiteral("&amp;");
                break;
            case u'<':
                result += QStringLiteral("&lt;");
                break;
            case u'>':
                result += QStringLiteral("&gt;");
                break;
            case u'"':
                result += QStringLiteral("&quot;");
                break;
            default:
                result += c;
        }
    }
    return result;
}

// Decodes one level in a single pass: "&amp;lt;" becomes "&lt;", because reading resumes after the
// first semicolon.
QString unescape(const QString &text) {
    static const QList<std::pair<QString, QString>> entities{{QStringLiteral("amp"), QStringLiteral("&")},
                                                             {QStringLiteral("lt"), QStringLiteral("<")},
                                                             {QStringLiteral("gt"), QStringLiteral(">")},
                                                             {QStringLiteral("quot"), QStringLiteral("\"")},
                                                             {QStringLiteral("apos"), QStringLiteral("'")}};
    QString result;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype semicolon = text.at(i) == u'&' ? text.indexOf(u';', i + 1) : -1;
        QString decoded;
        // False for an ordinary character, for "&" with no semicolon after it, and for "&;", whose
        // name would be empty.
        if (semicolon > i + 1) {
            const QString name = text.mid(i + 1, semicolon - i - 1);
            for (const auto &[entity, character] : entities) {
                if (name == entity) decoded = character;
            }
            if (decoded.isEmpty() && name.startsWith(u'#')) {
                bool ok = false;
                const uint code = name.startsWith(QStringLiteral("#x")) ? name.mid(2).toUInt(&ok, 16)
                                                                        : name.mid(1).toUInt(&ok, 10);
                // Zero, surrogates and values above 0x10FFFF are left undecoded; a number too
                // large for uint already fails through ok.
                if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                    const char32_t character = code;
                    decoded = QString::fromUcs4(&character, 1);
                }
            }
        }
        // Empty means nothing was decoded. Just one character is copied, so in "& &lt;" the loose
        // "&" stays and the reference after it still gets its own turn.
        if (decoded.isEmpty()) {
            result += text.at(i++);
        } else {
            result += decoded;
            i = semicolon + 1;
        }
    }
    return result;
}

QString print(const pugi::xml_node &node, unsigned flags, const char *indent, unsigned depth) {
    std::ostringstream out;
    // The output encoding has to be UTF-8 because fromStdString reads it as such.
    node.print(out, indent, flags, pugi::encoding_utf8, depth);
    return QString::fromStdString(out.str());
}

}  // namespace qxs::xml
