/*
 * Checks the text routines that turn a stored output layout into XML: splitting text into lines,
 * cleaning values, marking repeated groups and writing elements. Stored text is a run of logical
 * lines, each closed by a backslash and cut into fields by semicolons. MarcaLoopsLayout takes
 * lines of seven fields behind a prefix ending in "[$]", strips that prefix and puts start and end
 * markers around groups. MontaXmlLayout reads six fields, so the columns field must be gone before
 * a line reaches it. Each test feeds literal text and shares no state with the others.
 */
#include <gtest/gtest.h>

#include "common/layout_routines.h"
#include "qstring_printer.h"
#include "xml/xml.h"

using namespace qxs::common;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The parts are joined, not terminated: no CRLF follows the last one, so an expected text built
// here also checks that the output stops right after its final line.
QString lines(std::initializer_list<const char *> parts) {
    QStringList list;
    for (const char *p : parts) list.append(QString::fromUtf8(p));
    return list.join(kCrLf);
}

}  // namespace

// Pieces are numbered from 1. Piece 0 and a piece past the end come back empty instead of failing,
// so a caller cannot tell them from a piece that is really empty.
TEST(LayoutLines, RetornaLinhaSplitsAtSeparatorAnyCaseAndLineBreaks) {
    const QString text = QStringLiteral("a[$]b");
    EXPECT_EQ(RetornaLinha(text, 1, QStringLiteral("[$]")), QStringLiteral("a"));
    EXPECT_EQ(RetornaLinha(text, 2, QStringLiteral("[$]")), QStringLiteral("b"));
    EXPECT_EQ(RetornaLinha(text, 3, QStringLiteral("[$]")), QString());
    EXPECT_EQ(RetornaLinha(text, 0, QStringLiteral("[$]")), QString());
    EXPECT_EQ(RetornaLinha(QStringLiteral("xSEPy"), 2, QStringLiteral("sep")), QStringLiteral("y"));
    // A lone CR inside a line also splits it.
    EXPECT_EQ(RetornaLinha(QStringLiteral("a\rb[$]c"), 2, QStringLiteral("[$]")), QStringLiteral("b"));
}

