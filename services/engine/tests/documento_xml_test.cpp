// The document builder over staged rows: the golden AliveTest text, depth moves, overwrites, escaping, the
// rows a DOM refuses, the ERRO document, and random rows that either fail cleanly or give a well-formed
// document.

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QRegularExpression>

#include "services/documento_xml.h"
#include "xml/xml.h"

namespace qxs::services {
namespace {

// The tests turn flat rows, each with a kind and a depth, into indented XML text and check that
// unusable rows are refused as a whole. Rows made with N, A and T go to MontaTextoXML, whose
// optional result is compared with the text from linhas. TDocumentoXML adds a reader function that
// supplies the rows and an output string that stays as it was on failure. The last two tests call
// the node builders on a pugi document and feed seeded random rows to the builder.
LinhaDocumento N(const char *nome, int nivel) {
    return {nome, nome, QString(), nivel, "N"};
}
// The element name matters when the depth differs from the current one: after N("R", 1), A("X",
// "k", "v", 2) opens X and sets k on it. At the same depth the attribute goes to the element
// already open.
LinhaDocumento A(const char *elemento, const char *nome, const QString &valor, int nivel) {
    return {elemento, nome, valor, nivel, "A"};
}
// The element name fills both name fields, and the value carries the text.
LinhaDocumento T(const char *elemento, const QString &valor, int nivel) {
    return {elemento, elemento, valor, nivel, "T"};
}

// The lines of a document joined with CR LF, the last one ended too.
QString linhas(std::initializer_list<const char *> texto) {
    // The declaration names ISO-8859-1, but the result is still a QString, so no bytes are encoded
    // here.
    QString saida = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n";
    for (const char *linha : texto) saida += QString::fromUtf8(linha) + "\r\n";
    return saida;
}

TEST(DocumentoXml, TheAliveTestRowsGiveTheGoldenText) {
    const QList<LinhaDocumento> alive = {N("MESSAGE", 1),
                                         A("MESSAGE", "DTD", "XMLMSG", 1),
                                         A("MESSAGE", "VERSION", "1.0", 1),
                                         N("COMMAND", 2),
                                         N("REQUEST", 3),
                                         A("REQUEST", "NAME", "AliveTest", 3)};
    const std::optional<QString> texto = MontaTextoXML(alive);
    // Reading an empty optional is undefined, so the test has to stop here if the rows were
    // refused.
    ASSERT_TRUE(texto);
    EXPECT_EQ(*texto, linhas({"<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.0\">", "  <COMMAND>",
                              "    <REQUEST NAME=\"AliveTest\"/>", "  </COMMAND>", "</MESSAGE>"}));
}

TEST(DocumentoXml, DepthMoves) {
    struct Caso {
        const char *nome;
        QList<LinhaDocumento> linhas;
        QString esperado;
    };
    // The depth of a row is compared with that of the current element. A deeper row becomes a
    // direct child however large the jump, and a shallower one climbs first: with R1, A2, B3, C4,
    // D2, the row D leaves C and B and lands beside A.
    const Caso casos[] = {
        {"a child and its text",
         {N("R", 1), N("C", 2), T("C", "v", 2)},
         linhas({"<R>", "  <C>v</C>", "</R>"})},
        {"a jump of two levels gives a direct child",
         {N("R", 1), N("C", 3), A("C", "x", "1", 3)},
         linhas({"<R>", "  <C x=\"1\"/>", "</R>"})},
        {"back up several levels gives a sibling of the ancestor at that depth",
         {N("R", 1), N("A", 2), N("B", 3), N("C", 4), N("D", 2)},
         linhas({"<R>", "  <A>", "    <B>", "      <C/>", "    </B>", "  </A>", "  <D/>", "</R>"})},
        {"an attribute row at another depth opens an element named after it",
         {N("R", 1), A("X", "k", "v", 2), A("X", "m", "w", 2)},
         linhas({"<R>", "  <X k=\"v\" m=\"w\"/>", "</R>"})},
        {"a text row at another depth opens an element named after it",
         {N("R", 1), N("A", 2), N("C", 3), T("B", "t", 2)},
         linhas({"<R>", "  <A>", "    <C/>", "  </A>", "  <B>t</B>", "</R>"})},
        {"a last row that is an element stays empty",
         {N("R", 1), N("E", 2)},
         linhas({"<R>", "  <E/>", "</R>"})},
        {"an element with text and children",
         {N("R", 1), T("R", "t", 1), N("C", 2)},
         linhas({"<R>t", "  <C/>", "</R>"})},
        {"a first row that is not an element names the root and applies to it",
         {A("R", "a", "1", 1), N("C", 2)},
         linhas({"<R a=\"1\">", "  <C/>", "</R>"})},
        {"rows of unknown kinds are skipped",
         {N("R", 1), {"R", "z", "v", 1, "Q"}, A("R", "a", "1", 1)},
         linhas({"<R a=\"1\"/>"})},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const std::optional<QString> texto = MontaTextoXML(caso.linhas);
        ASSERT_TRUE(texto);
        EXPECT_EQ(*texto, caso.esperado);
    }
}

TEST(DocumentoXml, ASecondTextReplacesTheFirstAndARepeatedAttributeKeepsItsPlace) {
    const std::optional<QString> texto =
        MontaTextoXML({N("R", 1), A("R", "a", "1", 1), A("R", "b", "2", 1), A("R", "a", "3", 1),
                       T("R", "um", 1), T("R", "dois", 1)});
    ASSERT_TRUE(texto);
    // Attribute a is written as 1 and later as 3, yet it still prints before b.
    EXPECT_EQ(*texto, linhas({"<R a=\"3\" b=\"2\">dois</R>"}));
}

TEST(DocumentoXml, MarkupCharactersAreEscapedAndUtf16InAValueIsKept) {
    const std::optional<QString> texto =
        MontaTextoXML({N("R", 1), A("R", "a", "x<y & \"z\"", 1), T("R", "UTF-16 <b> & 'c'", 1)});
    ASSERT_TRUE(texto);
    // The double quote inside the attribute is escaped, while the single quotes in the text stay
    // as they are.
    EXPECT_EQ(*texto, linhas({"<R a=\"x&lt;y &amp; &quot;z&quot;\">UTF-16 &lt;b&gt; &amp; 'c'</R>"}));
    EXPECT_TRUE(xml::isWellFormed(*texto));
}

TEST(DocumentoXml, RowsTheDomRefusesFailAndLeaveTheOutputUntouched) {
    struct Caso {
        const char *nome;
        QList<LinhaDocumento> linhas;
    };
    // A document has one root, so a row that lands beside it is refused. In the second case T("B",
    // "x", 1) follows A at depth 2, so it would open an element B at the level of R.
    const Caso casos[] = {
        {"a second root", {N("R", 1), N("S", 1)}},
        {"a second root after going up", {N("R", 1), N("A", 2), T("B", "x", 1)}},
        {"going up past the document", {N("R", 2), N("A", 3), N("B", 0)}},
        {"an element name with a blank", {N("R", 1), N("A B", 2)}},
        {"an element name starting with a digit", {N("R", 1), N("1A", 2)}},
        {"an empty root name", {N("", 1)}},
        {"an attribute name with a quote", {N("R", 1), A("R", "a\"", "v", 1)}},
        {"a control character in a text", {N("R", 1), T("R", QString("a") + QChar(0x01), 1)}},
        {"a control character in an attribute", {N("R", 1), A("R", "a", QString(QChar(0x1B)), 1)}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_FALSE(MontaTextoXML(caso.linhas));
        // The reader ignores its two arguments and returns the same rows, so both ways of building
        // are checked on one input.
        TDocumentoXML documento([&](const QString &, const QString &) { return caso.linhas; });
        QString saida = "antes";
        documento.Retorna_XML("1", "2", saida);
        EXPECT_EQ(saida, "antes");
        EXPECT_TRUE(documento.XMLGerado.isEmpty());
    }
}

TEST(DocumentoXml, NoRowsGiveTheErroDocumentAndAReaderThatRaisesFails) {
    QString pedido;
    TDocumentoXML documento([&](const QString &codigo, const QString &ws) {
        // Keeping both arguments in one string proves that they reach the reader in the order
        // given, as "77/3".
        pedido = codigo + "/" + ws;
        return QList<LinhaDocumento>();
    });
    QString saida;
    documento.Retorna_XML("77", "3", saida);
    EXPECT_EQ(pedido, "77/3");
    EXPECT_EQ(saida,
              linhas({"<ERRO>", "  <MENSAGEM>Não existem dados para geração do XML!</MENSAGEM>", "</ERRO>"}));

    // The return type is written out because a body that only throws would be deduced as void. The
    // exception must not leave Retorna_XML, and the output keeps its "x".
    TDocumentoXML falho([](const QString &, const QString &) -> QList<LinhaDocumento> {
        throw std::runtime_error("servidor fora");
    });
    QString intacta = "x";
    falho.Retorna_XML("1", "1", intacta);
    EXPECT_EQ(intacta, "x");
}

TEST(DocumentoXml, TheSpareNodeBuildersSetAttributesTextsAndElements) {
    pugi::xml_document doc;
    pugi::xml_node raiz = doc.append_child("R");
    // A row named TEXT becomes the text of the node instead of an attribute.
    Cria_Nodo_LeAtributos(raiz, {A("R", "a", "1", 1), A("R", "TEXT", "texto", 1)});
    // Each row becomes a child element with a text, here F holding f1, even though the row's kind
    // is "A".
    Cria_Nodo_LeTexts(raiz, {A("R", "F", "f1", 2)});
    // The first row names the new element G and the rows after it fill it. An empty list gives no
    // node.
    const std::optional<pugi::xml_node> novo =
        Cria_Generico(raiz, {N("G", 2), A("G", "g", "2", 2), T("G", "t", 2)});
    ASSERT_TRUE(novo);
    EXPECT_FALSE(Cria_Generico(raiz, {}));
    EXPECT_EQ(xml::print(doc, pugi::format_raw), "<R a=\"1\">texto<F>f1</F><G g=\"2\">t</G></R>");
    // A bad name throws here, whereas MontaTextoXML reports it with an empty optional.
    EXPECT_THROW(Cria_Nodo_LeTexts(raiz, {A("R", "1x", "v", 2)}), std::invalid_argument);
}

TEST(DocumentoXml, RandomRowsFailCleanlyOrGiveAWellFormedDocument) {
    // The fixed seed draws the same rows on every run, so a failure can be repeated.
    QRandomGenerator aleatorio(20261217);
    // The last three names are invalid in XML, so many rounds must end in a refusal.
    const QStringList nomes = {"A", "B", "x-y", "N_1", "Ç", "1a", "a b", ""};
    const QStringList valores = {"", "v", "<&>\"'", "UTF-16", QString(QChar(0x07)), "\r\n\t", "ção"};
    // "N" is listed twice to be drawn two times in five, and "X" is a kind the builder does not
    // know.
    const QStringList tipos = {"N", "A", "T", "N", "X"};
    int montados = 0;
    for (int rodada = 0; rodada < 3000; ++rodada) {
        QList<LinhaDocumento> linhasSorteadas;
        // The bound is exclusive: a round has 0 to 11 rows, and the depths below run from 0 to 5.
        const int total = int(aleatorio.bounded(12));
        for (int i = 0; i < total; ++i) {
            linhasSorteadas.append({nomes[aleatorio.bounded(nomes.size())],
                                    nomes[aleatorio.bounded(nomes.size())],
                                    valores[aleatorio.bounded(valores.size())], int(aleatorio.bounded(6)),
                                    tipos[aleatorio.bounded(tipos.size())]});
        }
        const std::optional<QString> texto = MontaTextoXML(linhasSorteadas);
        if (!texto) continue;
        ++montados;
        ASSERT_TRUE(xml::isWellFormed(*texto)) << texto->toStdString();
        ASSERT_TRUE(texto->endsWith("\r\n"));
        // Finds a line feed that has some character other than a carriage return before it, even
        // when it came from a value.
        ASSERT_FALSE(texto->contains(QRegularExpression("[^\r]\n")));
    }
    // Refused rounds skip the checks, so without a minimum the test would also pass if nearly
    // every document were refused.
    EXPECT_GT(montados, 100);
}

}  // namespace
}  // namespace qxs::services
