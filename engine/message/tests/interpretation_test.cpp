// Reading a document and filling in values: the loop blocks, statement values, slots and constants, and
// request values that hold the layout's own syntax.
#include <gtest/gtest.h>

#include "common/layout_routines.h"
#include "engine/layout/statement_values.h"
#include "engine/message/qxc_modulos.h"
#include "testsupport/temp_dir.h"
#include "xml/xml.h"

namespace {

using namespace qxs::engine;
using qxs::common::TComandosSql;
using qxs::common::TLayoutsXml;

// Runs the engine's text steps on documents and requests built from strings, without the query
// service. LeConfigLayout splits a document into input lines, statements, layouts and functions.
// TrocaValoresComandos then fills request values into the statements and layouts in place, and
// ExecutaComandoPascal and MontaXmlLayout, in that order, turn a layout into the answer. Functions
// called by <FT> must be loaded with MontaComandoPascal beforehand. A request value becomes an SQL
// literal in a statement, but must stay plain text in the answer.
QString documento(const QString &entrada, const QList<QPair<QString, QString>> &comandos,
                  const QString &saida, const QString &modulo = {}) {
    QString doc =
        "<?xml version=\"1.0\" "
        "encoding=\"UTF-8\"?>\r\n<QorvTVConfig>\r\n<INPUT>\r\n<ELEMENT_INPUT><![CDATA[" +
        entrada + "]]></ELEMENT_INPUT>\r\n";
    for (const auto &[nome, texto] : comandos)
        doc += "<COMMAND_INPUT NAME=\"" + nome + "\"><![CDATA[" + texto + "]]></COMMAND_INPUT>\r\n";
    return doc + "</INPUT>\r\n<OUTPUT>\r\n<XML_OUTPUT NAME=\"MASTER\"><![CDATA[" + saida +
           "]]></XML_OUTPUT>\r\n</OUTPUT>\r\n<SOURCE>\r\n<MODULO NAME=\"F\"><![CDATA[" + modulo +
           "]]></MODULO>\r\n</SOURCE>\r\n</QorvTVConfig>\r\n";
}

// params must already be XML, as param builds it, because it is placed inside REQUEST without
// escaping.
QString pedido(const QString &params) {
    return "<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.0\"><COMMAND><REQUEST NAME=\"GetX\" DTD=\"Svc\" ID=\"1\" "
           "VERSION=\"1.0\">" +
           params + "</REQUEST></COMMAND></MESSAGE>";
}

// Escaping lets a value with quotes, < or & stand in the attribute; the XML reader gives back the
// original text.
QString param(const QString &nome, const QString &valor) {
    return "<PARAM NAME=\"" + nome + "\" VALUE=\"" + qxs::xml::escape(valor) + "\"/>";
}

// Input line of a PARAM's VALUE.
QString entradaParam(const QString &variavel) {
    // The fields are the variable, the path, a condition on an attribute and the attribute to
    // read.
    return variavel + ";/MESSAGE/COMMAND/REQUEST/PARAM;NAME=\"" + variavel + "\";VALUE;N\\\r\n";
}

QStringList linhas(const QString &texto) {
    return qxs::common::SeparaLinhas(texto);
}

// The ini file is not created, as these text steps need no settings. pasta must be declared before
// modulos, whose initializer uses it.
class Interpretation : public ::testing::Test {
protected:
    qxs::testing::TempDir pasta;
    TdmQxCModulos modulos{pasta.file("nada.ini")};
};

// A holds B, and C follows A. Cutting starts at the last group, so B is taken out of A before A
// itself is cut and leaves a #LOOP line in its place.
TEST_F(Interpretation, LeConfigLayoutCutsNestedGroupsFromTheEnd) {
    const QString saida =
        "1|0|0[$]/M;;;0;;;S\\\r\n"
        "2|1|0[$]/M/A;;;1;CA;;N\\\r\n"
        "3|2|0[$]/M/A/XA;<OU>CA</OU>;;0;;;S\\\r\n"
        "4|2|1[$]/M/A/B;;;1;CB;;N\\\r\n"
        "5|4|0[$]/M/A/B/XB;<OU>CB</OU>;;0;;;S\\\r\n"
        "6|1|1[$]/M/C;;;1;CC;;N\\\r\n"
        "7|6|0[$]/M/C/XC;<OU>CC</OU>;;0;;;S\\\r\n";
    QStringList entradas, funcoes;
    TComandosSql comandos;
    TLayoutsXml layouts;
    // Line ends are treated differently: input lines lose their closing backslash, while
    // statements and functions keep it and lose the CR LF.
    modulos.LeConfigLayout(documento("V;/a;;;N\\\r\n#COMANDO1;x\\\r\n", {{"A", "select 1\\\r\nfrom T\\"}},
                                     saida, "function F: String;\\\r\nbegin Result := 'x'; end;\\"),
                           entradas, comandos, layouts, funcoes);
    EXPECT_EQ(entradas, (QStringList{"V;/a;;;N", "#COMANDO1;x"}));
    ASSERT_EQ(comandos.size(), 1);
    EXPECT_EQ(comandos[0].Nome, "A");
    EXPECT_EQ(comandos[0].Comando, "select 1\\from T\\");
    EXPECT_EQ(funcoes, (QStringList{"function F: String;\\", "begin Result := 'x'; end;\\"}));

    ASSERT_EQ(layouts.size(), 4);
    // MAIN comes first, then the groups from last to first. Element paths lose the group names, so
    // /M/A/B/XB becomes /M/XB.
    const struct {
        const char *nome;
        const char *campos;
        const char *layout;
    } esperados[] = {
        {"MAIN", "", "/M;;;0;;;S\\\r\n#LOOP:A|S;CA\\\r\n#LOOP:C|N;CC\\\r\n"},
        {"C|N", "CC", "#LOOPINI;C|N;CC\\\r\n/M/XC;<OU>CC</OU>;;0;;;S\\\r\n#LOOPFIM;C|N;CC\\\r\n"},
        {"B|N", "CB", "#LOOPINI;B|N;CB\\\r\n/M/XB;<OU>CB</OU>;;0;;;S\\\r\n#LOOPFIM;B|N;CB\\\r\n"},
        {"A|S", "CA",
         "#LOOPINI;A|S;CA\\\r\n/M/XA;<OU>CA</OU>;;0;;;S\\\r\n#LOOP:B|N;CB\\\r\n#LOOPFIM;A|S;CA\\\r\n"},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(layouts[i].Nome, esperados[i].nome);
        EXPECT_EQ(layouts[i].Campos, esperados[i].campos);
        EXPECT_EQ(layouts[i].Layout, esperados[i].layout) << i;
    }
    ASSERT_EQ(layouts[3].Valor.size(), 1);
    EXPECT_EQ(layouts[3].Valor[0].Nome, "CA");
}

TEST_F(Interpretation, AGroupWithoutItsEndGetsAnEmptyLayoutAndNonXmlGivesNothing) {
    // A stored line that begins with the start marker opens a group that never ends.
    const QString saida =
        "1|0|0[$]/M;;;0;;;S\\\r\n"
        "2|1|0[$]#LOOPINI;SOLTO|N;X\\\r\n"
        "3|1|1[$]/M/Y;1;;0;;;S\\\r\n";
    QStringList entradas, funcoes;
    TComandosSql comandos;
    TLayoutsXml layouts;
    modulos.LeConfigLayout(documento("", {{"A", "x"}}, saida), entradas, comandos, layouts, funcoes);
    ASSERT_EQ(layouts.size(), 2);
    EXPECT_EQ(layouts[1].Nome, "SOLTO|N");
    EXPECT_EQ(layouts[1].Layout, "");
    // Nothing was cut out, so MAIN keeps the start marker and the line after it.
    EXPECT_EQ(layouts[0].Layout, "/M;;;0;;;S\\\r\n#LOOPINI;SOLTO|N;X\\\r\n/M/Y;1;;0;;;S\\\r\n");

    // The lists still hold the first document here, which shows that they are emptied. One entry
    // with an empty layout remains.
    modulos.LeConfigLayout("isto não é XML", entradas, comandos, layouts, funcoes);
    EXPECT_TRUE(entradas.isEmpty());
    EXPECT_TRUE(comandos.isEmpty());
    EXPECT_TRUE(funcoes.isEmpty());
    ASSERT_EQ(layouts.size(), 1);
    EXPECT_EQ(layouts[0].Layout, "");
}

TEST_F(Interpretation, StatementValues) {
    // Must come before the replacement, because F is called while a statement is being filled.
    modulos.MontaComandoPascal("function F(A: String): String;\\ begin Result := 'x' + A + 'y'; end;\\");
    const QString request = pedido(param("NOME", "O'HARA") + param("COD", "42"));
    const QString entrada = entradaParam("NOME") + entradaParam("COD");
    // An <IN> slot placed straight in a statement becomes one literal whether or not quotes stand
    // around it. Apostrophes in comments and finished literals such as 'it''s' must not upset the
    // tracking of quotes. In the case with a -- comment the stored backslash becomes a line break;
    // otherwise the comment would swallow the from clause.
    const struct {
        const char *comando;
        const char *esperado;
    } casos[] = {
        {"where NOME = '<IN>NOME</IN>'", "where NOME = 'O''HARA'"},
        {"where NOME = <IN>NOME</IN>", "where NOME = 'O''HARA'"},
        {"where COD = <IN>COD</IN>", "where COD = '42'"},
        {"where NOME like '<IN>NOME</IN>%'", "where NOME like 'O''HARA%'"},
        {"where N = 'it''s' and COD = <IN>COD</IN>", "where N = 'it''s' and COD = '42'"},
        {"where N = <FT>F[<IN>NOME</IN>]</FT>", "where N = xO'HARAy"},
        {"select 1 -- it's\\from T where COD = <IN>COD</IN>\\",
         "select 1 -- it's\r\nfrom T where COD = '42'"},
        {"select /* it's */ <IN>COD</IN> from T", "select /* it's */ '42' from T"},
    };
    for (const auto &caso : casos) {
        // The replacement changes the lists in place, so the cases cannot share them.
        TComandosSql comandos{{"PRINCIPAL", caso.comando}};
        TLayoutsXml layouts{{"MAIN", "", {}, ""}};
        modulos.TrocaValoresComandos(request, linhas(entrada), comandos, layouts);
        EXPECT_EQ(comandos[0].Comando, QString::fromUtf8(caso.esperado)) << caso.comando;
    }
    // No XML request can carry U+0000; the literal writer that every value passes refuses it.
    EXPECT_THROW(layout::LiteralSql(QString("a") + QChar(0) + "b"), layout::StatementValueError);
    EXPECT_EQ(layout::LiteralSql("O'HARA"), "'O''HARA'");
}

}  // namespace

