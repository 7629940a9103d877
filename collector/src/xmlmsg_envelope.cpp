/*
 * Describes the elements of an XML message as a table, from MESSAGE down to the workshop order
 * below DATA, and finds an entry by its tag and parent. Small helpers make the members, two
 * builders list the entries, and envelope() joins both lists once for elementType() to search.
 * Entries refer to each other by name only: a member made with elements() is described by the
 * entry that has the same tag and lists the enclosing element among its parents. A change to one
 * side therefore needs the same change on the other.
 */
#include "collector/xmlmsg_envelope.h"

namespace qxs::collector::xmlmsg {

namespace {

// An attribute of the entry's own element, listed beside its children. It takes Occurs::None
// because single or repeated applies to elements only.
Member attr(const char *name) {
    return {QString::fromLatin1(name), Node::Attribute, Occurs::None, Content::Text, {}};
}

// The attributes given here belong to the child element, not to the entry that lists it. Such a
// child is fully described by this member and has no entry of its own in the table.
Member text(const char *name, Occurs occurs, QStringList attributes) {
    return {QString::fromLatin1(name), Node::Element, occurs, Content::Text, std::move(attributes)};
}

// A single text element whose only attribute is e-dtype.
Member typed(const char *name) {
    // A child that needs a second attribute, or that may repeat, has to go through text() instead.
    return text(name, Occurs::Single, {QStringLiteral("e-dtype")});
}

// A child that carries its data in attributes, with neither text nor children. It is fixed to a
// single occurrence, which is why the repeated PARAM of REQUEST is written out in full.
Member empty(const char *name, QStringList attributes) {
    return {QString::fromLatin1(name), Node::Element, Occurs::Single, Content::NoContent,
            std::move(attributes)};
}

// The attribute list stays empty because the child's attributes stand in its own entry as attr()
// members. Without an entry that names this parent, elementType() returns null for the child.
Member elements(const char *name, Occurs occurs) {
    return {QString::fromLatin1(name), Node::Element, occurs, Content::Elements, {}};
}

// Each entry gives the tag, the parents it may stand under, its members and, for some, the tag of
// one of its own repeated members. MESSAGE has no parents because it is the root. FROM, SERVICE
// and DATA can each stand in two places and have one entry that lists both parents, so a change to
// their members takes effect in both.
QList<ElementType> buildEnvelope() {
    // Shared by SOURCE_APP and DEST_APP, so both always accept the same attributes.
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
          text("METHOD", Occurs::Repeated, {"VERSION", "e-dtype"})},
         "METHOD"},
        {"COMMAND", {"MESSAGE"}, {elements("REQUEST", Occurs::Repeated)}, "REQUEST"},
        {"REQUEST",
         {"COMMAND"},
         {attr("NAME"),
          attr("DTD"),
          attr("VERSION"),
          attr("ID"),
          {"PARAM", Node::Element, Occurs::Repeated, Content::NoContent, {"NAME", "VALUE"}},
          elements("DATA", Occurs::Single)}},
        {"RESULT", {"MESSAGE"}, {elements("RESPONSE", Occurs::Repeated)}, "RESPONSE"},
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
        {"EXCEPTION", {"MESSAGE"}, {elements("ERROR", Occurs::Repeated)}, "ERROR"},
        {"ERROR",
         {"EXCEPTION"},
         {attr("IDREFS"), attr("LEVEL"), text("CODE", Occurs::Single, {"SRC", "e-dtype"}),
          text("TEXT", Occurs::Single, {"LANG", "e-dtype"}),
          text("TOPIC", Occurs::Repeated, {"REF", "e-dtype"})}},
    };
}

