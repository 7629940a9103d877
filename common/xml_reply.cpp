#include "common/xml_reply.h"

#include <QStringList>

#include "common/layout_routines.h"
#include "common/xmlmsg_names.h"
#include "rtl/text.h"
#include "xml/xml.h"

namespace qxs::common {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A request whose elements all stand on one line: blank lines and a declaration line apart, at most one
// line is left (a one-line body, perhaps after a declaration line or before a final line break).
bool writtenOnOneLine(const QString &text) {
    int lines = 0;
    for (const QString &line : linhasDoTexto(text)) {
        const QString trimmed = rtl::trim(line);
        if (!trimmed.isEmpty() && !trimmed.startsWith(QStringLiteral("<?"))) ++lines;
    }
    return lines <= 1;
}

// A request written on one line, laid out with one element per line (as requests normally come), so
// that the line rules of the reply see the same lines.
QString requestLines(const QString &requestText) {
    if (!writtenOnOneLine(requestText)) return requestText;
    pugi::xml_document doc;
    if (!xml::load(doc, requestText, pugi::parse_default | pugi::parse_declaration)) return requestText;
    return xml::print(doc, pugi::format_indent, "  ");
}

// Text cut out of a raw request line stays as it is; a "<" or a loose "&" (one that starts no entity or
// character reference), which only a CDATA section or a comment could bring, is escaped.
QString escapeLooseMarkup(const QString &text) {
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'<') {
            result += QStringLiteral("&lt;");
        } else if (c == u'&') {
            const qsizetype semicolon = text.indexOf(u';', i + 1);
            bool reference = semicolon > i + 1;
            for (qsizetype j = i + 1; reference && j < semicolon; ++j) {
                const QChar r = text.at(j);
                reference = r.isLetterOrNumber() || r == u'#' || r == u'_' || r == u'-' || r == u'.';
            }
            result += reference ? QStringLiteral("&") : QStringLiteral("&amp;");
        } else {
            result += c;
        }
    }
    return result;
}

// The text that begins `skip` characters after the first occurrence of word and ends before the next
// double quote ("NAME" + skip 6 passes over NAME=").
QString cutAfter(const QString &line, const QString &word, int skip) {
    const QString rest = rtl::from(line, rtl::pos(word, line) + skip);
    return rtl::copy(rest, 1, rtl::pos(QStringLiteral("\""), rest) - 1);
}

// The DATA lines of the request by its text lines.
QString dataLinesByText(const QStringList &lines) {
    QString data;
    bool inData = false;
    for (const QString &line : lines) {
        if (line.contains(QStringLiteral("<DATA>"))) {
            data += line + kCrLf;
            inData = true;
        } else if (line.contains(QStringLiteral("</DATA>"))) {
            data += line;
            inData = false;
        } else if (line.contains(xmlmsg::kOrderItem)) {
            inData = false;
        } else if (inData && !line.contains(QStringLiteral("VEHICLE_REF ORIGIN=\"\""))) {
            data += line + kCrLf;
        }
    }
    return data;
}

bool mentionsOrderItem(const pugi::xml_node &element) {
    if (QString::fromUtf8(element.name()).contains(xmlmsg::kOrderItem)) return true;
    for (const pugi::xml_attribute &attribute : element.attributes()) {
        if (QString::fromUtf8(attribute.name()).contains(xmlmsg::kOrderItem) ||
            QString::fromUtf8(attribute.value()).contains(xmlmsg::kOrderItem)) {
            return true;
        }
    }
    return false;
}

pugi::xml_node firstElementMentioningOrderItem(const pugi::xml_node &node) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (mentionsOrderItem(child)) return child;
        if (pugi::xml_node found = firstElementMentioningOrderItem(child)) return found;
    }
    return {};
}

