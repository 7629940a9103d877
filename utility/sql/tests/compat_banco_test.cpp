/*
 * Checks compatBanco by comparing whole converted statements, blanks included, for the Library,
 * Colektra and Server builds. Plain examples pair an input with its expected text, while the Mend
 * cases also record an earlier wrong output, which is printed when a check fails. Most tests go
 * through sqlServer(), which fixes the kind to SQLSERVER; those on other kinds call compatBanco
 * directly, and one drives the join step by itself. Expected price expressions are mostly built
 * with geraSQLTabelaPreco, so these tests follow its text instead of repeating it.
 */
#include "sqltext/compat_banco.h"

#include <gtest/gtest.h>

#include "qstring_printer.h"
#include "rtl/text.h"
#include "sqltext/converter_steps.h"
#include "sqltext/price_table.h"

namespace qxs::sqltext {
namespace {

// One statement and the exact text it must become; a blank more or less in the result is a
// failure.
struct Case {
    QString input;
    QString expected;
};

// The number 12 reaches the price expressions, where it shows up as "PPZ.REVENDA = 12", so
// expected texts made with geraSQLTabelaPreco must be given the same 12. Without a build argument
// the Library build runs.
QString sqlServer(const QString &statement, ConverterBuild build = ConverterBuild::Library) {
    return compatBanco(statement, "SQLSERVER", 12, false, build);
}

// The examples of the converter and of the concatenation casts, whole converter, kind SQLSERVER. The
// library build (also the stand-alone collector's) and the server build agree on them.
const Case kExamples[] = {
    {"SELECT SUM (A.V), COUNT (*) FROM A", "SELECT SUM(A.V), COUNT(*) FROM A"},
    {"SELECT * FROM A JOIN B ON (A.X = B.X) WHERE 1=1", "SELECT * FROM A JOIN B ON(A.X = B.X) WHERE 1=1"},
    {"SELECT * FROM A JOIN B ON A.X = B.X", "SELECT * FROM A JOIN B ON (A.X = B.X)"},
    {"FROM A INNER JOIN B ON A.X = B.X LEFT JOIN C ON C.Y = B.Y AND C.Z = 2, D WHERE D.K = A.K",
     "FROM A INNER JOIN B ON (A.X = B.X) LEFT JOIN C ON (C.Y = B.Y AND C.Z = 2) , D WHERE D.K = A.K"},
    {"SELECT CAST(A.D AS DATE) FROM A WHERE A.N = CAST(1 AS NUMBER(5)) AND A.D > CURRENT_DATE",
     "SELECT CAST(A.D AS DATETIME) FROM A WHERE A.N = CAST(1 AS NUMERIC(5)) AND A.D > CURRENT_TIMESTAMP"},
    {"WHERE (SUBSTR(A.X,1,2) = '01')", "WHERE (SUBSTRING( A.X,1,2) = '01')"},
    {"SELECT A.X\r\nFROM A\r\nWHERE A.Y = 1", "SELECT A.X\r FROM A\r WHERE A.Y = 1"},
    {"select sum   (x) from t where substr(t.a, 1, 2) = '1' and t.d = current_date",
     "select SUM(x) from t where SUBSTRING( t.a, 1, 2) = '1' and t.d = CURRENT_TIMESTAMP"},
    {"  SELECT A.X FROM A  ", "SELECT A.X FROM A"},
    {"SELECT A.NOME || ' - ' || A.CIDADE FROM CLI A",
     "SELECT cast(A.NOME as varchar(1000))+' - '+cast(A.CIDADE as varchar(1000))FROM CLI A"},
    {"SELECT 'Nota ' || A.NUM || '/' || A.SERIE FROM NF A",
     "SELECT 'Nota '+cast(A.NUM as varchar(1000))+cast('/' as varchar(1000))+cast(A.SERIE as "
     "varchar(1000))FROM "
     "NF A"},
    {"SELECT COALESCE(A.X, 'N') || A.Y FROM T A",
     "SELECT COALESCE(A.X, 'N')+cast(A.Y as varchar(1000))FROM T A"},
    {"SELECT A.X || (A.Y) FROM T A",
     "SELECT cast(A.X as varchar(1000))+cast ((A.Y) as varchar(1000)) FROM T A"},
    {"SELECT CAST(A.X AS VARCHAR(10)) || A.Y FROM T A",
     "SELECT CAST(A.X AS VARCHAR(10))+cast(A.Y as varchar(1000))FROM T A"},
    {"SELECT A.COD, SUM((SELECT SUM(I.QTD) FROM ITEM I WHERE I.PED = A.PED AND I.TIPO = 'X')) QTD FROM PED A "
     "INNER JOIN CLI C ON (A.CLI = C.CLI) WHERE A.DAT > 0 GROUP BY A.COD",
     "SELECT A.COD, SUM((T1.VALOR)) QTD FROM PED A  left outer join (select I.PED, SUM(I.QTD) VALOR  FROM "
     "ITEM I "
     "WHERE   I.TIPO = 'X' Group by I.PED) T1 on ( T1.PED = A.PED )INNER JOIN CLI C ON(A.CLI = C.CLI) WHERE "
     "A.DAT > 0 GROUP BY A.COD"},
};

// Colektra is not in this loop because it spaces and brackets some of these statements
// differently: it keeps "ON (A.X = B.X)" where these two builds give "ON(A.X = B.X)". A new
// example belongs in kExamples only if both builds give the same text, down to oddities such as
// "cast ((A.Y)" with a blank or a cast that runs straight into FROM.
TEST(CompatBanco, ExamplesOfTheLibraryAndServerBuilds) {
    // The build is printed as its number on failure, since the same example runs once for each.
    for (const ConverterBuild build : {ConverterBuild::Library, ConverterBuild::Server})
        for (const Case &c : kExamples) EXPECT_EQ(sqlServer(c.input, build), c.expected) << int(build);
}

// The kind is compared without regard to case but otherwise exactly: "SQLSERVER " with a trailing
// blank and "SQL SERVER" count as other kinds, and their statements come back untouched.
TEST(CompatBanco, OnlySqlServerIsRewrittenAndTheKindIsUpperCased) {
    // The outer blanks and the one before "(" are both things the SQL Server steps would remove,
    // so either trimming or rewriting for another kind would show. The statement names no price
    // column, which would be rewritten for other kinds too.
    const QString input = "  SELECT SUM (X) FROM T  ";
    for (const char *kind : {"ORACLE", "INTERBASE", "", "SQLSERVER ", "SQL SERVER"})
        for (const ConverterBuild build :
             {ConverterBuild::Library, ConverterBuild::Colektra, ConverterBuild::Server})
            EXPECT_EQ(compatBanco(input, kind, 12, false, build), input) << kind;
    // The mixed and lower-case kinds must reach the same steps, in the default build as well as in
    // the Server build.
    EXPECT_EQ(compatBanco("SELECT SUM (X) FROM T", "sqlserver", 1, false), "SELECT SUM(X) FROM T");
    EXPECT_EQ(compatBanco("SELECT SUM (X) FROM T", "SqlServer", 1, false, ConverterBuild::Server),
              "SELECT SUM(X) FROM T");
}

// Even with nothing to rewrite, a statement for SQLSERVER has its line feeds turned into blanks
// and its ends trimmed. The third input starts with a carriage return and a line feed and ends
// with a tab; all of them go, because trimming takes every character up to the blank. The empty
// statement must stay empty.
TEST(CompatBanco, StatementsWithoutAnyRuleComeBackTrimmed) {
    for (const QString &input : {QString("SELECT A.X, B.Y FROM A, B WHERE A.K = B.K"), QString(),
                                 QString("\r\n UPDATE T SET X = 'a;b' WHERE Y IN (1, 2)\t")})
        EXPECT_EQ(sqlServer(input), rtl::trim(QString(input).replace(u'\n', u' ')));
}

// ORACLE shows the price step by itself, since none of the SQL Server steps run for that kind. In
// the Server build the column name has to survive for both kinds.
TEST(CompatBanco, ThePriceStepRunsForEveryKindExceptInTheServerBuild) {
    // I.X is an ordinary column beside the price column and must come through unchanged.
    const QString input = "SELECT I.PRECO_PUBLICO_ATUAL, I.X FROM PEC_ITEM_ESTOQUE I";
    const QString rewritten =
        "SELECT " + geraSQLTabelaPreco("PRECO_PUBLICO_ATUAL", "I", 12) + ", I.X FROM PEC_ITEM_ESTOQUE I";
    EXPECT_EQ(compatBanco(input, "ORACLE", 12, false), rewritten);
    EXPECT_EQ(compatBanco(input, "ORACLE", 12, false, ConverterBuild::Colektra), rewritten);
    EXPECT_EQ(compatBanco(input, "SQLSERVER", 12, false, ConverterBuild::Server), input);
    EXPECT_EQ(compatBanco(input, "ORACLE", 12, false, ConverterBuild::Server), input);
    // Only a difference is asked for here, because the SQL Server steps go on to change the blanks
    // inside the price expression, so the result is not equal to rewritten. The exact text for
    // that kind is checked in PriceExpressionsThroughTheSqlServerSteps.
    EXPECT_NE(compatBanco(input, "SQLSERVER", 12, false), input);
}

// The price step and the aggregate step together: the price expression's sub-select becomes a derived table.
TEST(CompatBanco, PriceExpressionUnderAnAggregateBecomesAJoin) {
    // The two conditions that tie the sub-select to I, on EMPRESA and ITEM_ESTOQUE, move into the
    // ON of T1, and their columns join the select list so that T1 has them to offer. The condition
    // on REVENDA stays inside, and coalesce now wraps T1.VALOR. The runs of 13, 17, 24, 23 and 6
    // blanks come from the layout of the price expression, which the steps carry through, so a
    // change to that layout changes these counts.
    const QString joined =
        "SELECT I.GRUPO, SUM( coalesce((T1.VALOR),I.PRECO_A_VISTA) ) PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE I  "
        "left "
        "outer join (select ZZY.ITEM_ESTOQUE,  ZZY.EMPRESA, PRECO" +
        QString(13, u' ') + "VALOR from PEC_TABELA_PRECO_ITEM ZZY" + QString(17, u' ') +
        "inner join PEC_PARAMETRO PPZ on(PPZ.EMPRESA = ZZY.EMPRESA" + QString(24, u' ') +
        "and PPZ.REVENDA = 12" + QString(23, u' ') +
        "and PPZ.PRECO_A_VISTA = ZZY.TABELA)) T1 on ( T1.EMPRESA" + QString(6, u' ') +
        "= I.EMPRESA  and  T1.ITEM_ESTOQUE = I.ITEM_ESTOQUE)GROUP BY I.GRUPO";
    // The price column stands inside SUM, so the price step has to run before the aggregate step
    // for the latter to find a sub-select at all.
    EXPECT_EQ(
        sqlServer(
            "SELECT I.GRUPO, SUM(I.PRECO_A_VISTA) PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE I GROUP BY I.GRUPO"),
        joined);
}

// The price expressions go through the SQL Server steps like any text: the join step drops the blanks after
// their own ON, and trims a statement in which only they hold an ON (so " DATE " at its start is no word).
TEST(CompatBanco, PriceExpressionsThroughTheSqlServerSteps) {
    // Gives the price expression as the join step leaves it. The parameter is taken by value
    // because replace changes the text in place.
    const auto joined = [](QString expression) {
        // The 27 blanks are those the generated expression has after its "on"; if its layout
        // changes, this finds nothing and the expected text keeps them.
        return expression.replace(" on" + QString(27, u' '), " on");
    };
    const QString expression = joined(geraSQLTabelaPreco("PRECO_A_VISTA", "I", 12));
    // In the first case the statement's own ON loses its two blanks in the same way as those in
    // the expression. In the second, trimming removes the blank before DATE, so it stays DATE
    // instead of becoming DATETIME.
    const Case cases[] = {
        {"SELECT I.PRECO_A_VISTA, B.Y FROM PEC_ITEM_ESTOQUE I JOIN B ON  (B.K = I.K)",
         "SELECT " + expression + ", B.Y FROM PEC_ITEM_ESTOQUE I JOIN B ON(B.K = I.K)"},
        {"  DATE , I.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE I  ",
         "DATE , " + expression + " FROM PEC_ITEM_ESTOQUE I"},
    };
    for (const Case &c : cases) EXPECT_EQ(sqlServer(c.input), c.expected) << c.input.toStdString();
}

// Pins where this build parts from the other two. A bracketed condition keeps the blank after ON,
// and a plain JOIN condition that runs to the end of the text gets no brackets, yet the LEFT JOIN
// condition before a comma does. An aggregate name closes up over one blank but not over two: "SUM
// (A.V)" stays while "count (*)" becomes "COUNT(*)". The concatenation casts are the same as in
// the Library build.
TEST(CompatBanco, ColektraBuild) {
    const Case cases[] = {
        {"SELECT * FROM A JOIN B ON (A.X = B.X) WHERE 1=1",
         "SELECT * FROM A JOIN B ON (A.X = B.X) WHERE 1=1"},
        {"SELECT * FROM A JOIN B ON A.X = B.X", "SELECT * FROM A JOIN B ON A.X = B.X"},
        {"SELECT * FROM A LEFT JOIN C ON C.Y = B.Y, D WHERE D.K = A.K",
         "SELECT * FROM A LEFT JOIN C ON (C.Y = B.Y) , D WHERE D.K = A.K"},
        {"SELECT SUM (A.V) FROM A", "SELECT SUM(A.V) FROM A"},
        {"SELECT A.V MAX FROM A", "SELECT A.V MAX FROM A"},
        {"SELECT SUM  (A.V), count (*) FROM A", "SELECT SUM  (A.V), COUNT(*) FROM A"},
        {"SELECT A.NOME || ' - ' || A.CIDADE FROM CLI A",
         "SELECT cast(A.NOME as varchar(1000))+' - '+cast(A.CIDADE as varchar(1000))FROM CLI A"},
    };
    for (const Case &c : cases) EXPECT_EQ(sqlServer(c.input, ConverterBuild::Colektra), c.expected);
}

// Outputs that were invalid SQL Server SQL under the literal rules; "before" records what they gave.
struct Mend {
    // The statement as a caller would hand it over.
    QString input;
    // Kept as a record: it is compared with after and printed on failure, but no code here
    // produces it.
    QString before;
    // The text the converter must give now.
    QString after;
    // Last and with a default, so that a case for the Library build can leave it out of its
    // braces.
    ConverterBuild build = ConverterBuild::Library;
};

// Runs one case through the whole converter in the build it names.
void expectMended(const Mend &m) {
    // A case whose two outputs are equal would record no change, so it counts as a mistake in the
    // table.
    EXPECT_NE(m.before, m.after);
    EXPECT_EQ(sqlServer(m.input, m.build), m.after) << "was " << m.before.toStdString();
}

// MAX and COUNT stand here as a column alias and a column name, with FROM after them instead of a
// bracket. Closing up the blank would fuse two words into "MAXFROM", so it has to stay.
TEST(CompatBancoMends, AWordSpelledLikeAnAggregateKeepsItsBlank) {
    for (const Mend &m : {
             Mend{"SELECT A.V MAX FROM A", "SELECT A.V MAXFROM A", "SELECT A.V MAX FROM A"},
             Mend{"SELECT A.V,COUNT FROM A", "SELECT A.V,COUNTFROM A", "SELECT A.V,COUNT FROM A"},
         })
        expectMended(m);
}

// The counterpart of the test above: before a comma or an opening bracket nothing can fuse, so
// "MAX ," becomes "MAX," and "SUM  (" loses both of its blanks.
TEST(CompatBanco, AggregateSpacingStillClosesUpWhereTheResultIsValid) {
    EXPECT_EQ(sqlServer("SELECT A.V MAX , MAX (A.W), B.X,SUM  (B.Y) FROM A"),
              "SELECT A.V MAX, MAX(A.W), B.X,SUM(B.Y) FROM A");
}

// Two rules decide where the added bracket closes. A keyword must be a whole word, so the FULL in
// A.FULLNAME ends nothing; and it must stand outside brackets opened within the condition, so
// neither the comma in COALESCE(A.X,0) nor the WHERE of a sub-select ends it. GROUP BY, ORDER BY,
// HAVING, UNION and a following JOIN do end it. So does a closing bracket that the condition did
// not open: in the last case the one before T belongs to the derived table, which gives "(A.X =
// B.X) ) T".
TEST(CompatBancoMends, AJoinConditionEndsOnlyAtAWholeKeywordOutsideItsParentheses) {
    for (const Mend &m : {
             Mend{"SELECT * FROM A JOIN B ON A.FULLNAME = B.NAME WHERE 1=1",
                  "SELECT * FROM A JOIN B ON (A.) FULLNAME = B.NAME WHERE 1=1",
                  "SELECT * FROM A JOIN B ON (A.FULLNAME = B.NAME) WHERE 1=1"},
             Mend{"SELECT * FROM A JOIN B ON COALESCE(A.X,0) = B.X WHERE 1=1",
                  "SELECT * FROM A JOIN B ON (COALESCE(A.X) ,0) = B.X WHERE 1=1",
                  "SELECT * FROM A JOIN B ON (COALESCE(A.X,0) = B.X) WHERE 1=1"},
             Mend{"SELECT * FROM A JOIN B ON A.X = (SELECT MAX(Q.X) FROM Q WHERE Q.Y = 1) WHERE 1=1",
                  "SELECT * FROM A JOIN B ON (A.X = (SELECT MAX(Q.X) FROM Q) WHERE Q.Y = 1) WHERE 1=1",
                  "SELECT * FROM A JOIN B ON (A.X = (SELECT MAX(Q.X) FROM Q WHERE Q.Y = 1)) WHERE 1=1"},
             Mend{"SELECT A.Y FROM A INNER JOIN B ON A.X = B.X GROUP BY A.Y",
                  "SELECT A.Y FROM A INNER JOIN B ON (A.X = B.X GROUP BY A.Y)",
                  "SELECT A.Y FROM A INNER JOIN B ON (A.X = B.X) GROUP BY A.Y"},
             Mend{"SELECT A.Y FROM A INNER JOIN B ON A.X = B.X ORDER BY A.Y, A.Z",
                  "SELECT A.Y FROM A INNER JOIN B ON (A.X = B.X ORDER BY A.Y) , A.Z",
                  "SELECT A.Y FROM A INNER JOIN B ON (A.X = B.X) ORDER BY A.Y, A.Z"},
             Mend{"SELECT A.Y FROM A JOIN B ON A.X = B.X HAVING COUNT(*) > 1",
                  "SELECT A.Y FROM A JOIN B ON (A.X = B.X HAVING COUNT(*) > 1)",
                  "SELECT A.Y FROM A JOIN B ON (A.X = B.X) HAVING COUNT(*) > 1"},
             Mend{"SELECT A.Y FROM A JOIN B ON A.X = B.X UNION SELECT C.Y FROM C",
                  "SELECT A.Y FROM A JOIN B ON (A.X = B.X UNION SELECT C.Y FROM C)",
                  "SELECT A.Y FROM A JOIN B ON (A.X = B.X) UNION SELECT C.Y FROM C"},
             Mend{"SELECT * FROM A JOIN B ON A.X = B.X JOIN C ON C.Y = B.Y",
                  "SELECT * FROM A JOIN B ON(A.X = B.X JOIN C ON (C.Y = B.Y))",
                  "SELECT * FROM A JOIN B ON (A.X = B.X) JOIN C ON (C.Y = B.Y)"},
             // LEFT or RIGHT directly followed by "(" is a call of the function, not a join.
             Mend{"SELECT * FROM A JOIN B ON A.X = LEFT(B.Y, 2) WHERE 1=1",
                  "SELECT * FROM A JOIN B ON (A.X =) LEFT(B.Y, 2) WHERE 1=1",
                  "SELECT * FROM A JOIN B ON (A.X = LEFT(B.Y, 2)) WHERE 1=1"},
             Mend{"SELECT * FROM A JOIN B ON B.K = A.K AND B.Z = RIGHT(A.W, 2) LEFT JOIN C ON C.K = A.K",
                  "SELECT * FROM A JOIN B ON (B.K = A.K AND B.Z =) RIGHT(A.W, 2) LEFT JOIN C ON (C.K = A.K)",
                  "SELECT * FROM A JOIN B ON (B.K = A.K AND B.Z = RIGHT(A.W, 2)) LEFT JOIN C ON (C.K = A.K)"},
             Mend{"select * from a join b on left(a.x, 3) = right(b.y,3) left outer join c on c.k = a.k",
                  "select * from a join b on () left(a.x, 3) = right(b.y,3) left outer join c on (c.k = a.k)",
                  "select * from a join b on (left(a.x, 3) = right(b.y,3)) left outer join c on (c.k = a.k)"},
             Mend{"SELECT * FROM (SELECT A.X FROM A JOIN B ON A.X = B.X) T WHERE 1=1",
                  "SELECT * FROM (SELECT A.X FROM A JOIN B ON (A.X = B.X) T) WHERE 1=1",
                  "SELECT * FROM (SELECT A.X FROM A JOIN B ON (A.X = B.X) ) T WHERE 1=1"},
         })
        expectMended(m);
}

// A statement given away to the join step may be written over in place (where every condition is already
// in parentheses); the result is the same as from a copy, and a text it shares stays as it was.
TEST(CompatBanco, JoinStepOverAStatementGivenAway) {
    // Each text tests a different shape: conditions that are all bracketed, with several blanks or
    // a tab after ON; an ON inside a bracketed sub-select; one condition with brackets and one
    // that still needs them, so the text must grow; an ON followed by blanks alone; and a doubled
    // ON.
    const QString statements[] = {
        "  SELECT * FROM A JOIN B ON   (A.X = B.X) JOIN C on\t(C.Y = B.Y)  WHERE 1=1  ",
        "SELECT * FROM A JOIN B ON (A.X = (SELECT MAX(Q.X) FROM Q JOIN R ON  (R.K = Q.K)))",
        "SELECT * FROM A JOIN B ON (A.X = B.X) JOIN C ON C.Y = B.Y",
        "SELECT * FROM A JOIN B ON    ",
        "SELECT * FROM A JOIN B ON ON (A.X = B.X)",
    };
    for (const QString &statement : statements) {
        for (const ConverterBuild build :
             {ConverterBuild::Library, ConverterBuild::Colektra, ConverterBuild::Server}) {
            // The reference result: a const text is passed, so the step gets a copy and cannot
            // take the statement over.
            const QString fromACopy = steps::joinConditionBrackets(statement, build);
            QString own = statement;
            // A copied QString shares its buffer until one side is written to. Detaching makes own
            // the sole holder, the state in which writing in place is possible.
            own.detach();
            EXPECT_EQ(steps::joinConditionBrackets(std::move(own), build), fromACopy)
                << statement.toStdString();
            // Without the detach this text still shares its buffer with the entry in statements,
            // so the step has to leave that buffer alone even though it was given an rvalue.
            QString shared = statement;
            EXPECT_EQ(steps::joinConditionBrackets(std::move(shared), build), fromACopy)
                << statement.toStdString();
        }
        // Makes sure the step changes each statement in the Library build; if it returned them as
        // they are, the comparisons above would prove little.
        EXPECT_NE(steps::joinConditionBrackets(statement, ConverterBuild::Library), statement)
            << statement.toStdString();
    }
    // The first entry has been handed over while shared, once for each build. A write into the
    // common buffer would show here as missing blanks.
    EXPECT_EQ(statements[0], "  SELECT * FROM A JOIN B ON   (A.X = B.X) JOIN C on\t(C.Y = B.Y)  WHERE 1=1  ");
}

// With two unbracketed joins in a row this build adds no brackets, so the blank is all that keeps
// ON apart from A.X; without it the words fuse into "ONA.X".
TEST(CompatBancoMends, ColektraKeepsTheBlankAfterAnUnbracketedOn) {
    expectMended(Mend{"SELECT * FROM A JOIN B ON A.X = B.X JOIN C ON C.Y = B.Y",
                      "SELECT * FROM A JOIN B ONA.X = B.X JOIN C ON C.Y = B.Y",
                      "SELECT * FROM A JOIN B ON A.X = B.X JOIN C ON C.Y = B.Y", ConverterBuild::Colektra});
}

TEST(CompatBancoMends, ConcatenationOperands) {
    for (const Mend &m : {
             Mend{"SELECT A.K,  COALESCE(A.X, '') || A.Y FROM T",
                  "SELECT A.K,  COALESCE(A.X, '')COALESCE(A.X, '')+cast(A.Y as varchar(1000))FROM T",
                  "SELECT A.K,  COALESCE(A.X, '')+cast(A.Y as varchar(1000))FROM T"},
             Mend{"SELECT TO_CHAR(A.NUM) || 'x' FROM T",
                  "SELECT TO_CHAR(cast(A.NUM) as varchar(1000))+cast('x' as varchar(1000))FROM T",
                  "SELECT cast(TO_CHAR(A.NUM) as varchar(1000))+cast('x' as varchar(1000))FROM T"},
             Mend{"SELECT A.X || (A.Y) || A.Z FROM T",
                  "SELECT cast(A.X as varchar(1000))+(cast(A.Y) as varchar(1000))+cast(A.Z as "
                  "varchar(1000))FROM T",
                  "SELECT cast(A.X as varchar(1000))+cast((A.Y) as varchar(1000))+cast(A.Z as "
                  "varchar(1000))FROM T"},
             Mend{"SELECT SUBSTR(A.X, 1, 2) || A.Y FROM T",
                  "SELECT SUBSTRING( A.X, 1, cast(2) as varchar(1000))+cast(A.Y as varchar(1000))FROM T",
                  "SELECT cast(SUBSTRING( A.X, 1, 2) as varchar(1000))+cast(A.Y as varchar(1000))FROM T"},
             Mend{"SELECT A.K,  F(A.X, 1) || A.Y FROM T",
                  "SELECT A.K,  F(A.X, cast(1) as varchar(1000))+cast(A.Y as varchar(1000))FROM T",
                  "SELECT A.K,  cast(F(A.X, 1) as varchar(1000))+cast(A.Y as varchar(1000))FROM T"},
             Mend{"SELECT A.X || CAST(A.N AS INT) || A.Y FROM T",
                  "SELECT cast(A.X as varchar(1000))+CAST(A.N AS cast(INT) as varchar(1000))+cast(A.Y as "
                  "varchar(1000))FROM T",
                  "SELECT cast(A.X as varchar(1000))+CAST(A.N AS INT)+cast(A.Y as varchar(1000))FROM T"},
             Mend{"SELECT A.X || A.Y", "SELECT cast(A.X as varchar(1000))+cast( as varchar(1000))A.Y",
                  "SELECT cast(A.X as varchar(1000))+cast(A.Y as varchar(1000))"},
             Mend{"SELECT (A.X || A.Y)", "SELECT (cast(A.X as varchar(1000))+cast( as varchar(1000))A.Y)",
                  "SELECT (cast(A.X as varchar(1000))+cast(A.Y as varchar(1000)))"},
             // An operand followed by a comma, a call, a bracketed group followed by "||" and a CASE
             // expression are cast whole.
             Mend{"SELECT A.X || A.Y, A.Z FROM T A",
                  "SELECT cast(A.X as varchar(1000))+cast(A.Y, as varchar(1000))A.Z FROM T A",
                  "SELECT cast(A.X as varchar(1000))+cast(A.Y as varchar(1000)), A.Z FROM T A"},
             Mend{"SELECT A.X || UPPER(A.Y) FROM T A",
                  "SELECT cast(A.X as varchar(1000))+cast(UPPER(A.Y as varchar(1000))) FROM T A",
                  "SELECT cast(A.X as varchar(1000))+cast(UPPER(A.Y) as varchar(1000))FROM T A"},
             Mend{"SELECT (A.X || A.Y) || A.Z FROM T A",
                  "SELECT (cast(A.X as varchar(1000))+cast(A.Y) as varchar(1000))+cast(A.Z as "
                  "varchar(1000))FROM T A",
                  "SELECT (cast(A.X as varchar(1000))+cast(A.Y as varchar(1000)))+cast(A.Z as "
                  "varchar(1000))FROM T A"},
             Mend{"SELECT CASE WHEN A.X = 1 THEN 'a' ELSE 'b' END || A.Z FROM T A",
                  "SELECT CASE WHEN A.X = 1 THEN 'a' ELSE 'b' cast(END as varchar(1000))+cast(A.Z as "
                  "varchar(1000))FROM T A",
                  "SELECT cast(CASE WHEN A.X = 1 THEN 'a' ELSE 'b' END as varchar(1000))+cast(A.Z as "
                  "varchar(1000))FROM T A"},
             Mend{"SELECT A.Z || CASE WHEN A.X = 1 THEN 'a' ELSE 'b' END FROM T A",
                  "SELECT cast(A.Z as varchar(1000))+cast(CASE as varchar(1000))WHEN A.X = 1 THEN 'a' ELSE "
                  "'b' END FROM T A",
                  "SELECT cast(A.Z as varchar(1000))+cast(CASE WHEN A.X = 1 THEN 'a' ELSE 'b' END as "
                  "varchar(1000))FROM T A"},
         })
        expectMended(m);
}

// The rules rewrote text inside literals and comments, which changed stored data; they pass over them now.
TEST(CompatBancoMends, LiteralsAndCommentsAreLeftAlone) {
    // In the case with '||' the operator inside the quotes must not split its literal, while the
    // real one before it is still converted and the whole literal is cast as one operand. In the
    // last case the rules turn the line feed after the comment into a blank; restoring puts the
    // line feed back and keeps that blank, hence "here\n FROM". Without the line feed, FROM and
    // everything after it would become part of the comment.
    for (const Mend &m : {
             Mend{"SELECT A.X FROM T A WHERE A.S = 'NO DATE SET'",
                  "SELECT A.X FROM T A WHERE A.S = 'NO DATETIME SET'",
                  "SELECT A.X FROM T A WHERE A.S = 'NO DATE SET'"},
             Mend{"SELECT A.X || '||' FROM T A",
                  "SELECT cast(A.X as varchar(1000))+'+cast(' as varchar(1000))FROM T A",
                  "SELECT cast(A.X as varchar(1000))+cast('||' as varchar(1000))FROM T A"},
             Mend{"SELECT /* SUM (x) || y */ A.X FROM T A",
                  "SELECT /* cast(SUM(x) as varchar(1000))+cast(y as varchar(1000))*/ A.X FROM T A",
                  "SELECT /* SUM (x) || y */ A.X FROM T A"},
             // A line feed inside a literal stays; the one that ends a -- comment still ends it.
             Mend{"SELECT A.X FROM T A WHERE A.S = 'a\nb'", "SELECT A.X FROM T A WHERE A.S = 'a b'",
                  "SELECT A.X FROM T A WHERE A.S = 'a\nb'"},
             Mend{"SELECT A.X -- a DATE here\nFROM T A WHERE A.N = CAST(1 AS NUMBER(5))",
                  "SELECT A.X -- a DATETIME here FROM T A WHERE A.N = CAST(1 AS NUMERIC(5))",
                  "SELECT A.X -- a DATE here\n FROM T A WHERE A.N = CAST(1 AS NUMERIC(5))"},
         })
        expectMended(m);
    // Every rule passes over them, in every build; doubled quotes stay inside their literal.
    const QString literals[] = {"'NO DATE SET'",
                                "'a || b'",
                                "'SUM (x)'",
                                "'x ON y, z'",
                                "'PRECO_A_VISTA'",
                                "'it''s CURRENT_DATE'",
                                "'MAX((SELECT P.V FROM PEC P WHERE P.ID = A.ID))'",
                                "-- SUBSTR (x) || y\n",
                                "/* ON || */"};
    // Each entry holds something that a step would rewrite outside quotes and comments: a type
    // name, an operator, an aggregate, a join condition, a price column or a function name.
    for (const QString &literal : literals)
        for (const ConverterBuild build :
             {ConverterBuild::Library, ConverterBuild::Colektra, ConverterBuild::Server}) {
            // The literal stands in two places, as an operand of "||" and in a comparison. The
            // statement around it gives the steps real work: a blank after SUM, a condition
            // without brackets, and PEC_ITEM_ESTOQUE, the table whose price columns are rewritten.
            const QString statement = "SELECT SUM (A.V), A.X || " + literal +
                                      " FROM PEC_ITEM_ESTOQUE A JOIN B ON A.K = B.K WHERE A.S = " + literal +
                                      " AND A.N = 1";
            const QString converted = sqlServer(statement, build);
            // The line feed that ends the -- entry is left out of the search, so only the text of
            // the comment is compared. A count of two means that both copies came through
            // unchanged.
            EXPECT_EQ(converted.count(QString(literal).remove(u'\n')), 2) << converted.toStdString();
            // Shows that the rules did run; a converter that returned the statement as it was
            // would pass the count above.
            EXPECT_TRUE(converted.contains("SUM(A.V)")) << converted.toStdString();
        }
    // A quote without a closing quote opens no literal: the text after it is converted as before.
    EXPECT_EQ(sqlServer("SELECT 'abc, SUM (X) FROM T"), "SELECT 'abc, SUM(X) FROM T");
}

}  // namespace
}  // namespace qxs::sqltext
