/*
 * Runs service documents from their text to the filled layout lines. The helper documento builds a
 * document with two nested loops, LeConfigLayout reads it, and PreenchimentoLayout expands it from
 * given main rows, asking a callback for the rows of each nested command. The callbacks stand in
 * for the database, so the tests can record the commands and choose the rows. Other tests cover
 * the limits of the expansion, documents that are refused, and how LeValoresPedido gathers the
 * values of a request.
 */
#include <gtest/gtest.h>

#include "common/layout_document.h"
#include "engine/layout/layout_filling.h"
#include "engine/layout/service_document.h"

namespace qxs::engine::layout {
namespace {

// A document with a main loop PRINCIPAL (columns COD) and, inside it, the loop ITENS (columns NR) whose
// command is `comandoItens`; its output also holds a request value and a constant outside the loops.
QString documento(const QString &comandoItens) {
    const QString lacoInterno = "ITENS";
    common::LayoutDocument d;
    d.entradas = {{1, "DN", "//PARAM[@NAME=\"DEALER\"]", "", "VALUE", 1, "N"}};
    d.comandos = {{1, "PRINCIPAL", "select COD from T"}, {2, lacoInterno, comandoItens}};
    // The first number is a node's own and the second that of the node around it: ITENS (4) and P
    // (3) both sit in PRINCIPAL (2), and I (5) sits in ITENS.
    d.nos = {
        {1, 0, 0, "R", "", 0, "S", "", {{"DN", "<IN>DN</IN>"}, {"MOEDA", "<DF>var_currency</DF>"}}, {}},
        {2, 1, 0, "PRINCIPAL", "", 1, "N", "", {}, {"COD"}},
        {3, 2, 0, "P", "<OU>cod</OU>", 0, "S", "", {}, {}},
        {4, 2, 1, lacoInterno, "", 1, "N", "", {}, {"NR"}},
        {5, 4, 0, "I", "<OU>NR</OU>", 0, "S", "vazio", {}, {}},
    };
    return common::MontaConfiguracao(d);
}

// Builds rows of a single column. An empty text becomes a default-constructed db::Value with an
// empty display text, which is how a test asks for a blank column.
Linhas linhas(const QString &coluna, const QStringList &valores) {
    Linhas l;
    l.colunas = {coluna};
    for (const QString &v : valores) l.linhas.push_back({{v.isEmpty() ? db::Value() : db::Value(v), v}});
    return l;
}

TEST(PreenchimentoLayout, NestedLoopsReadTheEnclosingRowAndValuesAreHeld) {
    DocumentoServico doc = LeConfigLayout(documento("select NR from I where COD = <#PRINCIPAL|S:COD#>"));
    ASSERT_EQ(doc.lacos.size(), 2);
    // The inner loop is cut first, so it comes ahead of PRINCIPAL in the list.
    EXPECT_EQ(doc.lacos[0].nome, "ITENS|N");
    // "1;2" holds the character that separates the fields of a layout line. The same call resolves
    // the currency constant, seen below as MOEDA=BRL.
    TrocaValoresLayouts(doc, {{"DN", "1;2"}}, "/*!@!*/");
    QList<ComandoMontado> comandos;
    PreenchimentoLayout p(doc, {}, [&](const ComandoMontado &c, qint64) {
        comandos << c;
        // Only the main row A has nested rows, one with a value and one blank; the row B gets a
        // result with the column but no rows.
        return c.params.items()[0].value.toString() == "A" ? linhas("NR", {"1", ""}) : Linhas{{"NR"}, {}};
    });
    const QStringList r = p.MontaResultadoLayout(linhas("COD", {"A", "B#\\"}));
    // One command per main row. The next check shows that the parameter gets the value as it is,
    // although the layout line for the same row shows "#" and "\" as blanks.
    ASSERT_EQ(comandos.size(), 2);
    EXPECT_EQ(comandos[1].params.items()[0].value.toString(), "B#\\");
    const QString texto = r.join("\n");
    // The request value's ";" is held as a stand-in, so the line keeps its fields.
    EXPECT_TRUE(texto.contains(u"DN=1\uE0012/*!@!*/|MOEDA=BRL;")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("/R/P;A;")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("/R/P;B  ;")) << texto.toStdString();  // "#" and "\" of a row value as blanks
    EXPECT_TRUE(texto.contains("/R/I;1;")) << texto.toStdString();
    // The blank NR still gives its line, with the error mark in place of the value.
    EXPECT_TRUE(texto.contains("/R/I;##ERRO_BRANCO##;")) << texto.toStdString();
    // Every loop line must be gone, also for the row B, whose nested loop had no rows.
    EXPECT_FALSE(texto.contains("#LOOP")) << texto.toStdString();
}

TEST(PreenchimentoLayout, GuardsAndMissingPartsEndTheRun) {
    // A "#LOOP:" line that names its own block nests until the guard.
    {
        DocumentoServico doc;
        doc.comandos.append({"PRINCIPAL", ModeloComando::le("select COD from T\\")});
        doc.principal = {"MAIN", "", {}, {"#LOOP:PRINCIPAL|S;COD"}};
        doc.lacos.append({"PRINCIPAL|S", "COD", {"COD"}, {"/R/P;<OU>COD</OU>;;0;;S", "#LOOP:PRINCIPAL|S;COD"}});
        // Counted so that the test fails if the nesting runs on much longer before the error; at
        // most 32 queries are accepted.
        int consultas = 0;
        PreenchimentoLayout p(doc, {}, [&](const ComandoMontado &, qint64) {
            ++consultas;
            return linhas("COD", {"X"});
        });
        EXPECT_THROW(p.MontaResultadoLayout(linhas("COD", {"A"})), ErroLayout);
        EXPECT_LE(consultas, 32);
    }
    // The nested loops of one run read at most the rows of the guard.
    {
        DocumentoServico doc = LeConfigLayout(documento("select NR from I"));
        LimitesLayout limites;
        // The limit is shared by both main rows. The loop under A reads 3 rows, which leaves 2, so
        // the loop under B is asked for 2 + 1 = 3; it gets all 3, one too many, and the run ends
        // with the error.
        limites.linhasAninhadas = 5;
        qint64 pedidas = 0;
        PreenchimentoLayout p(
            doc, {},
            [&](const ComandoMontado &, qint64 maximo) {
                pedidas = maximo;
                return linhas("NR", {"1", "2", "3"});
            },
            limites);
        EXPECT_THROW(p.MontaResultadoLayout(linhas("COD", {"A", "B"})), ErroLayout);
        EXPECT_EQ(pedidas, 3);  // the second loop may read what is left, and one row more to see the excess
    }
    // A loop without its command.
    {
        common::LayoutDocument d = common::CarregaLayout(documento("select 1 from T"));
        // Removes the command of ITENS and leaves that of PRINCIPAL, so LeConfigLayout still
        // accepts the document and the error comes only from the expansion.
        d.comandos.removeLast();
        DocumentoServico doc = LeConfigLayout(common::MontaConfiguracao(d));
        PreenchimentoLayout p(doc, {}, [](const ComandoMontado &, qint64) { return linhas("NR", {"1"}); });
        EXPECT_THROW(p.MontaResultadoLayout(linhas("COD", {"A"})), ErroLayout);
    }
    // At most 100 main rows.
    {
        DocumentoServico doc = LeConfigLayout(documento("select NR from I"));
        PreenchimentoLayout p(doc, {}, [](const ComandoMontado &, qint64) { return Linhas{{"NR"}, {}}; });
        QStringList valores;
        // Surplus main rows are cut off without an error, unlike surplus nested rows: 150 go in
        // and 100 "/R/P;" lines come out.
        for (int i = 0; i < 150; ++i) valores << QString::number(i);
        EXPECT_EQ(p.MontaResultadoLayout(linhas("COD", valores)).filter("/R/P;").size(), 100);
    }
}

TEST(LeConfigLayout, DocumentsThatCannotRun) {
    EXPECT_THROW(LeConfigLayout("not xml"), ErroLayout);
    common::LayoutDocument semComando = common::CarregaLayout(documento("select 1 from T"));
    // Only the commands are taken away, so nothing else in the document can be the cause of the
    // error.
    semComando.comandos.clear();
    EXPECT_THROW(LeConfigLayout(common::MontaConfiguracao(semComando)), ErroLayout);
}

TEST(LeValoresPedido, MultipleInputsGiveOneSetPerOccurrence) {
    // The last field tells a multiple line (S) from a single one (N), and the field before it
    // names the attribute to read; when that is empty, the element's text is taken.
    const QList<common::LinhaEntrada> entradas = {common::LeLinhaEntrada("DN;//PARAM[@NAME=\"DEALER\"];;VALUE;N"),
                                                  common::LeLinhaEntrada("P;//PART;;;S")};
    const ValoresPedido v = LeValoresPedido(
        entradas, "<R><PARAM NAME=\"DEALER\" VALUE=\"9\"/><PART>A</PART><PART> B </PART><PART>C</PART></R>");
    // Three PART nodes give three sets. The single DN is read again for each of them, so it is 9
    // in the last one too, and " B " arrives trimmed.
    ASSERT_EQ(v.copias.size(), 3);
    EXPECT_EQ(v.copias[1].value("P"), "B");
    EXPECT_EQ(v.copias[2].value("DN"), "9");
    EXPECT_EQ(v.chaves, QStringList({"A", "B", "C"}));
    EXPECT_EQ(v.finais.value("P"), "C");
    EXPECT_FALSE(v.multiplaSemOcorrencia);
    // Both flags need their own case: a multiple line that found no node sets it, while a document
    // with single lines only does not.
    EXPECT_TRUE(LeValoresPedido(entradas, "<R/>").multiplaSemOcorrencia);
    const ValoresPedido simples = LeValoresPedido({entradas[0]}, "<R><PARAM NAME=\"DEALER\" VALUE=\"9\"/></R>");
    EXPECT_EQ(simples.copias.size(), 1);
    EXPECT_FALSE(simples.multiplaSemOcorrencia);
}

// Two lines fill the same variable V, and the first of them has to win whether it is single or
// multiple.
TEST(LeValoresPedido, TheFirstLineOfAVariableGivesItsValue) {
    const QString pedido = "<R><A>primeiro</A><B>segundo</B><P>x</P><P>y</P></R>";
    const struct {
        const char *nome;
        QStringList linhas;
        const char *esperado;
    } casos[] = {
        {"two single lines", {"V;//A;;;N", "V;//B;;;N"}, "primeiro"},
        {"a single line before a multiple one", {"V;//A;;;N", "V;//P;;;S"}, "primeiro"},
        {"a multiple line before a single one", {"V;//P;;;S", "V;//B;;;N"}, "y"},
    };
    for (const auto &c : casos) {
        QList<common::LinhaEntrada> entradas;
        for (const QString &linha : c.linhas) entradas << common::LeLinhaEntrada(linha);
        const ValoresPedido v = LeValoresPedido(entradas, pedido);
        EXPECT_EQ(v.finais.value("V"), c.esperado) << c.nome;
        // Looks at every copy and not only the last, since the later line could otherwise win in
        // an earlier pass unseen.
        for (const auto &copia : v.copias) EXPECT_NE(copia.value("V"), "segundo") << c.nome;
    }
}

}  // namespace
}  // namespace qxs::engine::layout