// Drops the first element that mentions ORDER_ITEM and everything after it inside data, and every
// VEHICLE_REF with an empty ORIGIN: the DOM form of the line rules.
void pruneData(pugi::xml_node data) {
    if (pugi::xml_node stop = firstElementMentioningOrderItem(data)) {
        for (pugi::xml_node node = stop; node != data; node = node.parent()) {
            while (node.next_sibling()) node.parent().remove_child(node.next_sibling());
        }
        stop.parent().remove_child(stop);
    }
    // Innermost first, so that no removed element holds another one still to remove.
    pugi::xpath_node_set refs = data.select_nodes(".//VEHICLE_REF[@ORIGIN='']");
    refs.sort(true);
    for (const pugi::xpath_node &ref : refs) ref.node().parent().remove_child(ref.node());
}

// The DATA blocks of a parsed request laid out at the depth of the reply's RESPONSE content.
QString dataLinesByDom(const pugi::xml_document &request) {
    QStringList blocks;
    for (const pugi::xpath_node &found : request.select_nodes("//DATA[not(ancestor::DATA)]")) {
        pugi::xml_document copy;
        pruneData(copy.append_copy(found.node()));
        QString block = xml::print(copy, pugi::format_indent, "  ", 3);
        while (block.endsWith(u'\n')) block.chop(1);
        blocks.append(block.replace(QStringLiteral("\n"), kCrLf));
    }
    return blocks.join(kCrLf);
}

bool isWellFormedFragment(const QString &fragment) {
    return xml::isWellFormed(QStringLiteral("<R>") + fragment + QStringLiteral("</R>"));
}

// The lines copied into RESPONSE. When the line rules leave the block unbalanced (an ORDER_ITEM inside
// an element opened in the block, a skipped VEHICLE_REF that has children), the block is taken from the
// request's DOM by the same rules, so the reply stays well-formed.
QString dataLines(const QString &requestText, const QStringList &lines) {
    const QString byText = dataLinesByText(lines);
    if (isWellFormedFragment(byText)) return byText;
    pugi::xml_document request;
    if (!xml::load(request, requestText)) return byText;
    return dataLinesByDom(request);
}

bool isSkippedParam(const QString &name) {
    return name == xmlmsg::kParamCountryCode || name == xmlmsg::kParamRegion ||
           name == xmlmsg::kParamDealer || name == xmlmsg::kParamBrandId;
}

QString topicRefLines(const QStringList &lines) {
    QString topics;
    for (const QString &line : lines) {
        if (!line.contains(QStringLiteral("NAME")) || !line.contains(QStringLiteral("VALUE"))) continue;
        const QString name = cutAfter(line, QStringLiteral("NAME"), 6);
        const QString value = cutAfter(line, QStringLiteral("VALUE"), 7);
        if (name.isEmpty() || value.isEmpty() || isSkippedParam(name)) continue;
        topics += QStringLiteral("      <TOPIC REF=\"") + escapeLooseMarkup(name) + QStringLiteral("\">") +
                  escapeLooseMarkup(value) + QStringLiteral("</TOPIC>") + kCrLf;
    }
    return topics;
}

}  // namespace

QString RetiraBOM(const QString &text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QChar(0xFEFF)) continue;
        if ((c == QChar(0x00EF) || c == QChar(0x00CF)) && i + 2 < text.size() &&
            text.at(i + 1) == QChar(0x00BB) && text.at(i + 2) == QChar(0x00BF)) {
            i += 2;
            continue;
        }
        result += c;
    }
    return result;
}

QString TrocaUtf8Iso(const QString &text) {
    return rtl::stringReplace(text, QStringLiteral("UTF-8"), QStringLiteral("ISO-8859-1"),
                              rtl::ReplaceAll | rtl::IgnoreCase);
}

QString ConverteStringUnicode(const QString &text) {
    return text;
}

QByteArray encodeIso88591(const QString &text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() <= 0xFF) {
            bytes.append(static_cast<char>(c.unicode()));
            continue;
        }
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text.at(i + 1));
            ++i;
        } else if (c.isSurrogate()) {
            bytes.append('?');  // half of a pair names no character
            continue;
        }
        bytes.append("&#" + QByteArray::number(static_cast<uint>(code)) + ';');
    }
    return bytes;
}

QString LeValorXPath(const QString &xml, const QString &xpath, const QString &attribute, int index) {
    pugi::xml_document doc;
    if (!xml::load(doc, xml)) return QString();
    return LeValorXPath(doc, xpath, attribute, index);
}

