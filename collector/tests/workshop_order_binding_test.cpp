// The typed binding of the XMLMSG tree over the document layer of platform/xml, and the table it is
// generated from.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <functional>

#include "collector/workshop_order_binding.h"
#include "collector/xmlmsg_binding_generator.h"
#include "collector/xmlmsg_envelope.h"

namespace qxs::collector {
namespace {

// Takes any wrapper of the binding, since they derive from xml::Node, and gives the XML of that
// element alone. Most tests compare this text, so the order of attributes and children counts.
std::string xmlDe(const xml::Node &node) {
    return node.xml().toStdString();
}

// Throws xml::NodeError both for text that isn't well formed and for a root other than MESSAGE;
// the Failures test relies on either.
TXMLMESSAGEType carrega(const QString &text) {
    return GetMESSAGE(xml::loadDocument(text));
}

TEST(BindingTest, ReadingAnAbsentMemberAddsItEmptyInTheOrderFirstReached) {
    // The wrapper is const, but the document behind it is not: the calls below still add to it.
    const TXMLMESSAGEType m = NewMESSAGE();
    // This read alone writes VERSION="" into the element, which is why VERSION stands before DTD
    // in the text expected below.
    EXPECT_EQ(m.VERSION(), "");
    m.RESULT();
    m.HEADER().ID();
    m.SetDTD("XMLMSG");
    EXPECT_EQ(xmlDe(m), "<MESSAGE VERSION=\"\" DTD=\"XMLMSG\"><RESULT/><HEADER><ID/></HEADER></MESSAGE>");
    // A reader that reaches what is there adds nothing.
    EXPECT_EQ(m.DTD(), "XMLMSG");
    // ID exists by now, so the second reading has to leave the XML exactly as it was.
    EXPECT_EQ(m.HEADER().ID().text(), "");
    EXPECT_EQ(xmlDe(m), "<MESSAGE VERSION=\"\" DTD=\"XMLMSG\"><RESULT/><HEADER><ID/></HEADER></MESSAGE>");
}

TEST(BindingTest, NewMessageWithOneResultItemHoldsExactlyThat) {
    const TXMLMESSAGEType m = NewMESSAGE();
    // RESULT is its own list of RESPONSE elements: Add and Count are called on it directly,
    // without a list member in between.
    const TXMLRESPONSEType r = m.RESULT().Add();
    EXPECT_EQ(m.RESULT().Count(), 1);
    EXPECT_EQ(xmlDe(m), "<MESSAGE><RESULT><RESPONSE/></RESULT></MESSAGE>");
    // The XML declaration belongs to the document's root node, not to MESSAGE, so it shows only
    // when the whole document is written.
    EXPECT_EQ(xmlDe(xml::Node(m.document(), m.document()->root())),
              "<?xml version=\"1.0\"?><MESSAGE><RESULT><RESPONSE/></RESULT></MESSAGE>");
    EXPECT_EQ(r.tag(), "RESPONSE");
}

TEST(BindingTest, ListsAreLiveViewsAndAddsOnTwoListsInterleave) {
    // The message wrapper is a temporary that is gone after this statement. What follows works
    // only because a node keeps its document alive by itself.
    const TXMLORDER_VALUEType v = NewMESSAGE().RESULT().Add().DATA().ORDER().ORDER_VALUE().Add();
    const TXMLAMOUNTTypeList amounts = v.AMOUNT();
    amounts.Add().setText("1");
    v.TAX_AMOUNT().Add().setText("2");
    // A fresh list object over the same parent; its new element must also show up in the list
    // taken earlier.
    v.AMOUNT().Add().setText("3");
    // Children stand in the order they were added, not grouped by name, so the second AMOUNT comes
    // after TAX_AMOUNT.
    EXPECT_EQ(xmlDe(v),
              "<ORDER_VALUE><AMOUNT>1</AMOUNT><TAX_AMOUNT>2</TAX_AMOUNT><AMOUNT>3</AMOUNT></ORDER_VALUE>");
    EXPECT_EQ(amounts.Count(), 2);  // the list made before the last add sees it
    EXPECT_EQ(amounts.Items(1).text(), "3");
    EXPECT_EQ(v.TAX_AMOUNT().Items(0).text(), "2");
}

TEST(BindingTest, InsertCountsEveryChildNodeTextNodesToo) {
    // COMMAND starts with three child nodes: the text x, the REQUEST and the text y. Position 2
    // therefore falls between the REQUEST and y, not after a second REQUEST, and a position past
    // the end, such as 99, appends.
    const struct {
        int position;
        const char *esperado;
    } casos[] = {
        {0, "<COMMAND><REQUEST/>x<REQUEST NAME=\"a\"/>y</COMMAND>"},
        {1, "<COMMAND>x<REQUEST/><REQUEST NAME=\"a\"/>y</COMMAND>"},
        {2, "<COMMAND>x<REQUEST NAME=\"a\"/><REQUEST/>y</COMMAND>"},
        {3, "<COMMAND>x<REQUEST NAME=\"a\"/>y<REQUEST/></COMMAND>"},
        {99, "<COMMAND>x<REQUEST NAME=\"a\"/>y<REQUEST/></COMMAND>"},
    };
    for (const auto &caso : casos) {
        // Loaded anew for each row, as Insert changes the document.
        const TXMLCOMMANDType c =
            carrega("<MESSAGE><COMMAND>x<REQUEST NAME=\"a\"/>y</COMMAND></MESSAGE>").COMMAND();
        c.Insert(caso.position);
        EXPECT_EQ(xmlDe(c), caso.esperado) << caso.position;
        // Count, unlike Insert, sees only the REQUEST elements: two of them among four child
        // nodes.
        EXPECT_EQ(c.Count(), 2);
    }
    // A string list writes the text of its new item.
    const TXMLString_List refs = NewMESSAGE().COMMAND().Add().DATA().ORDER_REF();
    refs.Add("b");
    // Position 0 puts this item before "b". The ampersand is given and read back plain; escaping
    // is left to the XML layer.
    refs.Insert(0, "a&b");
    EXPECT_EQ(refs.Count(), 2);
    EXPECT_EQ(refs.Items(0), "a&b");
    EXPECT_EQ(refs.Items(1), "b");
}

TEST(BindingTest, Failures) {
    // Each row is a call and a part of the error it must raise. An empty text means that the call
    // must succeed.
    const struct {
        std::function<void()> chamada;
        const char *mensagem;  // part of the error's text
    } casos[] = {
        {[] { carrega("<OTHER/>"); }, "\"OTHER\" is not MESSAGE"},
        {[] { carrega("<MESSAGE><COMMAND/></MESSAGE>").COMMAND().REQUEST(0); }, "out of bounds (0)"},
        {[] { carrega("<MESSAGE><COMMAND><REQUEST/></COMMAND></MESSAGE>").COMMAND().REQUEST(1); },
         "out of bounds (1)"},
        {[] { carrega("<MESSAGE><COMMAND><REQUEST/></COMMAND></MESSAGE>").COMMAND().REQUEST(-1); },
         "out of bounds (-1)"},
        {[] { NewMESSAGE().COMMAND().Add().PARAM().Items(0); }, "\"PARAM\" under \"REQUEST\""},
        {[] { carrega("<MESSAGE><HEADER><ID>1<X/></ID></HEADER></MESSAGE>").HEADER().ID().text(); },
         "Element \"ID\" does not contain a single text node"},
        {[] { carrega("<MESSAGE><HEADER><ID><X/></ID></HEADER></MESSAGE>").HEADER().ID().setText("2"); },
         "Element \"ID\" does not contain a single text node"},
        {[] { NewMESSAGE().HEADER().ID().text(); }, ""},  // an element without content reads empty
        {[] { carrega("<MESSAGE><HEADER/></MESSAGE>").text(); }, "Element \"MESSAGE\" does not contain"},
        {[] { carrega("<MESSAGE"); }, "not a well-formed XML document"},
    };
    // A call that returns passes only if its row expects no error; otherwise the comparison with
    // "" fails and prints "no error". Only xml::NodeError is caught, so an exception of another
    // type fails the test as a whole.
    for (const auto &caso : casos) {
        try {
            caso.chamada();
            EXPECT_STREQ(caso.mensagem, "") << "no error";
        } catch (const xml::NodeError &error) {
            // Needed because an empty text is found in every message: without this line, a row
            // that expects success would pass even when its call throws.
            EXPECT_NE(std::string(caso.mensagem), "");
            EXPECT_NE(std::string(error.what()).find(caso.mensagem), std::string::npos) << error.what();
        }
    }
    // A document without a root gets an empty MESSAGE.
    auto vazio = std::make_shared<pugi::xml_document>();
    // Only a missing root is filled in. A root with another name is refused, as the first row
    // above shows.
    EXPECT_EQ(xmlDe(GetMESSAGE(vazio)), "<MESSAGE/>");
}

TEST(BindingTest, AChildWithoutRegistrationIsAGenericNode) {
    // DESCRIPTION is a member of SPAREPART but has no wrapper class of its own, so the typed call
    // can give its text and nothing more.
    const TXMLSPAREPARTType s =
        carrega(
            "<MESSAGE><COMMAND><REQUEST><DATA><ORDER_ITEM><SPAREPART><DESCRIPTION LANG=\"pt\">Filtro &amp; "
            "óleo"
            "</DESCRIPTION></SPAREPART></ORDER_ITEM></DATA></REQUEST></COMMAND></MESSAGE>")
            .COMMAND()
            .REQUEST(0)
            .DATA()
            .ORDER_ITEM()
            .Items(0)
            .SPAREPART();
    EXPECT_EQ(s.DESCRIPTION(), QString::fromUtf8("Filtro & óleo"));
    // The way to what the typed member doesn't offer: the plain node under the same name also
    // gives access to the attribute LANG.
    const xml::Node d = s.child("DESCRIPTION");
    EXPECT_EQ(d.attribute("LANG"), "pt");
    EXPECT_EQ(d.text(), QString::fromUtf8("Filtro & óleo"));
    // An item without SPAREPART reads an empty one.
    const TXMLORDER_ITEMType vazio = NewMESSAGE().COMMAND().Add().DATA().ORDER_ITEM().Add();
    EXPECT_EQ(vazio.SPAREPART().SPAREPART_NO().text(), "");
    // Reading the part number has added both levels, SPAREPART and SPAREPART_NO, so a mere look at
    // an item changes what is later written.
    EXPECT_EQ(xmlDe(vazio), "<ORDER_ITEM><SPAREPART><SPAREPART_NO/></SPAREPART></ORDER_ITEM>");
}

TEST(BindingTest, OneNameKeepsTheRoleItsParentGivesIt) {
    // Each function writes through one DATA element and returns the node whose XML is compared,
    // which may be a child of DATA, DATA itself or, in one row, a node of another message.
    const struct {
        std::function<xml::Node(const TXMLDATAType &)> escreve;
        const char *esperado;
    } casos[] = {
        {[](const TXMLDATAType &d) {
             // Under ORDER the number is a child element with text; the next row has the same name
             // as an attribute of ORDER_ITEM. The binding must therefore choose by parent and
             // name, not by name alone.
             d.ORDER().ORDER_NO().setText("1");
             return d.ORDER();
         },
         "<ORDER><ORDER_NO>1</ORDER_NO></ORDER>"},
        {[](const TXMLDATAType &d) {
             auto i = d.ORDER_ITEM().Add();
             i.SetORDER_NO("1");
             return i;
         },
         "<ORDER_ITEM ORDER_NO=\"1\"/>"},
        {[](const TXMLDATAType &d) {
             // DATE is an element here and can carry attributes of its own, while ORDER_VALUE
             // below has DATE as a plain attribute. The setter's E_dtype stands for the XML name
             // e-dtype, which is no valid C++ name.
             d.ORDER().DATE().SetE_dtype("date");
             return d.ORDER();
         },
         "<ORDER><DATE e-dtype=\"date\"/></ORDER>"},
        {[](const TXMLDATAType &d) {
             auto v = d.ORDER().ORDER_VALUE().Add();
             v.SetDATE("d");
             return v;
         },
         "<ORDER_VALUE DATE=\"d\"/>"},
        {[](const TXMLDATAType &d) {
             // The same call, SetORDER_TYPE, writes a child element in ORDER and CONTROL_DATA but
             // an attribute in ORDER_ITEM.
             d.ORDER().SetORDER_TYPE("t");
             return d.ORDER();
         },
         "<ORDER><ORDER_TYPE>t</ORDER_TYPE></ORDER>"},
        {[](const TXMLDATAType &d) {
             auto c = d.ORDER_ITEM().Add().DAMAGE_DATA().CONTROL_DATA();
             c.SetORDER_TYPE("t");
             return c;
         },
         "<CONTROL_DATA><ORDER_TYPE>t</ORDER_TYPE></CONTROL_DATA>"},
        {[](const TXMLDATAType &d) {
             auto i = d.ORDER_ITEM().Add();
             i.SetORDER_TYPE("t");
             i.SetCUSTOMER_REF("c");
             return i;
         },
         "<ORDER_ITEM ORDER_TYPE=\"t\" CUSTOMER_REF=\"c\"/>"},
        {[](const TXMLDATAType &d) {
             d.ORDER().SetCUSTOMER_REF("c");
             return d.ORDER();
         },
         "<ORDER><CUSTOMER_REF>c</CUSTOMER_REF></ORDER>"},
        {[](const TXMLDATAType &d) {
             // BILLING_FACTOR plays both roles within one branch: a child of PACKET_INFO and an
             // attribute of the TIMEUNITS beside it. CODE is set last and still lands in the start
             // tag, being an attribute.
             auto p = d.ORDER_ITEM().Add().PACKET_INFO();
             p.BILLING_FACTOR().setText("2");
             p.TIMEUNITS().Add().SetBILLING_FACTOR("3");
             p.SetCODE("k");
             return p;
         },
         "<PACKET_INFO CODE=\"k\"><BILLING_FACTOR>2</BILLING_FACTOR><TIMEUNITS BILLING_FACTOR=\"3\"/>"
         "</PACKET_INFO>"},
        {[](const TXMLDATAType &d) {
             auto s = d.ORDER_ITEM().Add().SPAREPART();
             // A repeated text child here, hence a list with Add; under TAX_AMOUNT in the next row
             // it is a single attribute with a setter.
             s.TAXCODE().Add("V");
             return s;
         },
         "<SPAREPART><TAXCODE>V</TAXCODE></SPAREPART>"},
        {[](const TXMLDATAType &d) {
             auto v = d.ORDER().ORDER_VALUE().Add();
             v.TAX_AMOUNT().Add().SetTAXCODE("V");
             return v;
         },
         "<ORDER_VALUE><TAX_AMOUNT TAXCODE=\"V\"/></ORDER_VALUE>"},
        {[](const TXMLDATAType &d) {
             // ERROR lives under EXCEPTION, outside DATA, so this row builds its own message and
             // leaves d alone. CODE is an element here, though PACKET_INFO has it as an attribute.
             auto e = NewMESSAGE().EXCEPTION().Add();
             e.CODE().SetSRC("s");
             (void)d;
             return e;
         },
         "<ERROR><CODE SRC=\"s\"/></ERROR>"},
        // Single in one parent, repeated in another.
        {[](const TXMLDATAType &d) {
             // ORDER_REF repeats in DATA, where every Add makes another element, and is single in
             // ORDER, where a setter writes the one there is.
             d.ORDER_REF().Add("1");
             d.ORDER_REF().Add("2");
             d.ORDER().SetORDER_REF("3");
             return d;
         },
         "<DATA><ORDER_REF>1</ORDER_REF><ORDER_REF>2</ORDER_REF><ORDER><ORDER_REF>3</ORDER_REF></ORDER></"
         "DATA>"},
        {[](const TXMLDATAType &d) {
             auto o = d.ORDER();
             o.SetWAGES_SHARE("1");
             o.SetPARTS_SHARE("2");
             // The second call replaces the text of the element already there, so WAGES_SHARE
             // keeps its place before PARTS_SHARE and no third child appears.
             o.SetWAGES_SHARE("3");
             return o;
         },
         "<ORDER><WAGES_SHARE>3</WAGES_SHARE><PARTS_SHARE>2</PARTS_SHARE></ORDER>"},
        {[](const TXMLDATAType &d) {
             auto a = d.ORDER_ITEM().Add().DAMAGE_DATA().ACCOUNTING_PRINCIPLES();
             a.WAGES_SHARE().Add("1");
             a.PARTS_SHARE().Add("2");
             // The counterpart of the row above: in ACCOUNTING_PRINCIPLES the shares are lists, so
             // this adds a third element at the end and the 1 stays.
             a.WAGES_SHARE().Add("3");
             return a;
         },
         "<ACCOUNTING_PRINCIPLES><WAGES_SHARE>1</WAGES_SHARE><PARTS_SHARE>2</PARTS_SHARE><WAGES_SHARE>3</"
         "WAGES_SHARE></ACCOUNTING_PRINCIPLES>"},
        {[](const TXMLDATAType &d) {
             auto i = d.ORDER_ITEM().Add();
             i.SPAREPART().TRADE_IN().Add("1");
             // Calling SPAREPART() again reaches the same element, so both TRADE_IN items end up
             // in one SPAREPART.
             i.SPAREPART().TRADE_IN().Add("2");
             i.PACKET_INFO().SetTRADE_IN("3");
             return i;
         },
         "<ORDER_ITEM><SPAREPART><TRADE_IN>1</TRADE_IN><TRADE_IN>2</TRADE_IN></"
         "SPAREPART><PACKET_INFO><TRADE_IN>3</TRADE_IN></PACKET_INFO></ORDER_ITEM>"},
    };
    for (const auto &caso : casos) {
        // A new message for each row, so that no row sees the elements of the one before.
        const TXMLDATAType d = NewMESSAGE().COMMAND().Add().DATA();
        EXPECT_EQ(xmlDe(caso.escreve(d)), caso.esperado);
    }
}

TEST(BindingTest, TimeUnitsHasExactlyFiveAttributes) {
    const TXMLTIMEUNITSType t =
        NewMESSAGE().COMMAND().Add().DATA().ORDER_ITEM().Add().PACKET_INFO().TIMEUNITS().Add();
    // The attributes are set in the order of the table, since the written order follows the calls.
    // E_dtype, A_dtype and Int come out as e-dtype, a-dtype and int.
    t.SetBILLING_FACTOR("1");
    t.SetRESOURCE_ID("2");
    t.SetE_dtype("3");
    t.SetA_dtype("4");
    t.SetInt("5");
    t.setText("150");
    EXPECT_EQ(xmlDe(t),
              "<TIMEUNITS BILLING_FACTOR=\"1\" RESOURCE_ID=\"2\" e-dtype=\"3\" a-dtype=\"4\" "
              "int=\"5\">150</TIMEUNITS>");
    // Looked up by tag and parent together, because one tag can have other members elsewhere.
    const xmlmsg::ElementType *packet = xmlmsg::elementType("PACKET_INFO", "ORDER_ITEM");
    // An ASSERT and not an EXPECT: the loop below would follow the null pointer.
    ASSERT_NE(packet, nullptr);
    for (const xmlmsg::Member &m : packet->members)
        if (m.name == "TIMEUNITS") {
            // The attributes of a child are kept on its entry in the parent's member table. Their
            // order is compared too.
            EXPECT_EQ(m.attributes,
                      QStringList({"BILLING_FACTOR", "RESOURCE_ID", "e-dtype", "a-dtype", "int"}));
        }
}

// The members of an element type, attributes marked "@", repeated children "*".
QString membros(const char *tag, const char *parent) {
    // An unknown pair of tag and parent gives "?", which matches none of the expected lists. The
    // attributes of a child element are not shown, only those of the type itself.
    const xmlmsg::ElementType *type = xmlmsg::elementType(tag, parent);
    if (!type) return "?";
    QStringList nomes;
    for (const xmlmsg::Member &m : type->members)
        nomes << (m.node == xmlmsg::Node::Attribute ? "@" : "") + m.name +
                     (m.occurs == xmlmsg::Occurs::Repeated ? "*" : "");
    return nomes.join(' ');
}

TEST(BindingTest, ThePayloadMembersInTheirOrder) {
    // The expected lists hold attributes first, then children. Names that change role can be
    // followed from row to row: ORDER_TYPE is plain in ORDER and CONTROL_DATA but "@ORDER_TYPE" in
    // ORDER_VALUE and ORDER_ITEM. WAGES_SHARE is single in ORDER and "WAGES_SHARE*" in
    // ACCOUNTING_PRINCIPLES.
    const struct {
        const char *tag, *parent, *membros;
    } casos[] = {
        {"ORDER", "DATA",
         "@COUNTRY_CODE @REGION @DEALER @BRAND_ID @OID ORDER_NO ORDER_TYPE ORDER_STATUS DATE SERVICE_ADVISOR "
         "SCHEDULE_CODE WAGES_SHARE PARTS_SHARE ALERT_REF* ORDER_REF CUSTOMER_REF VEHICLE_REF* RECEIPT_REF "
         "ORDER_VALUE*"},
        {"ORDER_VALUE", "ORDER",
         "@COUNTRY_CODE @REGION @DEALER @BRAND_ID @INVOICE_REF @CLAIM_REF @DATE @ORDER_TYPE AMOUNT* "
         "TAX_AMOUNT* "
         "WAGES_AMOUNT* MATERIAL_AMOUNT* USED_PARTS_AMOUNT* EXCHANGE_PARTS_AMOUNT* USED_PARTS_TAX_AMOUNT* "
         "EXCHANGE_PARTS_TAX_AMOUNT* AGENCY_GOODS_AMOUNT*"},
        {"ORDER_ITEM", "DATA",
         "@COUNTRY_CODE @REGION @DEALER @BRAND_ID @ORDER_NO @OIID @PACKET_REF @ORDER_ITEM_REF "
         "@DAMAGE_CAUSING "
         "@INVOICE_REF @CLAIM_REF @CUSTOMER_REF @ORDER_TYPE @CLASS ORDER_ITEM_ID DAMAGE_DATA SPAREPART "
         "PACKET_INFO "
         "NOTE*"},
        {"DAMAGE_DATA", "ORDER_ITEM",
         "CONTROL_DATA DAMAGE_CODE DAMAGE_LOCATION SERVICE_NO CAMPAIGN_NO REPAIR_CODE REPAIR_DATE "
         "PARTS_PRODUCT_ID* "
         "DATE_OF_FITTING AGE TOW_IN ACCOUNTING_PRINCIPLES"},
        {"CONTROL_DATA", "DAMAGE_DATA", "WARRANTOR ACCOUNTING_TYPE OBJECT_TYPE ORDER_TYPE"},
        {"ACCOUNTING_PRINCIPLES", "DAMAGE_DATA", "AUTHORISATION_ID WAGES_SHARE* PARTS_SHARE* MAX_VALUE*"},
        {"SPAREPART", "ORDER_ITEM",
         "@SID @SID_REF @COUNTRY_CODE @REGION @DEALER @BRAND_ID @ORIGIN @VALUE SPAREPART_NO DESCRIPTION "
         "INVOICE_TEXT STOCKS* PRICE* TRADE_IN* STORE TAXCODE* SPAREPART_CATEGORY SPAREPART_GROUP "
         "DISPOSAL_CODE "
         "HAZARD_CLASS INTERPRETATION"},
        {"INTERPRETATION", "SPAREPART", "@TYPE INTERPRETATION_GROUP COUNT"},
        {"PACKET_INFO", "ORDER_ITEM",
         "@ORIGIN @CODE @BOOKING_ID PACKET_ID INVOICE_TEXT OBJECT_ID BILLING_FACTOR MECHANIC* TIMEUNITS* "
         "TRADE_IN "
         "PRICE* KIT"},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(membros(caso.tag, caso.parent).toStdString(), caso.membros) << caso.tag;
}

// A file that can't be opened reads as an empty string, so it fails the comparison with the
// generated text instead of being skipped. It is opened without the text flag, so a different line
// ending counts as a difference.
QString leArquivo(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(BindingTest, TheCheckedInFilesAreWhatTheGeneratorWrites) {
    const xmlmsg::BindingFiles files = xmlmsg::generateBinding();
    // Ties the sources in the tree to the table: a change to the table or the generator, or an
    // edit made by hand in the header, fails here until the files are generated again. Comparing
    // inside EXPECT_TRUE keeps both whole files out of the failure message, leaving the command to
    // run.
    EXPECT_TRUE(files.header == leArquivo(QStringLiteral(
                                    QXS_SOURCE_DIR "/collector/include/collector/workshop_order_binding.h")))
        << "run qxs-xmlmsg-binding " QXS_SOURCE_DIR;
    EXPECT_TRUE(files.source ==
                leArquivo(QStringLiteral(QXS_SOURCE_DIR "/collector/src/workshop_order_binding.cpp")))
        << "run qxs-xmlmsg-binding " QXS_SOURCE_DIR;
}

TEST(BindingTest, NinetyWrappersTwentyOneListsAndOneStringList) {
    // Counted in the generator's output, not in the file on disk, so this test also holds while
    // the checked-in header is out of date.
    const QString header = xmlmsg::generateBinding().header;
    QStringList wrappers, lists;
    // The multiline option lets ^ match at each line start; without it, only a class on the very
    // first line could be found. The capture is the element's name, ORDER_VALUE out of
    // TXMLORDER_VALUEType.
    static const QRegularExpression wrapper(QStringLiteral(R"(^class TXML(\w+)Type : public xml::Node \{)"),
                                            QRegularExpression::MultilineOption);
    // The list classes end in TypeList and derive from xml::NodeList, so neither pattern can match
    // the other's classes.
    static const QRegularExpression list(
        QStringLiteral(R"(^class TXML(\w+)TypeList : public xml::NodeList<)"),
        QRegularExpression::MultilineOption);
    for (const auto &m : wrapper.globalMatch(header)) wrappers << m.captured(1);
    for (const auto &m : list.globalMatch(header)) lists << m.captured(1);
    // One name for each wrapper class. Elements that are handled as plain text, such as
    // DESCRIPTION or INVOICE_TEXT, are not among them.
    const QStringList esperados =
        QStringLiteral(
            "BILLING_FACTOR MECHANIC TIMEUNITS SPAREPART SPAREPART_NO STOCKS STORE DISPOSAL_CODE "
            "INTERPRETATION "
            "INTERPRETATION_GROUP COUNT DAMAGE_DATA CONTROL_DATA WARRANTOR ACCOUNTING_TYPE DAMAGE_CODE "
            "DAMAGE_LOCATION "
            "SERVICE_NO CAMPAIGN_NO REPAIR_CODE REPAIR_DATE PARTS_PRODUCT_ID DATE_OF_FITTING AGE TOW_IN "
            "ACCOUNTING_PRINCIPLES MAX_VALUE ORDER_ITEM ORDER_ITEM_ID PACKET_INFO NOTE ORDER ORDER_NO "
            "ORDER_STATUS DATE "
            "SERVICE_ADVISOR SCHEDULE_CODE RECEIPT_REF ORDER_VALUE AMOUNT TAX_AMOUNT WAGES_AMOUNT "
            "MATERIAL_AMOUNT "
            "USED_PARTS_AMOUNT EXCHANGE_PARTS_AMOUNT USED_PARTS_TAX_AMOUNT EXCHANGE_PARTS_TAX_AMOUNT "
            "AGENCY_GOODS_AMOUNT "
            "MESSAGE HEADER ID AUTHENTICATION_TOKEN USER LANG_CODE COUNTRY_CODE SOURCE_APP DEST_APP FROM "
            "PARTY_ID TO "
            "CPA_ID CONVERSATION_ID SERVICE METHOD ACTION MESSAGE_ID TIMESTAMP REF_TO_MESSAGE_ID "
            "TIME_TO_LIVE "
            "ACK_REQUESTED SYNC_REPLY DUPLICATE_ELIMINATION ACKNOWLEDGEMENT REFERENCE COMMAND REQUEST PARAM "
            "DATA "
            "APPLICATION RESULT RESPONSE NOTIFICATION CATEGORY REASON STATUS EXCEPTION ERROR CODE TEXT TOPIC")
            .split(' ');
    EXPECT_EQ(wrappers.size(), 90);
    // Sorted copies, so that the order of the classes in the header doesn't matter; a name
    // missing, added or generated twice still shows.
    QStringList a = wrappers, b = esperados;
    a.sort();
    b.sort();
    EXPECT_EQ(a, b);
    lists.sort();
    // The expected names are written in sorted order already, and a new one has to go in its
    // alphabetical place. COMMAND and RESULT are absent because they serve as lists themselves.
    EXPECT_EQ(
        lists.join(' ').toStdString(),
        "AGENCY_GOODS_AMOUNT AMOUNT EXCHANGE_PARTS_AMOUNT EXCHANGE_PARTS_TAX_AMOUNT MATERIAL_AMOUNT "
        "MAX_VALUE "
        "MECHANIC NOTE ORDER_ITEM ORDER_VALUE PARAM PARTS_PRODUCT_ID REFERENCE SERVICE STOCKS TAX_AMOUNT "
        "TIMEUNITS TOPIC USED_PARTS_AMOUNT USED_PARTS_TAX_AMOUNT WAGES_AMOUNT");
    // An alias and not a class, so the patterns above don't see it. One is enough for every
    // repeated child that is only text, such as ORDER_REF under DATA.
    EXPECT_EQ(header.count("using TXMLString_List = "), 1);
}

}  // namespace
}  // namespace qxs::collector
