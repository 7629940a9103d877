/*
 * Checks, as text and without a database, how a statement that reads price columns of
 * PEC_ITEM_ESTOQUE is rewritten to look the price up in a dealership's price table first. One test
 * fixes the full text of the generated expression. The tests of the rewriting then build their
 * expected statements from that same generator, so they check where the expression goes and which
 * prefix it gets, not its wording. The comparisons are exact, down to single and doubled blanks.
 */
#include "sqltext/price_table.h"

#include <gtest/gtest.h>

#include "qstring_printer.h"

namespace qxs::sqltext {
namespace {

QString blanks(int n) {
    return QString(n, u' ');
}

// Uses dealership 12, the same number the rewriting tests pass to verificaTabelaPreco; the two
// must agree or no expected text would match.
QString expr(const QString &column, const QString &prefix) {
    return geraSQLTabelaPreco(column, prefix, 12);
}
// The expression without its final column name: it ends with ") ".
QString expr0(const QString &column, const QString &prefix) {
    // The expression ends with the column name as its alias. Where SQL allows no alias, as in a
    // WHERE or inside SUM, the rewriting leaves that name out, and cutting as many characters as
    // the name has gives the same text.
    const QString e = expr(column, prefix);
    return e.left(e.size() - column.size());
}

TEST(PriceTable, TheExpressionHasItsFixedRunsOfBlanks) {
    const QString expected = " coalesce((select PRECO" + blanks(12) + "from PEC_TABELA_PRECO_ITEM ZZY" +
                             blanks(17) + "inner join PEC_PARAMETRO PPZ on" + blanks(27) +
                             "(PPZ.EMPRESA = ZZY.EMPRESA" + blanks(24) + "and PPZ.REVENDA = 12" + blanks(23) +
                             "and PPZ.PRECO_GARANTIA = ZZY.TABELA)" + blanks(11) + "where ZZY.EMPRESA" +
                             blanks(6) + "= I.EMPRESA" + blanks(13) +
                             "and ZZY.ITEM_ESTOQUE = I.ITEM_ESTOQUE),I.PRECO_GARANTIA) PRECO_GARANTIA";
    // Checks the hand-built text itself: a wrong count in one of the blanks() calls shows up here,
    // apart from any fault in the generator.
    EXPECT_EQ(expected.size(), 398);
    EXPECT_EQ(geraSQLTabelaPreco("PRECO_GARANTIA", "I", 12), expected);
}

TEST(PriceTable, AnEmptyPrefixMeansTheItemTable) {
    // Without a prefix the full table name qualifies the outer columns, which keeps them apart
    // from the columns of the same name in the subquery. A negative dealership number is written
    // as it is.
    const QString e = geraSQLTabelaPreco("PRECO_A_VISTA", "", -3);
    EXPECT_TRUE(e.contains("and PPZ.REVENDA = -3 "));
    EXPECT_TRUE(e.endsWith("= PEC_ITEM_ESTOQUE.ITEM_ESTOQUE),PEC_ITEM_ESTOQUE.PRECO_A_VISTA) PRECO_A_VISTA"));
}

struct Case {
    QString input;
    QString expected;
};

TEST(PriceTable, RewritesTheReadsOfThePriceColumns) {
    // In a select list the expression keeps its alias; in a WHERE or an aggregate it goes in
    // without one. A read without prefix gives up the blank before it, because the expression
    // starts with one, while a prefixed read keeps its own and shows two. Reads left as they were
    // are part of the expectations: the second alias B, the column in GROUP BY, and a select list
    // holding only I.PRECO_GARANTIA.
    const Case cases[] = {
        {"SELECT I.ITEM_ESTOQUE, I.PRECO_GARANTIA, I.DES_ITEM FROM PEC_ITEM_ESTOQUE I",
         "SELECT I.ITEM_ESTOQUE, " + expr("PRECO_GARANTIA", "I") + ", I.DES_ITEM FROM PEC_ITEM_ESTOQUE I"},
        {"SELECT I.ITEM_ESTOQUE FROM PEC_ITEM_ESTOQUE I WHERE I.PRECO_A_VISTA > 0",
         "SELECT I.ITEM_ESTOQUE FROM PEC_ITEM_ESTOQUE I WHERE " + expr0("PRECO_A_VISTA", "I") + " > 0"},
        {"SELECT ITEM_ESTOQUE, PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE",
         "SELECT ITEM_ESTOQUE," + expr("PRECO_A_VISTA", "") + " FROM PEC_ITEM_ESTOQUE"},
        {"SELECT SUM(I.PRECO_A_VISTA) PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE I",
         "SELECT SUM(" + expr0("PRECO_A_VISTA", "I") + ") PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE I"},
        {"SELECT A.PRECO_A_VISTA, B.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE A, PEC_ITEM_ESTOQUE B",
         "SELECT " + expr("PRECO_A_VISTA", "A") +
             ", B.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE A, PEC_ITEM_ESTOQUE B"},
        {"SELECT I.PRECO_GARANTIA FROM PEC_ITEM_ESTOQUE I",
         "SELECT I.PRECO_GARANTIA FROM PEC_ITEM_ESTOQUE I"},
        {"SELECT I.GRUPO, SUM(I.PRECO_A_VISTA) PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE I GROUP BY I.GRUPO, "
         "I.PRECO_A_VISTA",
         "SELECT I.GRUPO, SUM(" + expr0("PRECO_A_VISTA", "I") +
             ") PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE I GROUP BY I.GRUPO, I.PRECO_A_VISTA"},
        {"SELECT I.PRECO_PUBLICO_ATUAL, I.PRECO_ALTERNATIVO FROM PEC_ITEM_ESTOQUE I",
         "SELECT " + expr("PRECO_PUBLICO_ATUAL", "I") + ", " + expr("PRECO_ALTERNATIVO", "I") +
             " FROM PEC_ITEM_ESTOQUE I"},
        // Line breaks become blanks and doubled blanks before a column shrink to one.
        {"SELECT I.ITEM_ESTOQUE,\r\n  PRECO_GARANTIA FROM PEC_ITEM_ESTOQUE",
         "SELECT I.ITEM_ESTOQUE," + expr("PRECO_GARANTIA", "") + " FROM PEC_ITEM_ESTOQUE"},
    };
    for (const Case &c : cases) EXPECT_EQ(verificaTabelaPreco(c.input, 12, false), c.expected);
}

TEST(PriceTable, LeavesAloneWhatItMustNotRewrite) {
    // Each of these must come back unchanged: a table whose name is only the start of
    // PEC_ITEM_ESTOQUE, a tab instead of a blank before the table name, a parameter marked by a
    // colon, a statement that already reads PEC_TABELA_PRECO_ITEM, and an empty text.
    const QString inputs[] = {
        "SELECT I.PRECO_A_VISTA FROM PEC_ITEM I",
        "SELECT I.PRECO_A_VISTA FROM\tPEC_ITEM_ESTOQUE I",
        "SELECT I.PRECO_A_VISTA, I.X FROM PEC_ITEM_ESTOQUE I WHERE I.ITEM = :ITEM",
        "SELECT I.PRECO_A_VISTA, P.PRECO FROM PEC_ITEM_ESTOQUE I, PEC_TABELA_PRECO_ITEM PTP WHERE 1=1",
        "SELECT I.PRECO_A_VISTA, ZZY.PRECO FROM PEC_ITEM_ESTOQUE I JOIN PEC_TABELA_PRECO_ITEM ZZY ON 1=1",
        "",
    };
    for (const QString &input : inputs) EXPECT_EQ(verificaTabelaPreco(input, 12, false), input);
}

TEST(PriceTable, AColonIsAllowedWhenTheCallerSaysSo) {
    // The same statement is left alone in the test above; only the third argument differs, and the
    // parameter itself stays in the text.
    const QString input = "SELECT I.PRECO_A_VISTA, I.X FROM PEC_ITEM_ESTOQUE I WHERE I.ITEM = :ITEM";
    EXPECT_EQ(verificaTabelaPreco(input, 12, true),
              "SELECT " + expr("PRECO_A_VISTA", "I") + ", I.X FROM PEC_ITEM_ESTOQUE I WHERE I.ITEM = :ITEM");
}

TEST(PriceTable, TheWholeAliasIsThePrefix) {
    // Mended: the prefix was the four characters before the ".", so a longer alias was cut ("E" + an
    // expression over "STOQ"), and a comma without a blank went into the prefix.
    const QString input = "SELECT ESTOQ.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE ESTOQ";
    const QString before = "SELECT E" + expr("PRECO_A_VISTA", "STOQ") + " FROM PEC_ITEM_ESTOQUE ESTOQ";
    const QString after = "SELECT " + expr("PRECO_A_VISTA", "ESTOQ") + " FROM PEC_ITEM_ESTOQUE ESTOQ";
    // Compares the two expected texts with each other, so the check below is known to tell them
    // apart.
    EXPECT_NE(before, after);
    EXPECT_EQ(verificaTabelaPreco(input, 12, false), after);

    // Here the comma touches the next column: the prefix must be "I", not "I.X,I".
    EXPECT_EQ(verificaTabelaPreco("SELECT I.X,I.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE I", 12, false),
              "SELECT I.X," + expr("PRECO_A_VISTA", "I") + " FROM PEC_ITEM_ESTOQUE I");
    EXPECT_EQ(
        verificaTabelaPreco("SELECT SUM(ITENS.PRECO_A_VISTA) PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE ITENS", 12,
                            false),
        "SELECT SUM(" + expr0("PRECO_A_VISTA", "ITENS") + ") PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE ITENS");
}

// Mended: the alias written after AS was rewritten too, which put a second price expression after AS.
TEST(PriceTable, AnAliasAfterAsStaysAfterTheExpression) {
    const QString input = "SELECT I.PRECO_A_VISTA AS PRECO_A_VISTA, I.X FROM PEC_ITEM_ESTOQUE I";
    const QString before = "SELECT " + expr0("PRECO_A_VISTA", "I") + " AS" + expr("PRECO_A_VISTA", "") +
                           ", I.X FROM PEC_ITEM_ESTOQUE I";
    // The statement's own alias follows AS, so the expression goes in without its name. It ends in
    // a blank and the statement brings another, which makes two before AS.
    const QString after =
        "SELECT " + expr0("PRECO_A_VISTA", "I") + " AS PRECO_A_VISTA, I.X FROM PEC_ITEM_ESTOQUE I";
    EXPECT_NE(before, after);
    EXPECT_EQ(verificaTabelaPreco(input, 12, false), after);
    // Without a prefix nothing stands between SELECT and the expression but the expression's own
    // first blank.
    EXPECT_EQ(verificaTabelaPreco("SELECT PRECO_GARANTIA AS PRECO_GARANTIA FROM PEC_ITEM_ESTOQUE", 12, false),
              "SELECT" + expr0("PRECO_GARANTIA", "") + " AS PRECO_GARANTIA FROM PEC_ITEM_ESTOQUE");
}

// Each column's rules read the statement as the earlier columns left it: a prefix that names a later column
// is rewritten inside the earlier column's expression, and a name just before an expression is followed by
// the expression's first blank.
TEST(PriceTable, LaterColumnsReadWhatEarlierColumnsWrote) {
    // Built in two steps, like the result it stands for. The prefix occurs three times in the
    // expression: with EMPRESA, with ITEM_ESTOQUE and with the fallback price. The replace puts a
    // whole PRECO_A_VISTA expression in each of those places.
    QString nested = expr("PRECO_GARANTIA", "X.PRECO_A_VISTA");
    nested.replace("X.PRECO_A_VISTA", expr0("PRECO_A_VISTA", "X"));
    // In the second statement PRECO_A_VISTAI.PRECO_GARANTIA starts as one run of letters. Once
    // I.PRECO_GARANTIA has become an expression beginning with a blank, the PRECO_A_VISTA before
    // it stands alone and is rewritten in its turn.
    const Case cases[] = {
        {"SELECT X.PRECO_A_VISTA.PRECO_GARANTIA, I.Y FROM PEC_ITEM_ESTOQUE X",
         "SELECT " + nested + ", I.Y FROM PEC_ITEM_ESTOQUE X"},
        {"SELECT I.PRECO_GARANTIA, PRECO_A_VISTAI.PRECO_GARANTIA, PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE I",
         "SELECT " + expr("PRECO_GARANTIA", "I") + "," + expr0("PRECO_A_VISTA", "") +
             expr("PRECO_GARANTIA", "I") + "," + expr("PRECO_A_VISTA", "") + " FROM PEC_ITEM_ESTOQUE I"},
    };
    for (const Case &c : cases) EXPECT_EQ(verificaTabelaPreco(c.input, 12, false), c.expected);
}

// Mended: a price column named inside a literal or a comment was rewritten, which changed the data.
TEST(PriceTable, LiteralsAndCommentsAreLeftAlone) {
    // Both mentions of PRECO_GARANTIA have a blank before and a comma after, the shape that is
    // rewritten in a select list. Only their being inside a comment and a literal keeps them as
    // they are, while the real column in the same statement is still replaced.
    const QString input =
        "SELECT I.PRECO_A_VISTA, I.X /* PRECO_GARANTIA, */ FROM PEC_ITEM_ESTOQUE I WHERE I.OBS <> "
        "' PRECO_GARANTIA,'";
    EXPECT_EQ(verificaTabelaPreco(input, 12, false),
              "SELECT " + expr("PRECO_A_VISTA", "I") +
                  ", I.X /* PRECO_GARANTIA, */ FROM PEC_ITEM_ESTOQUE I WHERE I.OBS <> ' PRECO_GARANTIA,'");
}

}  // namespace
}  // namespace qxs::sqltext
