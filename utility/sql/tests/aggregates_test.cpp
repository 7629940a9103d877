#include <gtest/gtest.h>

#include "qstring_printer.h"
#include "sqltext/converter_steps.h"

namespace qxs::sqltext::steps {
namespace {

struct Case {
    QString input;
    QString expected;
};

// The step alone (in the whole converter its input has been through the spacing and bracket steps).
TEST(AggregatesOverSubselects, Examples) {
    const Case cases[] = {
        {"SELECT MAX((SELECT P.VALOR FROM PEC P WHERE P.ID = A.ID)) MAIOR FROM ITE A WHERE A.X = 1",
         "SELECT MAX((T1.VALOR)) MAIOR FROM ITE A  left outer join (select P.ID,  P.VALOR  VALOR FROM PEC P) "
         "T1 on ( "
         "T1.ID = A.ID)WHERE A.X = 1"},
        {"SELECT A.COD, SUM((SELECT SUM(I.QTD) FROM ITEM I WHERE I.PED = A.PED AND I.TIPO = 'X')) QTD FROM "
         "PED A "
         "INNER JOIN CLI C ON (A.CLI = C.CLI) WHERE A.DAT > 0 GROUP BY A.COD",
         "SELECT A.COD, SUM((T1.VALOR)) QTD FROM PED A  left outer join (select I.PED, SUM(I.QTD) VALOR  "
         "FROM ITEM I "
         "WHERE   I.TIPO = 'X' Group by I.PED) T1 on ( T1.PED = A.PED )INNER JOIN CLI C ON (A.CLI = C.CLI) "
         "WHERE "
         "A.DAT > 0 GROUP BY A.COD"},
        {"SELECT C.N, MAX((SELECT P.V FROM PEC P WHERE P.ID = A.ID)) M FROM CLI C INNER JOIN PED A ON (A.CLI "
         "= "
         "C.CLI) WHERE 1=1",
         "SELECT C.N, MAX((T1.VALOR)) M FROM CLI C INNER JOIN PED A ON (A.CLI = C.CLI) left outer join "
         "(select P.ID,  "
         "P.V  VALOR FROM PEC P) T1 on ( T1.ID = A.ID) WHERE 1=1"},
        {"SELECT MAX((SELECT P.V FROM PEC P WHERE P.ID = A.ID)) M FROM ITE A, CLI C WHERE 1=1",
         "SELECT MAX((T1.VALOR)) M FROM ITE A left outer join (select P.ID,  P.V  VALOR FROM PEC P) T1 on ( "
         "T1.ID = "
         "A.ID), CLI C WHERE 1=1"},
        {"SELECT COUNT((SELECT P.V FROM PEC P WHERE P.ID = A.ID)) M FROM ITE A WHERE 1=1",
         "SELECT COUNT((T1.VALOR)) M FROM ITE A  left outer join (select P.ID,  P.V  VALOR FROM PEC P) T1 on "
         "( T1.ID "
         "= A.ID)WHERE 1=1"},
        {"select max(a.val) from t", "select MAX(a.val) from t"},
        {"SELECT MAXIMO, MAX((SELECT P.V FROM PEC P WHERE P.ID = A.ID)) FROM ITE A",
         "SELECT MAXIMO, MAX((SELECT P.V FROM PEC P WHERE P.ID = A.ID)) FROM ITE A"},
        {"SELECT MAX((SELECT P.V FROM PEC P WHERE P.ID = A.ID)) M, SUM((SELECT Q.W FROM QQ Q WHERE Q.ID = "
         "A.ID)) S "
         "FROM ITE A WHERE 1=1",
         "SELECT MAX((T2.VALOR)) M, SUM((T1.VALOR)) S FROM ITE A  left outer join (select P.ID,  P.V  VALOR "
         "FROM PEC "
         "P) T2 on ( T2.ID = A.ID) left outer join (select Q.ID,  Q.W  VALOR FROM QQ Q) T1 on ( T1.ID = "
         "A.ID)WHERE "
         "1=1"},
        // Lower-case text keeps its case (positions are found in the upper-cased copy, text is taken from the
        // statement); only the aggregate names come back in capitals.
        {"select max((select p.v from pec p where p.id = a.id)) m from ite a where 1=1",
         "select MAX((T1.VALOR)) m from ite a  left outer join (select p.id,  p.v  VALOR from pec p) T1 on ( "
         "T1.id = "
         "a.id)where 1=1"},
        // A correlation that is the last condition leaves AND dangling before GROUP BY; it goes.
        {"SELECT SUM((SELECT SUM(I.QTD) FROM ITEM I WHERE I.TIPO = 'X' AND I.PED = A.PED)) Q FROM PED A "
         "WHERE 1=1",
         "SELECT SUM((T1.VALOR)) Q FROM PED A  left outer join (select I.PED,  SUM(I.QTD) VALOR  FROM ITEM I "
         "WHERE "
         "I.TIPO = 'X'  Group by I.PED) T1 on ( T1.PED = A.PED)WHERE 1=1"},
    };
    for (const Case &c : cases) EXPECT_EQ(aggregatesOverSubselects(c.input), c.expected);
}

// The literal rules made a derived table with an empty or missing join for these (invalid SQL), and some of
// them produced a new qualifying sub-select on every pass, for ever. They are left as they are.
TEST(AggregatesOverSubselects, LeavesWhatCannotBeJoinedUnconverted) {
    const QString inputs[] = {
        "SELECT MAX((SELECT P.V FROM PEC P)) M FROM ITE A",
        "SELECT MAX((SELECT P.V FROM PEC P WHERE P.ID = 1)) M FROM ITE A",
        "SELECT MAX((SELECT P.V FROM PEC P WHERE P.ID = Z.ID)) M FROM ITE A",
        "SELECT MAX((SELECT 1)) FROM T",
        "SELECT A.X, MAX (( JOIN SELECT",
        "SELECT SUM((SELECT P.V WHERE P.ID = A.ID)) FROM ITE A",
    };
    for (const QString &input : inputs) EXPECT_EQ(aggregatesOverSubselects(input), input);
}

TEST(AggregatesOverSubselects, StopsAfterTheMaximumNumberOfConversions) {
    QString input = "SELECT ";
    for (int i = 0; i < kMaxAggregateConversions + 20; ++i)
        input += "MAX((SELECT P.V FROM PEC P WHERE P.ID = A.ID)) M" + QString::number(i) + ", ";
    input += "1 FROM ITE A WHERE 1=1";
    const QString output = aggregatesOverSubselects(input);
    EXPECT_TRUE(output.contains("T" + QString::number(kMaxAggregateConversions) + ".VALOR"));
    EXPECT_FALSE(output.contains("T" + QString::number(kMaxAggregateConversions + 1) + ".VALOR"));
    EXPECT_EQ(output.count("MAX((SELECT P.V FROM PEC P WHERE P.ID = A.ID))"), 20);
}

int contagens = 0;
int contaAnotando(const QString &texto, QChar caractere) {
    ++contagens;
    return int(texto.count(caractere));
}

// A counter given (the collector's hosts hand the library's NumStr) counts the brackets of an argument's head
// before its SELECT; the result is the one of the step's own count.
TEST(AggregatesOverSubselects, AGivenCounterCountsTheHeadsBrackets) {
    for (const QString statement :
         {"SELECT SUM(A.X + (B.Y) + ((SELECT P.V FROM PEC P WHERE P.ID = A.ID))) Q FROM ITE A WHERE 1=1",
          "SELECT MAX(A.X + (B.Y)) + (SELECT P.V FROM PEC P WHERE P.ID = A.ID) Q FROM ITE A WHERE 1=1"}) {
        contagens = 0;
        EXPECT_EQ(aggregatesOverSubselects(statement, contaAnotando), aggregatesOverSubselects(statement));
        EXPECT_GT(contagens, 0) << statement.toStdString();
    }
}

}  // namespace
}  // namespace qxs::sqltext::steps
