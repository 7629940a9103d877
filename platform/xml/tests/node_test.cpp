/*
 * Pins how views behave over a shared document: one test loads text and reads it back, the other
 * builds a tree from an empty document. Both compare the whole printed markup, so attribute order,
 * child order and escaping count as well as the values.
 */
#include <gtest/gtest.h>

#include "xml/node.h"

using namespace qxs::xml;

TEST(NodeTest, ALoadedDocumentDropsWhitespaceOnlyTextAndAViewKeepsItsDocumentAlive) {
    Node item;
    {
        const Document d = loadDocument(QStringLiteral("<A>\r\n  <B x=\"1\"> b </B>\r\n  <B/>\r\n</A>"));
        item = Node(d, d->document_element()).item(QStringLiteral("B"), 0);
    }
    // The handle d is already destroyed here, so these reads rely on the share of the document
    // that item holds.
    EXPECT_EQ(item.text(), QStringLiteral(" b "));
    EXPECT_EQ(item.attribute(QStringLiteral("x")), QStringLiteral("1"));
    EXPECT_EQ(Node(item.document(), item.document()->document_element()).xml(),
              QStringLiteral("<A><B x=\"1\"> b </B><B/></A>"));
    EXPECT_THROW(loadDocument(QStringLiteral("<A>")), NodeError);
}

TEST(NodeTest, ReachingCreatesWritingEscapesAndTextNeedsOneTextNode) {
    const Document d = newDocument();
    const Node a(d, d->append_child("A"));
    a.setAttribute(QStringLiteral("q"), QStringLiteral("\"<&"));
    a.child(QStringLiteral("C")).setText(QStringLiteral("x<y"));
    // This read creates the attribute, hence the empty absent in the markup printed next.
    EXPECT_EQ(a.attribute(QStringLiteral("absent")), QString());
    EXPECT_EQ(a.xml(), QStringLiteral("<A q=\"&quot;&lt;&amp;\" absent=\"\"><C>x&lt;y</C></A>"));
    EXPECT_THROW(a.text(), NodeError);
    EXPECT_THROW(a.setText(QStringLiteral("z")), NodeError);
    StringList(a, QStringLiteral("S")).Insert(0, QStringLiteral("s"));
    EXPECT_EQ(a.xml(), QStringLiteral("<A q=\"&quot;&lt;&amp;\" absent=\"\"><S>s</S><C>x&lt;y</C></A>"));
}
