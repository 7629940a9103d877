/*
 * Pins the exact results of the text helpers, including those of the plain search behind
 * SeparaTagXml, which looks for names in the text and does not parse XML. The tag tests run one
 * table through both closing forms and then show where the forms differ. The others cover blanks,
 * counting and fields, and end with counting and field cutting used together.
 */
#include <gtest/gtest.h>

#include "common/string_routines.h"

using namespace qxs::common;

namespace {

// One search and its two answers: content is expected when the third argument is false, element
// when it is true.
struct TagCase {
    const char16_t *text;
    const char16_t *tag;
    const char16_t *content;
    const char16_t *element;
};

}  // namespace

TEST(SeparaTagXmlTest, CutsContentAndElementInBothClosingForms) {
    const TagCase cases[] = {
        {u"<A><B>1</B></A>", u"B", u"1", u"<B>1</B>"},
        {u"<ns2:B>x</ns2:B>", u"B", u"x", u"<ns2:B>x</ns2:B>"},
        // the name is found inside a longer name; the element's end counts from the requested name
        {u"<PRICE_LIST>7</PRICE_LIST>", u"PRICE", u"7", u"<PRICE_LIST>7</PRICE_"},
        {u"<A><B></B></A>", u"B", u"", u"<B></B>"},
        {u"<A><B>1</B><B>2</B></A>", u"B", u"1", u"<B>1</B>"},
        {u"<A><C>1</C></A>", u"B", u"", u""},   // no such tag
        {u"<A><B>1</A>", u"B", u"", u""},       // no closing tag in either form
        {u"<ns2:B>x</ns2:C>", u"B", u"", u""},  // ns2 form without its closing tag
        {u"", u"B", u"", u""},
        {u"<A><B>1</B></A>", u"", u"", u""},
    };
    // Both forms must agree on the whole table; they part only when a value contains a slash
    // followed by the name.
    for (const ClosingTag form : {ClosingTag::LessThanSlash, ClosingTag::Slash}) {
        for (const TagCase &c : cases) {
            const QString text = QString::fromUtf16(c.text);
            const QString tag = QString::fromUtf16(c.tag);
            SCOPED_TRACE(text.toStdString() + " / " + tag.toStdString() +
                         (form == ClosingTag::Slash ? " (slash)" : " (less-than slash)"));
            EXPECT_EQ(SeparaTagXml(text, tag, false, form), QString::fromUtf16(c.content));
            EXPECT_EQ(SeparaTagXml(text, tag, true, form), QString::fromUtf16(c.element));
        }
    }
}

TEST(SeparaTagXmlTest, LessThanSlashFormReadsPastASlashNameInTheValue) {
    const QString text = QStringLiteral("<A><B>http://h/Bx/y</B></A>");
    EXPECT_EQ(SeparaTagXml(text, QStringLiteral("B"), false, ClosingTag::LessThanSlash),
              QStringLiteral("http://h/Bx/y"));
    EXPECT_EQ(SeparaTagXml(text, QStringLiteral("B"), true, ClosingTag::LessThanSlash),
              QStringLiteral("<B>http://h/Bx/y</B>"));
}

TEST(SeparaTagXmlTest, SlashFormEndsAtASlashNameInTheValue) {
    const QString text = QStringLiteral("<A><B>http://h/Bx/y</B></A>");
    // The "/B" inside "/Bx" is taken for the closing tag. The content stops one character before
    // that slash, where "<" would normally stand, so the "h" is lost too.
    EXPECT_EQ(SeparaTagXml(text, QStringLiteral("B"), false, ClosingTag::Slash), QStringLiteral("http://"));
    // The element ends one character after the name, where ">" would normally stand, so the "x" is
    // included.
    EXPECT_EQ(SeparaTagXml(text, QStringLiteral("B"), true, ClosingTag::Slash),
              QStringLiteral("<B>http://h/Bx"));
}

