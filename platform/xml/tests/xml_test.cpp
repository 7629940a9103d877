/*
 * Exercises the XML helpers on small in-memory inputs. Some tests load text into a tree, query it
 * by XPath and compare the text of the matches. The others run straight on strings, several from
 * tables that pair each input with its expected answer.
 */
#include <gtest/gtest.h>

#include "xml/xml.h"

using namespace qxs::xml;

TEST(Xml, DeclaredEncodingIsIgnoredForDecodedText) {
    pugi::xml_document doc;
    // The declaration names a single-byte encoding while the parser receives UTF-8; if it were
    // obeyed, each accented letter would come back as two characters.
    ASSERT_TRUE(load(doc, QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><A>Ação €</A>")));
    EXPECT_EQ(textOf(selectFirst(doc, QStringLiteral("/A"))), QStringLiteral("Ação €"));
}

TEST(Xml, ExternalEntitiesAreNeverResolved) {
    const QString text = QStringLiteral(
        "<?xml version=\"1.0\"?><!DOCTYPE A [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><A>&x;</A>");
    pugi::xml_document doc;
    // A refused document passes as well; if it loads, the reference must not have turned into file
    // contents.
    if (load(doc, text)) {
        EXPECT_FALSE(textOf(selectFirst(doc, QStringLiteral("/A"))).contains(QStringLiteral("root:")));
    }
}

TEST(Xml, TextJoinsEveryTextAndCdataInside) {
    pugi::xml_document doc;
    ASSERT_TRUE(load(doc, QStringLiteral("<A> a<B>b</B><![CDATA[<c>]]>&amp;</A>")));
    // The pieces join in document order with nothing between them: " a", "b", "<c>" and "&". The
    // leading blank stays because textOf does not trim.
    EXPECT_EQ(textOf(selectFirst(doc, QStringLiteral("/A"))), QStringLiteral(" ab<c>&"));
    EXPECT_EQ(textOf(selectFirst(doc, QStringLiteral("/A/B/text()"))), QStringLiteral("b"));
    EXPECT_EQ(trimXmlSpace(QStringLiteral(" \r\n\tx y\n ")), QStringLiteral("x y"));
}

TEST(Xml, AttributesAndMatchesInDocumentOrder) {
    pugi::xml_document doc;
    ASSERT_TRUE(load(doc, QStringLiteral("<A><P N=\"1\"/><Q><P N=\"2\"/></Q><P N=\"3\"/></A>")));
    const pugi::xpath_node_set nodes = select(doc, QStringLiteral("//P"));
    ASSERT_EQ(nodes.size(), 3u);
    // The second match is the P nested in Q, ahead of the shallower third one. Pairing the
    // attribute with its element builds the same kind of node that an attribute XPath returns.
    EXPECT_EQ(textOf(pugi::xpath_node(nodes[1].node().attribute("N"), nodes[1].node())), QStringLiteral("2"));
    EXPECT_EQ(textOf(selectFirst(doc, QStringLiteral("//P/@N"))), QStringLiteral("1"));
    EXPECT_FALSE(selectFirst(doc, QStringLiteral("/Z")));
}

TEST(Xml, InvalidXPathThrows) {
    pugi::xml_document doc;
    ASSERT_TRUE(load(doc, QStringLiteral("<A/>")));
    EXPECT_THROW(select(doc, QStringLiteral("/A[")), XPathError);
}

TEST(Xml, WellFormedness) {
    struct Case {
        const char *text;
        bool ok;
    };
    for (const Case &c :
         {Case{"<A><B/></A>", true}, Case{"<?xml version=\"1.0\"?>\r\n<A/>\r\n", true},
          Case{"<A><B></A>", false}, Case{"<A/><B/>", false}, Case{"", false}, Case{"text", false},
          // What pugixml loads but XML forbids.
          Case{"<A x=\"1\" x=\"2\"/>", false}, Case{"<A>a & b</A>", false}, Case{"<A x=\"<\"/>", false},
          Case{"<A>&nbsp;</A>", false}, Case{"<A>\x01</A>", false}, Case{"<A>]]></A>", false},
          // References, CDATA and a prefix without a declaration are fine.
          Case{"<A>&amp;&#231;<![CDATA[<&]]></A>", true}, Case{"<ns2:A>x</ns2:A>", true}}) {
        // The source text is streamed so that a failure names its case.
        EXPECT_EQ(isWellFormed(QString::fromUtf8(c.text)), c.ok) << c.text;
    }
}

TEST(Xml, EscapeMarkupCharacters) {
    // The apostrophe is the one quote that stays as it is.
    EXPECT_EQ(escape(QStringLiteral("a<b>&\"c'")), QStringLiteral("a&lt;b&gt;&amp;&quot;c'"));
}

TEST(Xml, UnescapeDecodesEntitiesAndReferences) {
    // Decimal 231 is 0xE7, "ç", and hexadecimal 20AC is "€", so both number bases are covered.
    EXPECT_EQ(unescape(QStringLiteral("a&amp;b&lt;&gt;&quot;&apos;&#231;&#x20AC;")),
              QStringLiteral("a&b<>\"'ç€"));
    // Unknown or broken references stay as they are.
    EXPECT_EQ(unescape(QStringLiteral("&x; & &#xD800; &;")), QStringLiteral("&x; & &#xD800; &;"));
    EXPECT_EQ(unescape(escape(QStringLiteral("<\"&>"))), QStringLiteral("<\"&>"));
}

TEST(Xml, NamesThatADomAccepts) {
    struct Caso {
        QString nome;
        bool aceito;
    };
    // The middle dot and the combining accent are accepted after a first letter, but the dot
    // cannot start a name. An empty name and half of a surrogate pair are refused.
    const Caso casos[] = {
        {"MESSAGE", true}, {"_a", true},       {"a-b.c", true},   {"x:y", true},
        {"Ação", true},    {QString(), false}, {"1A", false},     {"-a", false},
        {"a b", false},    {"a<b", false},     {"a&", false},     {".a", false},
        {"a\u00B7", true}, {"\u00B7a", false}, {"a\u0301", true}, {QString(QChar(0xD800)), false},
    };
    for (const Caso &c : casos) EXPECT_EQ(qxs::xml::isXmlName(c.nome), c.aceito) << c.nome.toStdString();
}

TEST(Xml, CharactersThatXml10Allows) {
    struct Caso {
        QString texto;
        bool aceito;
    };
    // This character takes two UTF-16 units, so par.left(1) below is a high surrogate without its
    // partner.
    const QString par = QString::fromUcs4(U"\U0001F600");
    // Empty text passes here, unlike in the name check, since it holds no forbidden character.
    const Caso casos[] = {
        {"", true},
        {"a\tb\r\nc", true},
        {"<&\"'>", true},
        {par, true},
        {QString("a") + QChar(0x01), false},
        {QString("a") + QChar(0x1F), false},
        {QString(QChar(0xFFFE)), false},
        {QString(QChar(0xFFFF)), false},
        {QString(QChar(0xDC00)) + "a", false},
        {par.left(1), false},
    };
    for (const Caso &c : casos) EXPECT_EQ(qxs::xml::isXmlChars(c.texto), c.aceito) << c.texto.toStdString();
}
