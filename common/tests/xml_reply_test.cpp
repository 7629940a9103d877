/*
 * Pins the text behaviour of the XML reply routines: mark removal, character encoding, XPath
 * look-ups and the error reply built from a request. Most reply tests pass a literal request
 * through crlf and then reply, which fixes the remaining arguments, and compare either the whole
 * text or telling fragments of it. The later tests leave the plain line-copying route on purpose:
 * one-line requests are laid out first, and requests whose copied DATA lines would be unbalanced
 * fall back to the parsed document. No state is shared beyond the constant request.
 */
#include <gtest/gtest.h>

#include "common/xml_reply.h"
#include "qstring_printer.h"
#include "xml/xml.h"

using namespace qxs::common;

namespace {

// Expects LF-only text: a "\r\n" already present would become "\r\r\n". Raw string literals hold
// bare LF, whereas the reply joins its lines with CRLF, so golden texts must pass through here
// before an exact comparison.
QString crlf(const char *text) {
    return QString::fromUtf8(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// One element per line matters, since the reply copies DATA and finds parameters line by line.
// DEALER and COUNTRY_CODE are parameters that yield no topic, ORDER_NO yields one; the empty
// ORIGIN is dropped, and the first ORDER_ITEM stops the copying until the closing DATA line.
const char *const kRequest = R"(<?xml version="1.0" encoding="UTF-8"?>
<MESSAGE DTD="XMLMSG" VERSION="1.0">
  <COMMAND>
    <REQUEST NAME="NewOrder" DTD="WorkshopOrder" ID="77" VERSION="2.1">
      <PARAM NAME="DEALER" VALUE="12345"/>
      <PARAM NAME="COUNTRY_CODE" VALUE="BR"/>
      <PARAM NAME="ORDER_NO" VALUE="A-1"/>
      <DATA>
        <ORDER ORDER_NO="A-1" STATUS="OPEN"/>
        <VEHICLE_REF ORIGIN=""/>
        <VEHICLE_REF ORIGIN="X" VIN="9BW"/>
        <ORDER_ITEM ITEM="1"/>
        <ORDER_ITEM ITEM="2"/>
      </DATA>
    </REQUEST>
  </COMMAND>
</MESSAGE>)";

// The topic value V1 reaches the output only when topicName is not empty, so the default call
// produces no TOPIC NAME line.
QString reply(const QString &request, const QString &name = QStringLiteral("NewOrder"),
              const QString &topicName = QString()) {
    return MontaMensagemRetorno(QStringLiteral("77"), name, QStringLiteral("WorkshopOrder"),
                                QStringLiteral("V1"), topicName, request, QStringLiteral("2.1"),
                                QStringLiteral("Serviço não acessível"), QStringLiteral("DMS1001E"),
                                QStringLiteral("ERROR"));
}

}  // namespace

TEST(XmlReply, RetiraBomRemovesMarksAnywhere) {
    const QString mark = QStringLiteral("\u00EF\u00BB\u00BF");
    // The mark here is three separate characters, the UTF-8 byte order mark read as single-byte
    // text, and it is removed in the middle of the text as well as at the start.
    EXPECT_EQ(RetiraBOM(mark + QStringLiteral("<A>x") + mark + QStringLiteral("</A>")),
              QStringLiteral("<A>x</A>"));
    // A first character of U+00CF is accepted in place of U+00EF, provided the other two follow.
    EXPECT_EQ(RetiraBOM(QStringLiteral("\u00CF\u00BB\u00BF<A/>")), QStringLiteral("<A/>"));
    EXPECT_EQ(RetiraBOM(QStringLiteral("\uFEFF<A/>")), QStringLiteral("<A/>"));
    // A lone ï, or the three characters in another order, stay.
    EXPECT_EQ(RetiraBOM(QStringLiteral("ï\u00BB<A/>\u00BF")), QStringLiteral("ï\u00BB<A/>\u00BF"));
}

TEST(XmlReply, EncodingNameAndBytes) {
    // The replacement is plain text and ignores case, so it changes element content as well as the
    // declaration.
    EXPECT_EQ(TrocaUtf8Iso(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><A>UTF-8</A>")),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><A>ISO-8859-1</A>"));
    EXPECT_EQ(ConverteStringUnicode(QStringLiteral("Ação\u20AC")), QStringLiteral("Ação\u20AC"));
    // Characters up to U+00FF become one byte; above that a decimal reference is written. The euro
    // sign U+20AC gives 8364, and the surrogate pair for U+1F600 is consumed as one character,
    // giving 128512 rather than two references.
    EXPECT_EQ(encodeIso88591(QStringLiteral("Ação € \U0001F600")),
              QByteArray("A\xE7\xE3o &#8364; &#128512;"));
    // Half a surrogate pair has no code point to write as a reference, so a question mark takes
    // its place.
    EXPECT_EQ(encodeIso88591(QString(QChar(0xD800))), QByteArray("?"));
}

TEST(XmlReply, LeValorXPathTable) {
    const QString request = crlf(kRequest);
    struct Case {
        const char *name;
        QString xml;
        const char *xpath;
        // Empty selects the trimmed text of the first match instead of an attribute.
        const char *attribute;
        // Counts from zero and matters only with an attribute name: with three PARAM elements, 2
        // reads the last and 3 gives an empty string.
        int index;
        const char *expected;
    };
    const Case cases[] = {
        {"request without VERSION",
         QStringLiteral("<MESSAGE><COMMAND><REQUEST NAME=\"X\"/></COMMAND></MESSAGE>"),
         "/MESSAGE/COMMAND/REQUEST", "VERSION", 0, ""},
        {"attribute of the first match", request, "/MESSAGE/COMMAND/REQUEST/PARAM", "VALUE", 0, "12345"},
        {"third match with index 2", request, "/MESSAGE/COMMAND/REQUEST/PARAM", "VALUE", 2, "A-1"},
        {"index past the matches", request, "/MESSAGE/COMMAND/REQUEST/PARAM", "VALUE", 3, ""},
        {"predicate path", request, "/MESSAGE/COMMAND/REQUEST/PARAM[@NAME=\"DEALER\"]", "VALUE", 0, "12345"},
        {"missing node", request, "/MESSAGE/NOTHING", "", 0, ""},
        {"invalid XML", QStringLiteral("<A><B></A>"), "/A", "", 0, ""},
        {"text trimmed, inner text joined", QStringLiteral("<A>\r\n  x <B>y</B>\r\n</A>"), "/A", "", 0,
         "x y"},
        {"text ignores the index", QStringLiteral("<A><B>1</B><B>2</B></A>"), "//B", "", 5, "1"},
        {"CDATA section text", QStringLiteral("<A><![CDATA[\r\nx\\\r\n]]></A>"), "/A", "", 0, "x\\"},
        {"attribute node selected", request, "//REQUEST/@ID", "", 0, "77"},
        {"declared ISO-8859-1 ignored",
         QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><A>ç</A>"), "/A", "", 0, "ç"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LeValorXPath(c.xml, QString::fromUtf8(c.xpath), QString::fromUtf8(c.attribute), c.index),
                  QString::fromUtf8(c.expected))
            << c.name;
        // The same look-up in a document parsed once.
        pugi::xml_document parsed;
        // Malformed rows do not load, so they are checked through the string overload alone, which
        // answers with an empty string.
        if (qxs::xml::load(parsed, c.xml))
            EXPECT_EQ(LeValorXPath(parsed, QString::fromUtf8(c.xpath), QString::fromUtf8(c.attribute), c.index),
                      QString::fromUtf8(c.expected))
                << c.name << " (parsed once)";
    }
    // A malformed expression throws, unlike a missing node or unparsable XML, which both give an
    // empty string; callers must keep the two outcomes apart.
    EXPECT_THROW(LeValorXPath(request, QStringLiteral("/MESSAGE["), QString(), 0), qxs::xml::XPathError);
}

TEST(XmlReply, ErrorReplyGolden) {
    // Both VERSION values come from the version argument, not from the request's 1.0 envelope. The
    // copied elements keep their "/>" without a space before it, which shows that the raw lines
    // were used and not a reprinted document.
    const QString expected = crlf(R"(<?xml version="1.0" encoding="UTF-8"?>
<MESSAGE DTD="XMLMSG" VERSION="2.1">
  <RESULT>
    <RESPONSE NAME="NewOrder" DTD="WorkshopOrder" VERSION="2.1" ID="77">
      <DATA>
        <ORDER ORDER_NO="A-1" STATUS="OPEN"/>
        <VEHICLE_REF ORIGIN="X" VIN="9BW"/>
      </DATA>
    </RESPONSE>
  </RESULT>
  <EXCEPTION>
    <ERROR IDREFS="77" LEVEL="ERROR">
      <CODE SRC="WorkshopOrder:chkreq.app">DMS1001E</CODE>
      <TEXT LANG="pt">Serviço não acessível</TEXT>
      <TOPIC REF="ORDER_NO">A-1</TOPIC>
    </ERROR>
  </EXCEPTION>
</MESSAGE>)");
    EXPECT_EQ(reply(crlf(kRequest)), expected);
    // LF-only requests give the same reply.
    EXPECT_EQ(reply(QString::fromUtf8(kRequest)), expected);
}

TEST(XmlReply, ErrorReplyWithoutDataHasOneEmptyLineAndTopicName) {
    const QString request = crlf(R"(<MESSAGE DTD="XMLMSG" VERSION="1.0">
  <COMMAND>
    <REQUEST NAME="GetX" DTD="Svc" ID="9" VERSION="1">
      <PARAM NAME="REGION" VALUE="S"/>
      <PARAM NAME="BRAND_ID" VALUE="B"/>
    </REQUEST>
  </COMMAND>
</MESSAGE>)");
    const QString text = reply(request, QStringLiteral("GetX"), QStringLiteral("SUBSCRIBER"));
    // With no DATA lines the copied block is empty, but its closing CRLF is still written, hence
    // exactly one blank line.
    EXPECT_TRUE(text.contains(QStringLiteral("ID=\"77\">\r\n\r\n    </RESPONSE>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("      <TOPIC NAME=\"SUBSCRIBER\">V1</TOPIC>\r\n    </ERROR>")));
    // REGION and BRAND_ID are both skipped parameters, so the only topic is the named one.
    EXPECT_FALSE(text.contains(QStringLiteral("TOPIC REF")));
    EXPECT_FALSE(text.endsWith(QStringLiteral("\r\n")));
    EXPECT_TRUE(qxs::xml::isWellFormed(text));
}

TEST(XmlReply, GetStockInformationGivesTheOpenErrorFragment) {
    // For this name the routine returns before reading the request: the text stops after the
    // topic, with ERROR still open and no envelope around it.
    EXPECT_EQ(reply(crlf(kRequest), QStringLiteral("GetStockInformation"), QStringLiteral("SPAREPART_NO")),
              crlf(R"(    <ERROR IDREFS="77" LEVEL="ERROR">
      <CODE SRC="WorkshopOrder:chkreq.app">DMS1001E</CODE>
      <TEXT LANG="pt">Serviço não acessível</TEXT>
      <TOPIC NAME="SPAREPART_NO">V1</TOPIC>
)"));
    // Exact case only.
    EXPECT_TRUE(
        reply(crlf(kRequest), QStringLiteral("getstockinformation")).startsWith(QStringLiteral("<?xml")));
}

TEST(XmlReply, OneLineRequestGetsTheSameReplyAsItsLaidOutForm) {
    pugi::xml_document doc;
    // Without parse_declaration the XML declaration would be dropped from the document and so be
    // absent from both printed forms.
    ASSERT_TRUE(
        qxs::xml::load(doc, QString::fromUtf8(kRequest), pugi::parse_default | pugi::parse_declaration));
    const QString oneLine = qxs::xml::print(doc, pugi::format_raw);
    const QString laidOut = qxs::xml::print(doc, pugi::format_indent, "  ");
    // A line break here could send the request past the one-line branch, and the comparison would
    // no longer test it.
    ASSERT_FALSE(oneLine.contains(u'\n'));
    const QString text = reply(oneLine);
    EXPECT_EQ(text, reply(laidOut));
    // Also with the declaration on a line of its own and a final line break.
    const QString body = qxs::xml::print(doc.document_element(), pugi::format_raw);
    // Declaration and blank lines are not counted, so this still has one content line and is laid
    // out like the others.
    EXPECT_EQ(reply(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") + body +
                    QStringLiteral("\r\n")),
              text);
    // Read as a single line, the request would give its first NAME and first VALUE, a topic
    // NewOrder with 12345; laid out, only ORDER_NO qualifies.
    EXPECT_EQ(text.count(QStringLiteral("TOPIC REF")), 1);
    EXPECT_FALSE(text.contains(QStringLiteral("TOPIC REF=\"NewOrder")));
    EXPECT_TRUE(qxs::xml::isWellFormed(text));
}

TEST(XmlReply, DecodedValuesAreEscapedRawLinesKept) {
    const QString request = crlf(R"(<MESSAGE>
  <COMMAND>
    <REQUEST NAME="X" DTD="S" ID="a&quot;b" VERSION="1">
      <PARAM NAME="P&amp;Q" VALUE="1 &lt; 2"/>
      <DATA>
        <NOTE>x &amp; y</NOTE>
      </DATA>
    </REQUEST>
  </COMMAND>
</MESSAGE>)");
    // The look-up decodes the entity, so the id holds a real quote that must be escaped again when
    // written into an attribute.
    const QString id =
        LeValorXPath(request, QStringLiteral("/MESSAGE/COMMAND/REQUEST"), QStringLiteral("ID"), 0);
    ASSERT_EQ(id, QStringLiteral("a\"b"));
    const QString text = MontaMensagemRetorno(
        id, QStringLiteral("X"), QStringLiteral("S<"), QString(), QString(), request, QStringLiteral("1"),
        QStringLiteral("falha: a < b & c"), QStringLiteral("E\"1"), QStringLiteral("ERROR"));
    EXPECT_TRUE(qxs::xml::isWellFormed(text)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ID=\"a&quot;b\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("<TEXT LANG=\"pt\">falha: a &lt; b &amp; c</TEXT>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<CODE SRC=\"S&lt;:chkreq.app\">E&quot;1</CODE>")));
    // Raw request text must not be escaped twice: "&amp;" already starts a reference, so it stays
    // as it is here and in the topic below.
    EXPECT_TRUE(text.contains(QStringLiteral("        <NOTE>x &amp; y</NOTE>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<TOPIC REF=\"P&amp;Q\">1 &lt; 2</TOPIC>")));
}