// CRLF, LF and a lone CR each end a line, and a break at the very end adds no extra line. So
// "\r\n" holds one empty line, while an empty text holds none.
TEST(LayoutLines, StringListTextSemantics) {
    EXPECT_EQ(linhasDoTexto(QStringLiteral("a\r\nb\nc\rd\r\n")), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(linhasDoTexto(QStringLiteral("\r\n")), QStringList{QString()});
    EXPECT_TRUE(linhasDoTexto(QString()).isEmpty());
    EXPECT_EQ(textoDasLinhas({"a", "b"}), QStringLiteral("a\r\nb\r\n"));
}

TEST(LayoutLines, SeparaLinhasDropsTextAfterLastBackslash) {
    // The list starts with "old" to show that the call replaces its contents rather than adding to
    // them. Only a backslash ends a logical line, so "c", which has none after it, is dropped.
    QStringList list{"old"};
    SeparaLinhas(QStringLiteral("a\\\r\nb\\c"), list, QString());
    EXPECT_EQ(list, (QStringList{"a", "b"}));
    // The second argument is appended to each line found, which here puts back the backslash that
    // the split removed.
    EXPECT_EQ(SeparaLinhas(QStringLiteral("a\\\nb\\"), QStringLiteral("\\")), (QStringList{"a\\", "b\\"}));
    EXPECT_TRUE(SeparaLinhas(QStringLiteral("no line end")).isEmpty());
    // Empty logical lines are kept; a lone CR stays inside the line.
    EXPECT_EQ(SeparaLinhas(QStringLiteral("\\x\ry\\")), (QStringList{"", "x\ry"}));
}

TEST(LayoutLines, SmallCleaners) {
    EXPECT_EQ(LimpaValorLayout(QStringLiteral("a\\b!c#d")), QStringLiteral("a b c d"));
    EXPECT_EQ(RetiraQuebraLinha(QStringLiteral("a\r\nb\nc\rd")), QStringLiteral("abc\rd"));
    // The whole slot goes, tags and column name together, at each place it occurs. An opening tag
    // with no closing tag stays in the text as it is.
    EXPECT_EQ(RetiraTagsValor(QStringLiteral("x<OU>A</OU>y<OU>A</OU>z")), QStringLiteral("xyz"));
    EXPECT_EQ(RetiraTagsValor(QStringLiteral("<IN>V</IN>-<OU>B</OU>-<OU>open")),
              QStringLiteral("--<OU>open"));
    const NoCaminho no = UltimoNoCaminho(QStringLiteral("/MESSAGE/RESULT/CODE"));
    EXPECT_EQ(no.profundidade, 3);
    EXPECT_EQ(no.nome, QStringLiteral("CODE"));
}

// Items are parted by "|" and each one written brings its own leading space, so the result can
// follow an element name directly. Blank items vanish, which is why "A=1||B=2" gives just two
// attributes. Names and values are not trimmed: " A = 1 " keeps its inner spaces.
TEST(LayoutLines, MontaAtributos) {
    struct Case {
        const char *items;
        const char *expected;
    };
    for (const Case &c : {
             Case{"", ""},
             Case{"   ", ""},
             Case{"A=1", " A=\"1\""},
             Case{"A=1||B=2", " A=\"1\" B=\"2\""},
             Case{" A = 1 ", "  A =\" 1 \""},
             Case{"A", " A=\"\""},
             // The value is everything after the first "=" (base64 padding, URLs).
             Case{"K=YWJj==|U=http://x?a=b", " K=\"YWJj==\" U=\"http://x?a=b\""},
         }) {
        EXPECT_EQ(MontaAtributos(QString::fromUtf8(c.items)), QString::fromUtf8(c.expected)) << c.items;
    }
}

// A 1 in the fourth field makes a line a group. Its line becomes a start marker with the group's
// name and columns, and the name disappears from the paths below it: PRINCIPAL/VEICULOS/VEICULO
// ends up directly under DATA. In these layouts the first group is flagged S and later ones N.
TEST(MarcaLoopsLayout, NestedGroupsGetMarkersAndLoseGroupingNames) {
    const QString stored = lines({
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\\",
        "1|0|0[$]/MESSAGE;;;0;;;S\\",
        "2|1|0[$]/MESSAGE/RESULT;;;0;;;S\\",
        "3|2|0[$]/MESSAGE/RESULT/DATA;;;0;;;S\\",
        "4|3|0[$]/MESSAGE/RESULT/DATA/PRINCIPAL;;;1;CODIGO_CLIENTE;;N\\",
        "5|4|0[$]/MESSAGE/RESULT/DATA/PRINCIPAL/CLIENTE;<OU>NOME</OU>;;0;;;S\\",
        "6|4|1[$]/MESSAGE/RESULT/DATA/PRINCIPAL/VEICULOS;;;1;CHASSI;;N\\",
        "7|6|0[$]/MESSAGE/RESULT/DATA/PRINCIPAL/VEICULOS/VEICULO;<OU>CHASSI</OU>;;0;;;S\\",
        "8|2|1[$]/MESSAGE/RESULT/FIM;x;;0;;;S\\",
    });
    // FIM lies outside both groups, so both end markers come before it, the inner one first. An
    // end marker repeats the text of its start marker, which lets the two be paired.
    const QString expected = lines({
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\\",
        "/MESSAGE;;;0;;;S\\",
        "/MESSAGE/RESULT;;;0;;;S\\",
        "/MESSAGE/RESULT/DATA;;;0;;;S\\",
        "#LOOPINI;PRINCIPAL|S;CODIGO_CLIENTE\\",
        "/MESSAGE/RESULT/DATA/CLIENTE;<OU>NOME</OU>;;0;;;S\\",
        "#LOOPINI;VEICULOS|N;CHASSI\\",
        "/MESSAGE/RESULT/DATA/VEICULO;<OU>CHASSI</OU>;;0;;;S\\",
        "#LOOPFIM;VEICULOS|N;CHASSI\\",
        "#LOOPFIM;PRINCIPAL|S;CODIGO_CLIENTE\\",
        "/MESSAGE/RESULT/FIM;x;;0;;;S\\",
    });
    EXPECT_EQ(MarcaLoopsLayout(stored), expected);
}

TEST(MarcaLoopsLayout, WithoutGroupsLinesLoseTheirPrefixes) {
    const QString stored = QStringLiteral("1|0|0[$]/A;;;0;;;S\\\r\n2|1|0[$]/A/B;1;;0;;;S\\\r\n");
    EXPECT_EQ(MarcaLoopsLayout(stored), QStringLiteral("/A;;;0;;;S\\\r\n/A/B;1;;0;;;S\\"));
}

// OUTRO does not begin with PRINCIPAL's path, so the first group closes before the second opens.
// OUTRO has no line after it to close it and gets its end marker at the end of the text; its empty
// columns field still leaves the last semicolon.
TEST(MarcaLoopsLayout, GroupRunningToTheEndAndSecondGroupNotNested) {
    const QString stored = lines({
        "1|0|0[$]/M;;;0;;;S\\",
        "2|1|0[$]/M/PRINCIPAL;;;1;C;;N\\",
        "3|2|0[$]/M/PRINCIPAL/X;<OU>C</OU>;;0;;;S\\",
        "4|1|1[$]/M/OUTRO;;;1;;;N\\",
        "5|4|0[$]/M/OUTRO/Y;1;;0;;;S\\",
    });
    const QString expected = lines({
        "/M;;;0;;;S\\",
        "#LOOPINI;PRINCIPAL|S;C\\",
        "/M/X;<OU>C</OU>;;0;;;S\\",
        "#LOOPFIM;PRINCIPAL|S;C\\",
        "#LOOPINI;OUTRO|N;\\",
        "/M/Y;1;;0;;;S\\",
        "#LOOPFIM;OUTRO|N;\\",
    });
    EXPECT_EQ(MarcaLoopsLayout(stored), expected);
}

TEST(MarcaLoopsLayout, PlainPrefixMatchAndValuesLoseGroupingNameToo) {
    // '/A/BC' lies inside a group '/A/B'; a value holding "/B/" loses the grouping name as well.
    const QString stored = lines({
        "1|0|0[$]/A;;;0;;;S\\",
        "2|1|0[$]/A/B;;;1;;;N\\",
        "3|2|0[$]/A/B/X;url/B/y;;0;;;S\\",
        "4|1|1[$]/A/BC;1;;0;;;S\\",
        "5|1|2[$]/A/Z;1;;0;;;S\\",
    });
    // The end marker comes only before /A/Z, the first path that does not start with "/A/B".
    const QString expected = lines({
        "/A;;;0;;;S\\",
        "#LOOPINI;B|S;\\",
        "/A/X;url/y;;0;;;S\\",
        "/A/BC;1;;0;;;S\\",
        "#LOOPFIM;B|S;\\",
        "/A/Z;1;;0;;;S\\",
    });
    EXPECT_EQ(MarcaLoopsLayout(stored), expected);
}

// The six fields are path, value, attributes, group flag, value if null and the mandatory flag.
// With N, a blank element is left out along with its descendants until a path outside it appears;
// with S it is written even when blank. An unfilled slot counts as blank, so "<OU>X</OU>" with
// "def" as value if null gives "def".
TEST(MontaXmlLayout, ElementsTextsAndLeftOutParts) {
    struct Case {
        const char *name;
        QString layout;
        QString expected;
    };
    const Case cases[] = {
        {"nesting and closing",
         lines({"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\\", "/MESSAGE;;;0;;S\\",
                "/MESSAGE/RESULT;;;0;;S\\", "/MESSAGE/RESULT/CODE;1;;0;;S\\"}),
         lines({"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<MESSAGE>", "    <RESULT>",
                "        <CODE>1</CODE>", "    </RESULT>", "</MESSAGE>"})},
        {"mandatory N blank leaves out its whole subtree",
         lines({"/M;;;0;;S\\", "/M/A;##ERRO_BRANCO##;;0;;N\\", "/M/A/B;;;0;;S\\", "/M/A/B/C;x;;0;;S\\",
                "/M/A/D;y;;0;;S\\", "/M/E;z;;0;;S\\"}),
         lines({"<M>", "    <E>z</E>", "</M>"})},
        {"layout ending inside a left-out element",
         lines({"/M;;;0;;S\\", "/M/K;k;;0;;S\\", "/M/A;;;0;;N\\", "/M/A/B;;;0;;S\\", "/M/A/B/C;x;;0;;S\\"}),
         lines({"<M>", "    <K>k</K>", "</M>"})},
        {"blank marker with S is written empty", lines({"/M;;;0;;S\\", "/M/NAME;##ERRO_BRANCO##;;0;;S\\"}),
         lines({"<M>", "    <NAME></NAME>", "</M>"})},
        {"ignore marker with S is written as text", lines({"/M;;;0;;S\\", "/M/NAME;##IGNORAR##;;0;;S\\"}),
         lines({"<M>", "    <NAME>##IGNORAR##</NAME>", "</M>"})},
        {"value-if-null used for a blank value", lines({"/M;;;0;;S\\", "/M/A;<OU>X</OU>;;0;def;N\\"}),
         lines({"<M>", "    <A>def</A>", "</M>"})},
        {"empty-value marker opens a container",
         lines({"/M;;;0;;S\\", "/M/C;##ERRO_BRANCO##;;0;##VALOR_VAZIO##;N\\", "/M/C/X;1;;0;;S\\",
                "/M/D;2;;0;;S\\"}),
         lines({"<M>", "    <C>", "        <X>1</X>", "    </C>", "    <D>2</D>", "</M>"})},
        {"attributes with a blank item dropped and slots removed",
         lines({"/M;;A=1|B=##ERRO_BRANCO##|C=3;0;;S\\", "/M/X;v<OU>Q</OU>;K=<IN>Z</IN>;0;;S\\"}),
         lines({"<M A=\"1\" C=\"3\">", "    <X K=\"\">v</X>", "</M>"})},
        {"an empty leaf followed by a sibling is closed",
         lines({"/M;;;0;;S\\", "/M/A;;;0;;S\\", "/M/B;1;;0;;S\\", "/M/C;##VALOR_VAZIO##;;0;;S\\"}),
         lines({"<M>", "    <A>", "    </A>", "    <B>1</B>", "    <C>", "    </C>", "</M>"})},
        {"trimmed fields", lines({" /M ; ;; 0 ; ; S \\", "/M/A; a b ;;0;;S\\"}),
         lines({"<M>", "    <A>a b</A>", "</M>"})},
    };
    for (const Case &c : cases) {
        const QString xml = MontaXmlLayout(c.layout);
        EXPECT_EQ(xml, c.expected) << c.name;
        // Comparing text alone would accept a wrongly nested expectation, so the result is parsed
        // as well.
        EXPECT_TRUE(qxs::xml::isWellFormed(xml)) << c.name;
    }
}

TEST(MontaXmlLayout, AttributeItemsWithBlankMarker) {
    EXPECT_EQ(MontaXmlLayout(QStringLiteral("/M;1;A=1|B=##ERRO_BRANCO##|C=3;0;;S\\")),
              QStringLiteral("<M A=\"1\" C=\"3\">1</M>"));
    // Dropping the first item must not leave a stray separator or an attribute with no name in
    // front of C.
    EXPECT_EQ(MontaXmlLayout(QStringLiteral("/M;1;B=##ERRO_BRANCO##|C=3;0;;S\\")),
              QStringLiteral("<M C=\"3\">1</M>"));
    // Text of the item after the marker joins the item before it; every marker is handled.
    EXPECT_EQ(MontaXmlLayout(QStringLiteral("/M;1;A=1|B=x##ERRO_BRANCO##y|C=##ERRO_BRANCO##;0;;S\\")),
              QStringLiteral("<M A=\"1y\">1</M>"));
}
