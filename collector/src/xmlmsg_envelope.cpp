#include "collector/xmlmsg_envelope.h"

namespace qxs::collector::xmlmsg {

namespace {

Member attr(const char *name) {
    return {QString::fromLatin1(name), Node::Attribute, Occurs::None, Content::Text, {}};
}

Member text(const char *name, Occurs occurs, QStringList attributes) {
    return {QString::fromLatin1(name), Node::Element, occurs, Content::Text, std::move(attributes)};
}

// A single text element whose only attribute is e-dtype.
Member typed(const char *name) {
    return text(name, Occurs::Single, {QStringLiteral("e-dtype")});
}

Member empty(const char *name, QStringList attributes) {
    return {QString::fromLatin1(name), Node::Element, Occurs::Single, Content::NoContent,
            std::move(attributes)};
}

Member elements(const char *name, Occurs occurs) {
    return {QString::fromLatin1(name), Node::Element, occurs, Content::Elements, {}};
}

QList<ElementType> buildEnvelope() {
    const QStringList app = {"NAME", "VERSION", "IP", "HOST"};
    return {
        {"MESSAGE",
         {},
         {attr("DTD"), attr("VERSION"), elements("HEADER", Occurs::Single),
          elements("COMMAND", Occurs::Single), elements("RESULT", Occurs::Single),
          elements("NOTIFICATION", Occurs::Single), elements("EXCEPTION", Occurs::Single)}},
        {"HEADER",
         {"MESSAGE"},
         {typed("ID"),
          typed("AUTHENTICATION_TOKEN"),
          text("USER", Occurs::Single,
               {"COUNTRY_CODE", "REGION", "DEALER", "BRAND_ID", "FIRSTNAME", "LASTNAME", "PHONE", "MAIL",
                "e-dtype"}),
          text("LANG_CODE", Occurs::Single, {"CODING", "e-dtype"}),
          text("COUNTRY_CODE", Occurs::Single, {"CODING", "e-dtype"}),
          empty("SOURCE_APP", app),
          empty("DEST_APP", app),
          elements("FROM", Occurs::Single),
          elements("TO", Occurs::Single),
          typed("CPA_ID"),
          typed("CONVERSATION_ID"),
          elements("SERVICE", Occurs::Single),
          typed("ACTION"),
          typed("MESSAGE_ID"),
          typed("TIMESTAMP"),
          typed("REF_TO_MESSAGE_ID"),
          typed("TIME_TO_LIVE"),
          typed("ACK_REQUESTED"),
          typed("SYNC_REPLY"),
          typed("DUPLICATE_ELIMINATION"),
          elements("ACKNOWLEDGEMENT", Occurs::Single)}},
        {"FROM", {"HEADER", "ACKNOWLEDGEMENT"}, {text("PARTY_ID", Occurs::Single, {"TYPE", "e-dtype"})}},
        {"TO", {"HEADER"}, {text("PARTY_ID", Occurs::Single, {"TYPE", "e-dtype"})}},
        {"ACKNOWLEDGEMENT",
         {"HEADER"},
         {typed("TIMESTAMP"), typed("REF_TO_MESSAGE_ID"), elements("FROM", Occurs::Single),
          text("REFERENCE", Occurs::Repeated, {"e-dtype"})}},
        {"SERVICE",
         {"HEADER", "DATA"},
         {attr("TYPE"), attr("NAME"), attr("DTD"), attr("VERSION"),
          text("METHOD", Occurs::Repeated, {"VERSION", "e-dtype"})}},
        {"COMMAND", {"MESSAGE"}, {elements("REQUEST", Occurs::Repeated)}},
        {"REQUEST",
         {"COMMAND"},
         {attr("NAME"),
          attr("DTD"),
          attr("VERSION"),
          attr("ID"),
          {"PARAM", Node::Element, Occurs::Repeated, Content::NoContent, {"NAME", "VALUE"}},
          elements("DATA", Occurs::Single)}},
        {"RESULT", {"MESSAGE"}, {elements("RESPONSE", Occurs::Repeated)}},
        {"RESPONSE",
         {"RESULT"},
         {attr("NAME"), attr("DTD"), attr("VERSION"), attr("ID"), elements("DATA", Occurs::Single)}},
        {"DATA",
         {"REQUEST", "RESPONSE"},
         {text("ORDER_REF", Occurs::Repeated, {}), elements("ORDER", Occurs::Single),
          elements("ORDER_ITEM", Occurs::Repeated),
          empty("APPLICATION", {"HOSTNAME", "NAME", "VERSION", "VENDOR"}),
          elements("SERVICE", Occurs::Repeated)}},
        {"NOTIFICATION", {"MESSAGE"}, {typed("CATEGORY"), typed("REASON"), typed("STATUS")}},
        {"EXCEPTION", {"MESSAGE"}, {elements("ERROR", Occurs::Repeated)}},
        {"ERROR",
         {"EXCEPTION"},
         {attr("IDREFS"), attr("LEVEL"), text("CODE", Occurs::Single, {"SRC", "e-dtype"}),
          text("TEXT", Occurs::Single, {"LANG", "e-dtype"}),
          text("TOPIC", Occurs::Repeated, {"REF", "e-dtype"})}},
    };
}

}  // namespace

const QList<ElementType> &envelope() {
    static const QList<ElementType> types = buildEnvelope();
    return types;
}

const ElementType *elementType(const QString &tag, const QString &parent) {
    for (const ElementType &type : envelope())
        if (type.name == tag && (type.parents.isEmpty() ? parent.isEmpty() : type.parents.contains(parent)))
            return &type;
    return nullptr;
}

}  // namespace qxs::collector::xmlmsg
