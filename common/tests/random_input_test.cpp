// Seeded random inputs (deterministic and bounded) for the layout routines and the reply builder: any text
// gives an answer without a crash or a hang, and well-formed inputs give well-formed XML.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <random>
#include <tuple>

#include "common/layout_routines.h"
#include "common/xml_reply.h"
#include "layout_expansion.h"
#include "qstring_printer.h"
#include "xml/xml.h"

using namespace qxs::common;

namespace {

// Rounds for each test. Every test seeds its own generator, so its inputs do not depend on which
// other tests ran before it.
constexpr int kRounds = 300;

// Source of all the random choices here. The inputs depend on the seed and on the order of the
// draws, so adding or removing one draw changes everything generated after it in that test. The
// engine's sequence is fixed by the C++ standard but the distribution's mapping is not, so another
// standard library may give other inputs for the same seed.
class Random {
public:
    explicit Random(unsigned seed) : engine_(seed) {}
    // Gives 0 to n - 1, both included, so n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }
    bool chance(int percent) { return below(100) < percent; }
    // The list must not be empty. The result refers to an element of the list, so it is valid only
    // as long as the list is.
    template <typename T>
    const T &pick(const QList<T> &items) {
        return items.at(below(static_cast<int>(items.size())));
    }
    // The length is drawn from 0 to maxLength, so an empty word is a normal result. Repeating a
    // character in the alphabet makes it more likely.
    QString word(int maxLength, const QString &alphabet) {
        QString text;
        const int length = below(maxLength + 1);
        for (int i = 0; i < length; ++i) text += alphabet.at(below(static_cast<int>(alphabet.size())));
        return text;
    }

private:
    std::mt19937 engine_;
};

// --- any text ---

TEST(RandomInput, LayoutRoutinesTakeAnyText) {
    Random random(20240305);
    const QList<QString> pieces{"\\",
                                ";",
                                "|",
                                "/",
                                "=",
                                "[$]",
                                "\r\n",
                                "\n",
                                "\r",
                                "<?xml",
                                "#LOOPINI;",
                                "#LOOPFIM;",
                                "#FIM#",
                                "1",
                                "0",
                                "S",
                                "N",
                                "##ERRO_BRANCO##",
                                "##IGNORAR##",
                                "##VALOR_VAZIO##",
                                "##OCNARB_ORRE##",
                                "<OU>",
                                "</OU>",
                                "<IN>",
                                "</IN>",
                                "!!ATRIB!!",
                                "A",
                                "B",
                                "/A",
                                "/A/B",
                                "PRINCIPAL",
                                "  ",
                                "<",
                                ">",
                                "&",
                                "\""};
    for (int round = 0; round < kRounds; ++round) {
        QString text;
        // From 0 to 59 pieces, so the empty text is among the possible inputs. The results below
        // are dropped: the test is that each call returns.
        const int count = random.below(60);
        for (int i = 0; i < count; ++i) text += random.pick(pieces);
        const QString marked = MarcaLoopsLayout(text);
        MontaXmlLayout(text);
        // The marked text goes in too, so the builder also meets what the marking step really
        // produces, and not just the stray loop marks among the pieces.
        MontaXmlLayout(marked);
        RetiraTagsValor(text);
        MontaAtributos(text);
        RetornaLinha(text, random.below(5), random.pick(pieces));
        SeparaLinhas(text, QStringLiteral("\\"));
        LimpaValorLayout(text);
    }
}

TEST(RandomInput, ReplyRoutinesTakeAnyText) {
    Random random(77);
    const QList<QString> pieces{"<",
                                ">",
                                "/",
                                "DATA",
                                "<DATA>",
                                "</DATA>",
                                "ORDER_ITEM",
                                "NAME=\"",
                                "VALUE=\"",
                                "\"",
                                "\r\n",
                                "\n",
                                "MESSAGE",
                                "<MESSAGE>",
                                "</MESSAGE>",
                                "&",
                                "&amp;",
                                "<![CDATA[",
                                "]]>",
                                "<!--",
                                "-->",
                                "VEHICLE_REF ORIGIN=\"\"",
                                " ",
                                "x",
                                "\u00EF\u00BB\u00BF"};
    for (int round = 0; round < kRounds; ++round) {
        QString text;
        const int count = random.below(50);
        for (int i = 0; i < count; ++i) text += random.pick(pieces);
        // The same text goes into every argument, so broken markup reaches the short fields as
        // well as the request itself.
        MontaMensagemRetorno(text, text, text, text, text, text, text, text, text, text);
        LeValorXPath(text, QStringLiteral("/MESSAGE"), QString(), 0);
        LeValorXPath(text, QStringLiteral("//DATA"), QStringLiteral("NAME"), 2);
        RetiraBOM(text);
        encodeIso88591(text);
    }
}

// --- well-formed layouts ---

struct Node {
    QString name;
    int depth = 1;
    QList<int> children;
};

// A random element tree in tree order; node 0 is the root.
QList<Node> randomTree(Random &random, int size) {
    QList<Node> nodes{{QStringLiteral("ROOT"), 1, {}}};
    for (int i = 1; i < size; ++i) {
        // The parent is drawn from the nodes made so far, so it always comes before its child and
        // no cycle can arise. Node 1 always hangs under the root; node 2 hangs under node 0 or
        // node 1. Children of one node may be far apart in the list, which is why the writers
        // below recurse through children instead of walking the list.
        const int parent = random.below(static_cast<int>(nodes.size()));
        // Just five names, E0 to E4, so siblings often share a name and the same path then appears
        // on more than one line.
        nodes.append({QStringLiteral("E") + QString::number(random.below(5)), nodes[parent].depth + 1, {}});
        nodes[parent].children.append(i);
    }
    return nodes;
}

// Builds up to three attributes joined by "|", for example "A0=a=b|A1=xy". The number in each name
// keeps names unique within an element, since XML forbids a repeated attribute. The value "a=b"
// checks that only the first "=" separates name from value.
QString randomAttributes(Random &random) {
    QStringList items;
    const int count = random.below(4);
    for (int i = 0; i < count; ++i) {
        const int kind = random.below(4);
        const QString value = kind == 0   ? QStringLiteral("##ERRO_BRANCO##")
                              : kind == 1 ? QStringLiteral("a=b")
                              : kind == 2 ? QStringLiteral("<OU>C</OU>")
                                          : random.word(5, QStringLiteral("xyz 9"));
        items.append(QStringLiteral("A") + QString::number(i) + u'=' + value);
    }
    // A blank item at the end, or as the only item when no attribute was drawn, must not spoil the
    // element.
    if (random.chance(20)) items.append(QStringLiteral(" "));
    return items.join(u'|');
}

// Leaves take any value; an element with children takes none that comes out as text (an element with
// text is closed on its own line, so children need an element that stays open or is left out).
QString randomLine(Random &random, const QString &path, bool hasChildren) {
    static const QList<QString> leafValues{"",
                                           "v",
                                           "1 2",
                                           "##ERRO_BRANCO##",
                                           "##IGNORAR##",
                                           "##VALOR_VAZIO##",
                                           "<OU>X</OU>",
                                           "a<OU>X</OU>b",
                                           "<IN>Y</IN>"};
    static const QList<QString> leafIfNull{"", "", "d", "##VALOR_VAZIO##", "##IGNORAR##"};
    static const QList<std::pair<QString, QString>> containers{{"", ""},
                                                               {"", "##VALOR_VAZIO##"},
                                                               {"##VALOR_VAZIO##", ""},
                                                               {"##ERRO_BRANCO##", "##VALOR_VAZIO##"},

                                                               {"##ERRO_BRANCO##", ""}};
    QString value = random.pick(leafValues);
    QString ifNull = random.pick(leafIfNull);
    QString mandatory = random.chance(40) ? QStringLiteral("N") : QStringLiteral("S");
    if (hasChildren) {
        // Value and substitute are replaced as a pair, because a container is valid only in
        // certain combinations of the two.
        std::tie(value, ifNull) = random.pick(containers);
        // With no substitute for the blank value, the element has to be one that may be left out,
        // so it is never marked "S" here.
        if (value == QStringLiteral("##ERRO_BRANCO##") && ifNull.isEmpty()) mandatory = QStringLiteral("N");
    }
    return path + u';' + value + u';' + randomAttributes(random) + QStringLiteral(";0;") + ifNull + u';' +
           mandatory + u'\\';
}

void appendLines(Random &random, const QList<Node> &nodes, int index, const QString &parentPath,
                 QStringList &lines) {
    // Writes a parent's line before those of its children, depth first, and hands its own path
    // down, so a grandchild's line starts with something like "/ROOT/E1/E4".
    const Node &node = nodes[index];
    const QString path = parentPath + u'/' + node.name;
    QString line = randomLine(random, path, !node.children.isEmpty());
    if (index == 0) line = path + QStringLiteral(";;;0;;S\\");  // the root is always written, as a container
    lines.append(line);
    for (const int child : node.children) appendLines(random, nodes, child, path, lines);
}

TEST(RandomInput, WellFormedLayoutLinesGiveWellFormedXml) {
    Random random(4242);
    for (int round = 0; round < kRounds; ++round) {
        // Between 1 and 25 nodes. With 1 the layout is the declaration and a root without
        // children.
        const QList<Node> nodes = randomTree(random, 1 + random.below(25));
        QStringList lines{QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\\")};
        appendLines(random, nodes, 0, QString(), lines);
        const QString layout = lines.join(QStringLiteral("\r\n"));
        const QString xml = MontaXmlLayout(layout);
        ASSERT_TRUE(qxs::xml::isWellFormed(xml)) << layout.toStdString() << "\n---\n" << xml.toStdString();
    }
}

// A stored output layout with groups ("G<n>X" names, never an element name), expanded with random row
// counts as an interpreter would, gives a well-formed answer.
void appendStoredLines(Random &random, const QList<Node> &nodes, int index, const QString &parentPath,
                       const QList<bool> &isGroup, QStringList &lines, int &id) {
    const Node &node = nodes[index];
    // The node's index makes each group name unique, as in "G7X", so the row table can hold a
    // separate count for each group. Element names are "ROOT" or start with "E", so the two kinds
    // cannot be confused.
    const QString name = isGroup[index] ? QStringLiteral("G%1X").arg(index) : node.name;
    const QString path = parentPath + u'/' + name;
    // The counter is shared by reference through the whole recursion and raised before use, so the
    // ids run 1, 2, 3 in the order of the lines.
    const QString prefix = QStringLiteral("%1|0|0[$]").arg(++id);
    if (isGroup[index]) {
        // A group line has seven fields, with "1" where an element has "0" and a column name in
        // the fifth. Node 3 as the fifth line written gives "5|0|0[$]/ROOT/G3X;;;1;C3;;N\" when it
        // hangs under the root.
        lines.append(prefix + path + QStringLiteral(";;;1;C%1;;N\\").arg(index));
    } else {
        // The split leaves the closing backslash attached to the last field, so joining the fields
        // again restores the end of the line.
        QStringList fields = randomLine(random, path, !node.children.isEmpty()).split(u';');
        if (index == 0) fields = QString(path + QStringLiteral(";;;0;;S\\")).split(u';');
        // Some leaves take their value from a column, C0 to C3, in place of the fixed text. A
        // container must not, as its value would come out as text.
        if (node.children.isEmpty() && random.chance(30))
            fields[1] = QStringLiteral("<OU>C%1</OU>").arg(random.below(4));
        fields.insert(4, QString());  // the columns field of an element
        lines.append(prefix + fields.join(u';'));
    }
    for (const int child : node.children) appendStoredLines(random, nodes, child, path, isGroup, lines, id);
}

TEST(RandomInput, MarkedAndExpandedGroupsGiveWellFormedXml) {
    Random random(99);
    for (int round = 0; round < kRounds; ++round) {
        // Between 2 and 21 nodes, so the root always has a child and is never given a column value
        // as a leaf.
        const QList<Node> nodes = randomTree(random, 2 + random.below(20));
        QList<bool> isGroup;
        QHash<QString, int> rows;
        for (int i = 0; i < nodes.size(); ++i) {
            // The root is never a group, because the document needs one real element around
            // everything. Both isGroup and the names in rows go by the node's index.
            isGroup.append(i != 0 && random.chance(25));
            // Counts of 0 to 3 are entered for every node under both suffixes, whether or not it
            // is a group; the entries of plain elements match no group name. A count of 0 covers a
            // group without rows.
            rows.insert(QStringLiteral("G%1X|S").arg(i), random.below(4));
            rows.insert(QStringLiteral("G%1X|N").arg(i), random.below(4));
        }
        QStringList lines{QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\\")};
        int id = 0;
        appendStoredLines(random, nodes, 0, QString(), isGroup, lines, id);
        const QString stored = lines.join(QStringLiteral("\r\n"));
        const QString marked = MarcaLoopsLayout(stored);
        const QString filled = qxs::common::testing::expandMarkedLayout(
            marked, rows, [](const QString &, int row, const QString &column) {
                // Even rows give a text made of column and row, so column C1 in row 2 gives "C12".
                // Odd rows give the blank-error mark, so filled and missing values alternate
                // within one group.
                return row % 2 == 0 ? column + QString::number(row) : QStringLiteral("##ERRO_BRANCO##");
            });
        const QString xml = MontaXmlLayout(filled);
        // A failure prints the stored, marked and final texts, which shows the step where the
        // structure broke.
        ASSERT_TRUE(qxs::xml::isWellFormed(xml)) << stored.toStdString() << "\n---\n"
                                                 << marked.toStdString() << "\n---\n"
                                                 << xml.toStdString();
        static const QRegularExpression groupingName(QStringLiteral("<G\\d+X"));
        ASSERT_FALSE(xml.contains(groupingName)) << xml.toStdString();  // grouping names are never written
    }
}

// --- well-formed requests ---

void addDataChildren(Random &random, pugi::xml_node parent, int depth) {
    static const QList<QString> names{"ORDER", "ORDER_ITEM", "VEHICLE_REF", "PART", "NOTE"};
    const int count = random.below(depth > 2 ? 2 : 4);
    for (int i = 0; i < count; ++i) {
        const std::string name = qxs::xml::toUtf8(random.pick(names));
        pugi::xml_node child = parent.append_child(name.c_str());
        if (name == "VEHICLE_REF") {
            child.append_attribute("ORIGIN") = random.chance(50) ? "" : "X";
        }
        if (random.chance(40)) {
            // Markup characters go in raw: pugixml escapes them when it prints, so the request
            // stays well-formed while its text is full of entities.
            child.append_attribute("N") =
                qxs::xml::toUtf8(random.word(6, QStringLiteral("ab<&>\"' DATA"))).c_str();
        }
        // An element gets text or children, not both. The letters can spell NAME and VALUE, and
        // with the quote and the blank among them the text may resemble an attribute.
        if (random.chance(30)) {
            child.text() = qxs::xml::toUtf8(random.word(8, QStringLiteral("xy<&> NAMEVLU\""))).c_str();
        } else if (depth < 4) {
            addDataChildren(random, child, depth + 1);
        }
    }
}

// Builds a request as a tree and prints it, so it is well-formed whatever was drawn. The optional
// parts are left out now and then: VERSION in about one request of five, DATA in three of ten, and
// the PARAM list may be empty or name the same parameter twice.
QString randomRequest(Random &random) {
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node message = doc.append_child("MESSAGE");
    message.append_attribute("DTD") = "XMLMSG";
    message.append_attribute("VERSION") = "1.0";
    pugi::xml_node request = message.append_child("COMMAND").append_child("REQUEST");
    const QString special = QStringLiteral("ab<&>\"' ");
    // About one request in five uses this fixed name, because the reply to it has another shape
    // and the test below handles it separately.
    request.append_attribute("NAME") =
        random.chance(20) ? "GetStockInformation" : qxs::xml::toUtf8(random.word(6, special)).c_str();
    request.append_attribute("DTD") = qxs::xml::toUtf8(random.word(6, special)).c_str();
    request.append_attribute("ID") = qxs::xml::toUtf8(random.word(6, special)).c_str();
    if (random.chance(80)) request.append_attribute("VERSION") = "1.0";
    static const QList<QString> params{"DEALER", "COUNTRY_CODE", "REGION", "BRAND_ID", "ORDER_NO", "X&Y"};
    const int paramCount = random.below(5);
    for (int i = 0; i < paramCount; ++i) {
        pugi::xml_node param = request.append_child("PARAM");
        param.append_attribute("NAME") = qxs::xml::toUtf8(random.pick(params)).c_str();
        param.append_attribute("VALUE") = qxs::xml::toUtf8(random.word(5, special)).c_str();
    }
    if (random.chance(70)) addDataChildren(random, request.append_child("DATA"), 1);
    // Three layouts of the same tree: all on one line, indented by blanks with CRLF, and indented
    // by tabs with LF. The reply builder receives the request as text, so line ends and
    // indentation are part of its input.
    switch (random.below(3)) {
        case 0:
            return qxs::xml::print(doc, pugi::format_raw);
        case 1:
            // pugixml ends lines with a bare LF. The alphabets contain no line break, so the
            // replacement touches only the printer's own line ends.
            return qxs::xml::print(doc, pugi::format_indent, "  ")
                .replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        default:
            return qxs::xml::print(doc, pugi::format_indent, "\t");
    }
}

TEST(RandomInput, RepliesToWellFormedRequestsAreWellFormed) {
    Random random(1234);
    const QString path = QStringLiteral("/MESSAGE/COMMAND/REQUEST");
    for (int round = 0; round < kRounds; ++round) {
        const QString request = randomRequest(random);
        // Reads the fields back out of the printed text, so the reply is built from extracted
        // values and not from those that were drawn.
        const auto attribute = [&](const char *name) {
            return LeValorXPath(request, path, QString::fromUtf8(name), 0);
        };
        const QString name = attribute("NAME");
        const QString reply = MontaMensagemRetorno(
            attribute("ID"), name, attribute("DTD"), random.word(5, QStringLiteral("<&>\"a")),
            random.chance(50) ? QStringLiteral("TOPIC") : QString(), request, attribute("VERSION"),
            random.word(10, QStringLiteral("Erro <&>\"")), QStringLiteral("DMS1001E"),
            QStringLiteral("ERROR"));
        // For this name the reply is a fragment that ends inside an open ERROR element. It is
        // closed and wrapped in a root here, since a fragment alone would fail the check.
        const QString document = name == QStringLiteral("GetStockInformation")
                                     ? QStringLiteral("<E>") + reply + QStringLiteral("    </ERROR></E>")
                                     : reply;
        ASSERT_TRUE(qxs::xml::isWellFormed(document)) << request.toStdString() << "\n---\n"
                                                      << reply.toStdString();
    }
}

}  // namespace