TEST(XmlReply, OrderItemsInsideAnOpenElementStillGiveWellFormedData) {
    // The line rules would copy <DATA>, <ORDER …> and </DATA>, leaving ORDER open.
    const QString request = crlf(R"(<MESSAGE>
  <COMMAND>
    <REQUEST NAME="X" DTD="S" ID="1" VERSION="1">
      <DATA>
        <ORDER NO="7">
          <ORDER_ITEM N="1"/>
          <ORDER_ITEM N="2"/>
        </ORDER>
        <AFTER/>
      </DATA>
    </REQUEST>
  </COMMAND>
</MESSAGE>)");
    const QString text = reply(request);
    EXPECT_TRUE(qxs::xml::isWellFormed(text)) << text.toStdString();
    // The space in " />" marks the parsed route. Pruning removes the first ORDER_ITEM, its later
    // siblings and then AFTER, as it climbs to DATA, leaving ORDER empty.
    EXPECT_TRUE(
        text.contains(QStringLiteral("      <DATA>\r\n        <ORDER NO=\"7\" />\r\n      </DATA>\r\n")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("ORDER_ITEM")));
    EXPECT_FALSE(text.contains(QStringLiteral("AFTER")));
}

TEST(XmlReply, SkippedVehicleReferencesWithChildrenLeaveTheirWholeElement) {
    const QString request = crlf(R"(<MESSAGE>
  <COMMAND>
    <REQUEST NAME="X" DTD="S" ID="1" VERSION="1">
      <DATA>
        <VEHICLE_REF ORIGIN="">
          <VEHICLE_REF ORIGIN=""/>
          <INSIDE/>
        </VEHICLE_REF>
        <KEPT/>
      </DATA>
    </REQUEST>
  </COMMAND>
</MESSAGE>)");
    // By lines, both opening VEHICLE_REF tags would be skipped while INSIDE and the closing tag
    // were copied. That imbalance selects the parsed route, which removes the nested reference
    // before the outer one.
    const QString text = reply(request);
    EXPECT_TRUE(qxs::xml::isWellFormed(text)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<KEPT />")));
    EXPECT_FALSE(text.contains(QStringLiteral("VEHICLE_REF")));
    EXPECT_FALSE(text.contains(QStringLiteral("INSIDE")));
}