// The workshop order below DATA.
QList<ElementType> buildPayload() {
    // These are attributes of the child RECEIPT_REF, which gets the four plus e-dtype. The same
    // names on ORDER, ORDER_VALUE, ORDER_ITEM and SPAREPART belong to those elements themselves
    // and so are written with attr().
    const QStringList place = {"COUNTRY_CODE", "REGION", "DEALER", "BRAND_ID"};
    // For the amounts without tax; the three tax amounts use the next list, which has TAXCODE in
    // the place of TYPE.
    const QStringList amount = {"CURRENCY", "TYPE", "e-dtype"};
    const QStringList taxAmount = {"CURRENCY", "TAXCODE", "e-dtype"};
    // Text without attributes, not even e-dtype, which is the difference from typed(): in ORDER,
    // ORDER_TYPE is made with this one and ORDER_NO with typed().
    const auto single = [](const char *name) { return text(name, Occurs::Single, {}); };
    // The same without attributes, for children that may occur more than once, such as
    // VEHICLE_REF.
    const auto repeated = [](const char *name) { return text(name, Occurs::Repeated, {}); };
    // The same tag can have another form under another parent, so members cannot be copied between
    // entries unchecked. WAGES_SHARE is single in ORDER but repeated in ACCOUNTING_PRINCIPLES,
    // TRADE_IN is repeated in SPAREPART but single in PACKET_INFO, and ORDER_TYPE is a child of
    // ORDER but an attribute of ORDER_ITEM.
    return {
        {"ORDER",
         {"DATA"},
         {attr("COUNTRY_CODE"), attr("REGION"), attr("DEALER"), attr("BRAND_ID"), attr("OID"),
          typed("ORDER_NO"), single("ORDER_TYPE"), typed("ORDER_STATUS"), typed("DATE"),
          typed("SERVICE_ADVISOR"), typed("SCHEDULE_CODE"), single("WAGES_SHARE"), single("PARTS_SHARE"),
          repeated("ALERT_REF"), single("ORDER_REF"), single("CUSTOMER_REF"), repeated("VEHICLE_REF"),
          text("RECEIPT_REF", Occurs::Single, place + QStringList{"e-dtype"}),
          elements("ORDER_VALUE", Occurs::Repeated)}},
        {"ORDER_VALUE",
         {"ORDER"},
         {attr("COUNTRY_CODE"), attr("REGION"), attr("DEALER"), attr("BRAND_ID"), attr("INVOICE_REF"),
          attr("CLAIM_REF"), attr("DATE"), attr("ORDER_TYPE"), text("AMOUNT", Occurs::Repeated, amount),
          text("TAX_AMOUNT", Occurs::Repeated, taxAmount), text("WAGES_AMOUNT", Occurs::Repeated, amount),
          text("MATERIAL_AMOUNT", Occurs::Repeated, amount),
          text("USED_PARTS_AMOUNT", Occurs::Repeated, amount),
          text("EXCHANGE_PARTS_AMOUNT", Occurs::Repeated, amount),
          text("USED_PARTS_TAX_AMOUNT", Occurs::Repeated, taxAmount),
          text("EXCHANGE_PARTS_TAX_AMOUNT", Occurs::Repeated, taxAmount),
          text("AGENCY_GOODS_AMOUNT", Occurs::Repeated, amount)}},
        {"ORDER_ITEM",
         {"DATA"},
         {attr("COUNTRY_CODE"), attr("REGION"), attr("DEALER"), attr("BRAND_ID"), attr("ORDER_NO"),
          attr("OIID"), attr("PACKET_REF"), attr("ORDER_ITEM_REF"), attr("DAMAGE_CAUSING"),
          attr("INVOICE_REF"), attr("CLAIM_REF"), attr("CUSTOMER_REF"), attr("ORDER_TYPE"), attr("CLASS"),
          typed("ORDER_ITEM_ID"), elements("DAMAGE_DATA", Occurs::Single),
          elements("SPAREPART", Occurs::Single), elements("PACKET_INFO", Occurs::Single),
          text("NOTE", Occurs::Repeated, {"LANG", "e-dtype"})}},
        {"DAMAGE_DATA",
         {"ORDER_ITEM"},
         {elements("CONTROL_DATA", Occurs::Single), typed("DAMAGE_CODE"), typed("DAMAGE_LOCATION"),
          typed("SERVICE_NO"), text("CAMPAIGN_NO", Occurs::Single, {"CRITERIA_ID", "e-dtype"}),
          typed("REPAIR_CODE"), typed("REPAIR_DATE"),
          text("PARTS_PRODUCT_ID", Occurs::Repeated, {"MANUFACTURER", "DISPLACED", "e-dtype"}),
          typed("DATE_OF_FITTING"), text("AGE", Occurs::Single, {"UNIT", "e-dtype"}), typed("TOW_IN"),
          elements("ACCOUNTING_PRINCIPLES", Occurs::Single)}},
        {"CONTROL_DATA",
         {"DAMAGE_DATA"},
         {typed("WARRANTOR"), typed("ACCOUNTING_TYPE"), single("OBJECT_TYPE"), single("ORDER_TYPE")}},
        {"ACCOUNTING_PRINCIPLES",
         {"DAMAGE_DATA"},
         {single("AUTHORISATION_ID"), repeated("WAGES_SHARE"), repeated("PARTS_SHARE"),
          text("MAX_VALUE", Occurs::Repeated, {"e-dtype"})}},
        {"SPAREPART",
         {"ORDER_ITEM"},
         {attr("SID"),
          attr("SID_REF"),
          attr("COUNTRY_CODE"),
          attr("REGION"),
          attr("DEALER"),
          attr("BRAND_ID"),
          attr("ORIGIN"),
          attr("VALUE"),
          typed("SPAREPART_NO"),
          single("DESCRIPTION"),
          single("INVOICE_TEXT"),
          text("STOCKS", Occurs::Repeated, {"TYPE", "UNIT", "e-dtype"}),
          repeated("PRICE"),
          repeated("TRADE_IN"),
          typed("STORE"),
          repeated("TAXCODE"),
          single("SPAREPART_CATEGORY"),
          single("SPAREPART_GROUP"),
          typed("DISPOSAL_CODE"),
          single("HAZARD_CLASS"),
          elements("INTERPRETATION", Occurs::Single)}},
        {"INTERPRETATION", {"SPAREPART"}, {attr("TYPE"), typed("INTERPRETATION_GROUP"), typed("COUNT")}},
        {"PACKET_INFO",
         {"ORDER_ITEM"},
         {attr("ORIGIN"), attr("CODE"), attr("BOOKING_ID"), single("PACKET_ID"), single("INVOICE_TEXT"),
          single("OBJECT_ID"), typed("BILLING_FACTOR"), text("MECHANIC", Occurs::Repeated, {"e-dtype"}),
          text("TIMEUNITS", Occurs::Repeated, {"BILLING_FACTOR", "RESOURCE_ID", "e-dtype", "a-dtype", "int"}),
          single("TRADE_IN"), repeated("PRICE"), single("KIT")}},
    };
}

}  // namespace

// The list is built on the first call, which C++ makes safe between threads, and is not changed
// afterwards. It lives until the program ends, so the reference and the pointers that
// elementType() takes from it stay valid.
const QList<ElementType> &envelope() {
    static const QList<ElementType> types = buildEnvelope() + buildPayload();
    return types;
}

// An empty parent asks for the root: MESSAGE is found with an empty parent and with no other. FROM
// is found under HEADER or ACKNOWLEDGEMENT, but not under DATA.
const ElementType *elementType(const QString &tag, const QString &parent) {
    // The first match wins, so a second entry with the same tag and a shared parent would never be
    // reached. The loop must run over the list itself and not a copy, because the address of an
    // entry is returned.
    for (const ElementType &type : envelope())
        if (type.name == tag && (type.parents.isEmpty() ? parent.isEmpty() : type.parents.contains(parent)))
            return &type;
    // This is also the answer for children described only by a member, such as PARTY_ID, so a null
    // does not by itself mean that the tag is unknown.
    return nullptr;
}

}  // namespace qxs::collector::xmlmsg