QString LeValorXPath(const pugi::xml_document &doc, const QString &xpath, const QString &attribute, int index) {
    const pugi::xpath_node first = xml::selectFirst(doc, xpath);
    if (!first) return QString();
    if (attribute.isEmpty()) return xml::trimXmlSpace(xml::textOf(first));
    const std::string name = xml::toUtf8(attribute);
    if (index <= 0) return xml::fromUtf8(first.node().attribute(name.c_str()).value());
    const pugi::xpath_node_set nodes = xml::select(doc, xpath);
    if (static_cast<size_t>(index) >= nodes.size()) return QString();
    return xml::fromUtf8(nodes[static_cast<size_t>(index)].node().attribute(name.c_str()).value());
}

namespace {

QString mensagemRetorno(const QString &id, const QString &name, const QString &dtd, const QString &topicValue,
                        const QString &topicName, const QString &requestText, const QString &version,
                        const QString &errorText, const QString &errorCode, const QString &level, bool inteira) {
    const QString eId = xml::escape(id);
    const QString eName = xml::escape(name);
    const QString eDtd = xml::escape(dtd);
    const QString eVersion = xml::escape(version);

    QString error = QStringLiteral("    <ERROR IDREFS=\"") + eId + QStringLiteral("\" LEVEL=\"") +
                    xml::escape(level) + QStringLiteral("\">") + kCrLf;
    error += QStringLiteral("      <CODE SRC=\"") + eDtd + QStringLiteral(":chkreq.app\">") +
             xml::escape(errorCode) + QStringLiteral("</CODE>") + kCrLf;
    error += QStringLiteral("      <TEXT LANG=\"pt\">") + xml::escape(errorText) + QStringLiteral("</TEXT>") +
             kCrLf;
    if (!topicName.isEmpty()) {
        error += QStringLiteral("      <TOPIC NAME=\"") + xml::escape(topicName) + QStringLiteral("\">") +
                 xml::escape(topicValue) + QStringLiteral("</TOPIC>") + kCrLf;
    }
    if (!inteira) return error;

    const QString laidOut = requestLines(requestText);
    const QStringList lines = linhasDoTexto(laidOut);
    QString reply = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + kCrLf;
    reply += QStringLiteral("<MESSAGE DTD=\"XMLMSG\" VERSION=\"") + eVersion + QStringLiteral("\">") + kCrLf;
    reply += QStringLiteral("  <RESULT>") + kCrLf;
    reply += QStringLiteral("    <RESPONSE NAME=\"") + eName + QStringLiteral("\" DTD=\"") + eDtd +
             QStringLiteral("\" VERSION=\"") + eVersion + QStringLiteral("\" ID=\"") + eId +
             QStringLiteral("\">") + kCrLf;
    reply += dataLines(laidOut, lines) + kCrLf;
    reply += QStringLiteral("    </RESPONSE>") + kCrLf;
    reply += QStringLiteral("  </RESULT>") + kCrLf;
    reply += QStringLiteral("  <EXCEPTION>") + kCrLf;
    reply += error;
    reply += topicRefLines(lines);
    reply += QStringLiteral("    </ERROR>") + kCrLf;
    reply += QStringLiteral("  </EXCEPTION>") + kCrLf;
    reply += QStringLiteral("</MESSAGE>");
    return reply;
}

}  // namespace

QString MontaMensagemRetorno(const QString &id, const QString &name, const QString &dtd,
                             const QString &topicValue, const QString &topicName, const QString &requestText,
                             const QString &version, const QString &errorText, const QString &errorCode,
                             const QString &level) {
    return mensagemRetorno(id, name, dtd, topicValue, topicName, requestText, version, errorText, errorCode, level,
                           name != xmlmsg::kGetStockInformation);
}

QString MontaMensagemRetornoInteira(const QString &id, const QString &name, const QString &dtd,
                                    const QString &topicValue, const QString &topicName,
                                    const QString &requestText, const QString &version, const QString &errorText,
                                    const QString &errorCode, const QString &level) {
    return mensagemRetorno(id, name, dtd, topicValue, topicName, requestText, version, errorText, errorCode, level,
                           true);
}

}  // namespace qxs::common