TEST(SeparaTagXmlTest, NameInAnEarlierValueIsMatchedAsTheOpening) {
    // The plain search finds "B" in "a/B" first: the content starts after the next ">".
    const QString text = QStringLiteral("<U>a/B</U><B>1</B>");
    EXPECT_EQ(SeparaTagXml(text, QStringLiteral("B"), false, ClosingTag::LessThanSlash),
              QStringLiteral("<B>1"));
    // With the slash form that "/B" is also the closing tag, which then lies before the start.
    EXPECT_EQ(SeparaTagXml(text, QStringLiteral("B"), false, ClosingTag::Slash), QString());
}

TEST(SeparaTagXmlTest, LeavesItsArgumentsUnchanged) {
    const QString text = QStringLiteral("<B> 1 </B>");
    const QString tag = QStringLiteral("B");
    // Blanks around the value are part of the content and are kept.
    EXPECT_EQ(SeparaTagXml(text, tag, false), QStringLiteral(" 1 "));
    EXPECT_EQ(text, QStringLiteral("<B> 1 </B>"));
    EXPECT_EQ(tag, QStringLiteral("B"));
}

// Blanks inside the text go as well, so " a b " becomes "ab". Tabs, line breaks and the no-break
// space are not blanks here and stay.
TEST(AlltrimTest, RemovesEveryBlankAndOnlyBlanks) {
    EXPECT_EQ(Alltrim(QStringLiteral(" a b ")), QStringLiteral("ab"));
    EXPECT_EQ(Alltrim(QStringLiteral("\ta\u00A0b\n")), QStringLiteral("\ta\u00A0b\n"));
    EXPECT_EQ(Alltrim(QStringLiteral("   ")), QString());
    EXPECT_EQ(Alltrim(QString()), QString());
}

// The search moves on by one character after a match, so "aaaa" holds "aa" at 0, 1 and 2, which
// makes 3. Case matters, and an empty search text counts as 0.
TEST(OcorrenciasTest, CountsOverlappingOccurrences) {
    const struct {
        const char16_t *text;
        const char16_t *sub;
        int count;
    } cases[] = {
        {u"aaaa", u"aa", 3},  {u"abc", u"", 0},    {u"a/b/c", u"/", 2}, {u"", u"a", 0},
        {u"abc", u"abcd", 0}, {u"ABab", u"ab", 1}, {u"aaa", u"a", 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Ocorrencias(QString::fromUtf16(c.text), QString::fromUtf16(c.sub)), c.count)
            << QString::fromUtf16(c.text).toStdString();
}

// Fields count from 1. A number below 1 or past the last field gives an empty text, the same
// answer as for a field that is really empty, so a caller cannot tell them apart. Text without a
// separator is all field 1.
TEST(SeparaCamposTest, TakesOneFieldWithEmptyFieldsKept) {
    const QString text = QStringLiteral("a;;c");
    const QChar sep = QLatin1Char(';');
    EXPECT_EQ(SeparaCampos(text, 1, sep), QStringLiteral("a"));
    EXPECT_EQ(SeparaCampos(text, 2, sep), QString());
    EXPECT_EQ(SeparaCampos(text, 3, sep), QStringLiteral("c"));
    EXPECT_EQ(SeparaCampos(text, 0, sep), QString());
    EXPECT_EQ(SeparaCampos(text, 4, sep), QString());
    EXPECT_EQ(SeparaCampos(text, -1, sep), QString());
    EXPECT_EQ(SeparaCampos(QStringLiteral("abc"), 1, sep), QStringLiteral("abc"));
    EXPECT_EQ(SeparaCampos(QStringLiteral("x;y;"), 3, sep), QString());
    // The last component of a path is the field after the last "/".
    const QString path = QStringLiteral("Pedido/Itens/Item");
    // Two slashes make the last component field 3.
    EXPECT_EQ(SeparaCampos(path, Ocorrencias(path, QStringLiteral("/")) + 1, QLatin1Char('/')),
              QStringLiteral("Item"));
}
