/*
 * Turns a Packet, field definitions plus rows of cells, into DATAPACKET XML text and back. Both
 * directions share one table that pairs field types with their XML names, and each cell passes
 * through a text conversion chosen by its field's type. Reading takes the METADATA fields first,
 * because the attributes of a ROW are looked up by field name and parsed by field type. A null
 * cell travels as a missing attribute in both directions. Bad field types, dates, times or numbers
 * in the text end in a PacketError, and no partial packet is returned.
 */
#include "dataset/xml_packet.h"

#include <pugixml.hpp>

#include <QDate>

#include "xml/xml.h"

namespace qxs::dataset {

namespace {

// An entry without subtype also serves as the fallback for its fieldtype. An entry can exist for
// reading alone: "string.uni" reads as String, but String is written as "string".
struct XmlType {
    FieldType type;
    const char *fieldtype;
    const char *subtype;  // nullptr: none
};

// The first entry of a type is the one written.
constexpr XmlType kXmlTypes[] = {
    {FieldType::String, "string", nullptr},     {FieldType::FixedString, "string", "FixedChar"},
    {FieldType::Memo, "bin.hex", "Text"},       {FieldType::Blob, "bin.hex", "Binary"},
    {FieldType::Blob, "bin.hex", nullptr},      {FieldType::SmallInt, "i2", nullptr},
    {FieldType::Integer, "i4", nullptr},        {FieldType::LargeInt, "i8", nullptr},
    {FieldType::Float, "r8", nullptr},          {FieldType::Decimal, "fixed", nullptr},
    {FieldType::Boolean, "boolean", nullptr},   {FieldType::Date, "date", nullptr},
    {FieldType::Time, "time", nullptr},         {FieldType::DateTime, "dateTime", nullptr},
    {FieldType::String, "string.uni", nullptr}, {FieldType::Memo, "bin.hex", "WideText"},
};

// A linear search, so table order decides: Blob matches its "Binary" entry before the one without
// subtype. A type that has no entry is written as a plain string.
const XmlType &xmlTypeOf(FieldType type) {
    for (const XmlType &t : kXmlTypes)
        if (t.type == type) return t;
    return kXmlTypes[0];
}

// The first pass wants fieldtype and subtype to match exactly, case included: "bin.hex" with
// "WideText" gives Memo, and with an empty subtype gives Blob. The second pass looks at the
// fieldtype alone, among the entries that have no subtype.
FieldType fieldTypeOf(const QString &fieldtype, const QString &subtype) {
    for (const XmlType &t : kXmlTypes) {
        if (fieldtype != QLatin1String(t.fieldtype)) continue;
        if (t.subtype ? subtype == QLatin1String(t.subtype) : subtype.isEmpty()) return t.type;
    }
    // A subtype we do not know keeps the base type ("string" with "Guid", say).
    for (const XmlType &t : kXmlTypes)
        if (!t.subtype && fieldtype == QLatin1String(t.fieldtype)) return t.type;
    throw PacketError(QStringLiteral("Tipo de campo desconhecido no pacote XML: \"%1\"").arg(fieldtype));
}

QString two(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// The milliseconds follow the seconds without a separator and are written even when zero: 07:08:09
// and 5 ms gives "07:08:09005". QTime stops at milliseconds, so a finer part is not written.
QString timeText(const db::TimeOfDay &t) {
    const QTime q = t.toQTime();
    return two(q.hour()) + u':' + two(q.minute()) + u':' + two(q.second()) +
           QStringLiteral("%1").arg(q.msec(), 3, 10, QLatin1Char('0'));
}

db::TimeOfDay timeOf(const QString &text) {
    // "hh:nn:ss", the milliseconds written right after the seconds when there are any.
    const QTime time = QTime::fromString(text.left(8), QStringLiteral("HH:mm:ss"));
    bool msOk = true;
    const int msec = text.size() > 8 ? text.mid(8).toInt(&msOk) : 0;
    // Eleven characters leave room for three millisecond digits, which keeps msec at 999 or less.
    // The sign test is needed because toInt accepts text such as "-12".
    if (!time.isValid() || !msOk || text.size() > 11 || msec < 0)
        throw PacketError(QStringLiteral("Hora inválida no pacote XML: \"%1\"").arg(text));
    // The last argument counts tenths of a millisecond, so "07:08:09005" passes 50.
    return db::TimeOfDay::fromHms(time.hour(), time.minute(), time.second(), msec * 10);
}

QDate dateOf(const QString &text) {
    // The length is checked first so that nothing but eight characters reaches the parser; a day
    // that does not exist, such as "20240230", then fails as invalid.
    const QDate date = text.size() == 8 ? QDate::fromString(text, QStringLiteral("yyyyMMdd")) : QDate();
    if (!date.isValid()) throw PacketError(QStringLiteral("Data inválida no pacote XML: \"%1\"").arg(text));
    return date;
}

// The value is coerced first so that each case can read it as its field's type. Null cells are
// skipped by writeXmlPacket before they get here.
QString cellText(const db::Value &value, const FieldDef &field) {
    const db::Value v = coerceToField(value, field);
    switch (field.type) {
        case FieldType::Blob:
            return QString::fromLatin1(v.toBytes().toBase64());
        case FieldType::Boolean:
            return v.toInt() != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case FieldType::Date:
            return v.toDate().toString(QStringLiteral("yyyyMMdd"));
        case FieldType::Time:
            return timeText(v.toTime());
        case FieldType::DateTime: {
            const db::Timestamp t = v.toTimestamp();
            // Gives for example "20240305T07:08:09000"; cellValue splits it again at the 'T'.
            return t.date.toString(QStringLiteral("yyyyMMdd")) + u'T' + timeText(t.time);
        }
        default:
            return v.toString();  // texts; numbers without locale, a decimal point
    }
}

// The counterpart of cellText. It runs for attributes that are present, so an empty text in a
// string or memo field stays an empty text and does not become null.
db::Value cellValue(const QString &text, const FieldDef &field) {
    switch (field.type) {
        case FieldType::String:
        case FieldType::FixedString:
        case FieldType::Memo:
            return text;
        case FieldType::Blob:
            // Cells of "bin.hex" fields that map to Blob hold base64, the same as cellText writes.
            return QByteArray::fromBase64(text.toLatin1());
        case FieldType::Boolean:
            // Any text other than TRUE, in whatever case, reads as 0 and raises no error.
            return text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ? 1 : 0;
        case FieldType::Date:
            return dateOf(text);
        case FieldType::Time:
            return timeOf(text);
        case FieldType::DateTime: {
            const qsizetype t = text.indexOf(u'T');
            // A date without a time part is accepted and gets the default time.
            if (t < 0) return db::Timestamp{dateOf(text), {}};
            return db::Timestamp{dateOf(text.left(t)), timeOf(text.mid(t + 1))};
        }
        default:
            try {
                return coerceToField(db::Value(text), field);
            } catch (const DataSetError &) {
                // Translated so that a bad number fails with the same exception type as a bad date
                // or time, and names the field.
                throw PacketError(QStringLiteral("Valor inválido no pacote XML para o campo %1: \"%2\"")
                                      .arg(field.name, text));
            }
    }
}

// pugixml returns an empty string for a missing attribute, so a FIELD without SUBTYPE reaches
// fieldTypeOf with the empty subtype it compares against.
QString attribute(const pugi::xml_node &node, const char *name) {
    return xml::fromUtf8(node.attribute(name).value());
}

}  // namespace

Packet readXmlPacket(const QString &text) {
    pugi::xml_document doc;
    // A failed parse and a different root element both end as an empty node, so one check covers
    // them.
    const pugi::xml_node root = xml::load(doc, text) ? doc.child("DATAPACKET") : pugi::xml_node();
    if (!root) throw PacketError(QStringLiteral("O texto não é um pacote de dados XML"));
    Packet packet;
    // Missing elements yield empty pugixml nodes, so a packet without METADATA reads as one
    // without fields.
    for (const pugi::xml_node &node : root.child("METADATA").child("FIELDS").children("FIELD")) {
        FieldDef field;
        field.name = attribute(node, "attrname");
        field.type = fieldTypeOf(attribute(node, "fieldtype"), attribute(node, "SUBTYPE"));
        // WIDTH is the precision of a Decimal and the size of a string; for other types it is
        // ignored. A missing one reads as 0.
        const int width = node.attribute("WIDTH").as_int();
        if (field.type == FieldType::Decimal) {
            field.precision = width;
            field.scale = node.attribute("DECIMALS").as_int();
        } else if (field.type == FieldType::String || field.type == FieldType::FixedString) {
            field.size = width;
        }
        packet.fields.append(field);
    }
    for (const pugi::xml_node &node : root.child("ROWDATA").children("ROW")) {
        Cells row;
        row.reserve(packet.fields.size());
        for (const FieldDef &field : packet.fields) {
            const pugi::xml_attribute a = node.attribute(xml::toUtf8(field.name).c_str());
            // A missing attribute means null. Attributes of a ROW that match no field are ignored.
            row.push_back(a ? cellValue(xml::fromUtf8(a.value()), field) : db::Value());
        }
        packet.rows.push_back(std::move(row));
    }
    return packet;
}

QString writeXmlPacket(const Packet &packet) {
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("standalone") = "yes";
    pugi::xml_node root = doc.append_child("DATAPACKET");
    root.append_attribute("Version") = "2.0";
    pugi::xml_node metadata = root.append_child("METADATA");
    pugi::xml_node fields = metadata.append_child("FIELDS");
    // Holds the UTF-8 names in field order, so that the rows reuse them without converting again
    // for each cell.
    std::vector<std::string> names;
    for (const FieldDef &field : packet.fields) {
        const XmlType &type = xmlTypeOf(field.type);
        names.push_back(xml::toUtf8(field.name));
        pugi::xml_node node = fields.append_child("FIELD");
        node.append_attribute("attrname") = names.back().c_str();
        node.append_attribute("fieldtype") = type.fieldtype;
        if (field.type == FieldType::Decimal) {
            node.append_attribute("WIDTH") = field.precision;
            node.append_attribute("DECIMALS") = field.scale;
        } else if (field.type == FieldType::String || field.type == FieldType::FixedString) {
            node.append_attribute("WIDTH") = field.size;
        }
        if (type.subtype) node.append_attribute("SUBTYPE") = type.subtype;
    }
    metadata.append_child("PARAMS");
    pugi::xml_node rows = root.append_child("ROWDATA");
    for (const Cells &cells : packet.rows) {
        // Checked before the cells are indexed by field position: a row of 2 cells under 3 fields
        // would otherwise be read past its end.
        if (cells.size() != std::size_t(packet.fields.size()))
            throw PacketError(QStringLiteral("Linha com %1 valores para %2 campos")
                                  .arg(cells.size())
                                  .arg(packet.fields.size()));
        pugi::xml_node row = rows.append_child("ROW");
        for (qsizetype i = 0; i < packet.fields.size(); ++i) {
            // Leaving the attribute out is how a null is written; readXmlPacket turns the gap back
            // into a null value.
            if (cells[std::size_t(i)].isNull()) continue;
            row.append_attribute(names[std::size_t(i)].c_str()) =
                xml::toUtf8(cellText(cells[std::size_t(i)], packet.fields.at(i))).c_str();
        }
    }
    return xml::print(doc, pugi::format_raw);
}

}  // namespace qxs::dataset