namespace {

TEST_F(Interpretation, SlotsConstantsAndPassedOverLines) {
    const QString request = pedido(param("dn", "123") + param("DN", "456"));
    TComandosSql comandos{{"PRINCIPAL", "where A = <IN>DN</IN> and B = <IN>dn</IN>"}};
    TLayoutsXml layouts{
        {"MAIN",
         "",
         {},
         "/M/A;<IN>DN</IN>;;0;;;S\\\r\n/M/L;<df>var_lang</df><DF>VAR_COUNTRY</DF>;;0;;;S\\\r\n"}};
    // Variable names are matched with their case. dn has a normal input line, while DN has just a
    // #COMANDO1 line, which this method passes over.
    modulos.TrocaValoresComandos(
        request,
        linhas(entradaParam("dn") + "#COMANDO1;/MESSAGE/COMMAND/REQUEST/PARAM;NAME=\"DN\";VALUE;N\\"),
        comandos, layouts);
    EXPECT_EQ(comandos[0].Comando, "where A = <IN>DN</IN> and B = '123'");
    // The slot for DN stays as written here too. Constants are found in either case, and the
    // neighbours pt and BRA join to ptBRA.
    EXPECT_EQ(layouts[0].Layout, "/M/A;<IN>DN</IN>;;0;;;S\\\r\n/M/L;ptBRA;;0;;;S\\\r\n");

    // An XPath that does not compile reaches the caller.
    EXPECT_THROW(modulos.TrocaValoresComandos(request, {"X;/MESSAGE/[[;;;N"}, comandos, layouts),
                 qxs::xml::XPathError);

    // Without any usable input line the constants are still replaced.
    TLayoutsXml semEntradas{
        {"MAIN", "", {}, "/M/L;<DF>VAR_CURRENCY</DF>;;0;;;S\\\r\n"},
        {"A|S", "X", {}, "#LOOPINI;A|S;X\\\r\n/M/C;<DF>VAR_LANG</DF>;;0;;;S\\\r\n#LOOPFIM;A|S;X\\\r\n"}};
    TComandosSql nenhum;
    modulos.TrocaValoresComandos(request, {}, nenhum, semEntradas);
    EXPECT_EQ(semEntradas[0].Layout, "/M/L;BRL;;0;;;S\\\r\n");
    // The layouts of groups are covered as well, not just MAIN.
    EXPECT_TRUE(semEntradas[1].Layout.contains("/M/C;pt;"));

    // The older variant: the "#COMANDO1" line is used, fields are variable;path;attribute.
    QStringList sql{"select * from T", "where A = <IN>#COMANDO1</IN>"};
    QStringList saida{"/M/A;<IN>#COMANDO1</IN>;;0;;;S\\"};
    // Here the path itself picks DN through an XPath condition, so the value is 456. Both lists
    // are changed in place.
    modulos.MontaComandoSQL(request, {"#COMANDO1;/MESSAGE/COMMAND/REQUEST/PARAM[@NAME='DN'];VALUE"}, sql,
                            saida);
    // The statement takes the value as a quoted literal, the layout takes the bare text.
    EXPECT_EQ(sql, (QStringList{"select * from T", "where A = '456'"}));
    EXPECT_EQ(saida, QStringList{"/M/A;456;;0;;;S\\"});
}

TEST_F(Interpretation, ARequestValueKeepsItsPlaceAndReachesTheAnswerWhole) {
    // Tamanho returns the length of its argument, so a shortened value would change the number. X
    // would leave CHAMADA in the answer if the <FT> text inside the value were run.
    modulos.MontaComandoPascal(
        "function Tamanho(A: String): String;\\ begin Result := IntToStr(Length(A)); end;\\"
        "function X: String;\\ begin Result := 'CHAMADA'; end;\\");
    const QString hostil = "a\\b#LOOP:PRINCIPAL|S;X\\;c|d&&e[f]g<FT>X[]</FT>h\"i'& x]]>";
    // V fills an element, an attribute with another one after it, and a function argument, so the
    // ; | and ] in the value land where the layout gives them a meaning.
    const QString layout =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\\\r\n"
        "/M;;;0;;;S\\\r\n"
        "/M/V;<IN>V</IN>;K=<IN>V</IN>|L=1;0;;;S\\\r\n"
        "/M/T;<FT>Tamanho[<IN>V</IN>]</FT>;;0;;;S\\\r\n"
        "/M/FIM;fim;;0;;;S\\\r\n";
    TComandosSql comandos;
    TLayoutsXml layouts{{"MAIN", "", {}, layout}};
    modulos.TrocaValoresComandos(pedido(param("V", hostil)), linhas(entradaParam("V")), comandos, layouts);
    // The layout has five lines, and the backslash in the value must not add a sixth.
    EXPECT_EQ(linhas(layouts[0].Layout).size(), 5);
    const QString xml = qxs::common::MontaXmlLayout(modulos.ExecutaComandoPascal(layouts[0].Layout));
    ASSERT_TRUE(qxs::xml::isWellFormed(xml)) << xml.toStdString();
    EXPECT_FALSE(xml.contains("CHAMADA"));
    pugi::xml_document doc;
    ASSERT_TRUE(qxs::xml::load(doc, xml));
    EXPECT_EQ(qxs::xml::textOf(qxs::xml::selectFirst(doc, "/M/V")).toStdString(), hostil.toStdString());
    EXPECT_EQ(qxs::xml::textOf(qxs::xml::selectFirst(doc, "/M/V/@K")).toStdString(), hostil.toStdString());
    // L follows the value in the same attribute list, so this fails if the | in the value is taken
    // as a separator.
    EXPECT_EQ(qxs::xml::textOf(qxs::xml::selectFirst(doc, "/M/V/@L")), "1");
    EXPECT_EQ(qxs::xml::textOf(qxs::xml::selectFirst(doc, "/M/T")), QString::number(hostil.size()));
    EXPECT_EQ(qxs::xml::textOf(qxs::xml::selectFirst(doc, "/M/FIM")), "fim");
}

TEST_F(Interpretation, MontaXmlLayoutWritesValuesAsText) {
    // Holds "]]>", which cannot stand inside one CDATA section, and both a bare & and a finished
    // entity, which are treated differently.
    const QString valor = "1 < 2 > 0 ]]> a & b &amp; c";
    TComandosSql comandos;
    TLayoutsXml layouts{{"MAIN", "", {}, "/M;;;0;;;S\\\r\n/M/V;<IN>V</IN>;Q=<IN>Q</IN>;0;;;S\\\r\n"}};
    modulos.TrocaValoresComandos(pedido(param("V", valor) + param("Q", "di\"z")),
                                 linhas(entradaParam("V") + entradaParam("Q")), comandos, layouts);
    // The layout calls no function, so it can go straight to MontaXmlLayout.
    const QString xml = qxs::common::MontaXmlLayout(layouts[0].Layout);
    ASSERT_TRUE(qxs::xml::isWellFormed(xml)) << xml.toStdString();
    pugi::xml_document doc;
    ASSERT_TRUE(qxs::xml::load(doc, xml));
    EXPECT_EQ(qxs::xml::textOf(qxs::xml::selectFirst(doc, "/M/V/@Q")), "di\"z");
    // An entity already written stays one: "&amp;" reads back as "&".
    EXPECT_EQ(qxs::xml::textOf(qxs::xml::selectFirst(doc, "/M/V")), "1 < 2 > 0 ]]> a & b & c");
}

}  // namespace
