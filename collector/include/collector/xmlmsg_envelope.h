#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The automaker's XMLMSG envelope: one document is one MESSAGE (DTD "XMLMSG") with a HEADER and the bodies
// COMMAND (requests), RESULT (responses), NOTIFICATION and EXCEPTION (errors); requests and responses carry
// their payload in DATA. Names carry no namespace and are case-sensitive; every value is text. A reader
// takes the first of a single child and passes over members it does not know.
//
// The workshop-order payload inside DATA (ORDER, ORDER_ITEM and below) follows in the same table.
namespace qxs::collector::xmlmsg {

inline const QString kDtdXmlMsg = QStringLiteral("XMLMSG");
// MESSAGE and RESPONSE VERSION of the collector's replies.
inline const QString kVersaoResposta = QStringLiteral("1.4.0.0");
// MESSAGE VERSION of the alive probe.
inline const QString kVersaoSonda = QStringLiteral("1.0");

// The alive probe that the listener and the configuration program post to the collector.
inline const QString kSondaAliveTest = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.0\">\r\n"
    "  <COMMAND>\r\n"
    "    <REQUEST NAME=\"AliveTest\" DTD=\"\" VERSION=\"\" ID=\"1\">\r\n"
    "    </REQUEST>\r\n"
    "  </COMMAND>\r\n"
    "</MESSAGE>");

enum class Node { Attribute, Element };
enum class Occurs { None, Single, Repeated };  // None for attributes
// Text: the element's own content; NoContent: written empty, its data in attributes; Elements: children only.
enum class Content { Text, NoContent, Elements };

struct Member {
    QString name;
    Node node;
    Occurs occurs;
    Content content = Content::Text;  // of an element member
    QStringList attributes;           // of an element member with its own attributes
};

// The members of an element type in format order: its attributes, then its children in the order they
// follow one another. COMMAND, RESULT, EXCEPTION and SERVICE consist of their items (REQUEST, RESPONSE,
// ERROR, METHOD).
struct ElementType {
    QString name;
    QStringList parents;
    QList<Member> members;
    QString items = {};  // the list type's item element; empty for other types
};

// Every element type of the envelope and of the workshop-order payload.
const QList<ElementType> &envelope();
// The element type of a tag under a parent ("SERVICE" under "HEADER" or "DATA"); null when unknown.
const ElementType *elementType(const QString &tag, const QString &parent);

}  // namespace qxs::collector::xmlmsg
