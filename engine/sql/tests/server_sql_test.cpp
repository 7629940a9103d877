/*
 * Pins the exact SQL text that the server's routines give for each database kind. The converter is
 * also compared with the library's default build, to show where the two agree and where they part.
 */
#include "engine/server_sql.h"

#include <gtest/gtest.h>

#include <QString>
#include <ostream>

#include "sqltext/compat_banco.h"
#include "sqltext/price_table.h"

// GoogleTest finds this by the argument's namespace. QString is a global type, so the function has
// to stand outside qxs::engine.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}

namespace qxs::engine {
namespace {

TEST(ServerSql, DateLiteralsOfTheServerBuild) {
    // Day 5 and month 3 differ, so a swapped order shows in the literals.
    const rtl::DateTime moment = rtl::encodeDateTime(2024, 3, 5, 6, 7, 8, 0);
    EXPECT_EQ(dataPSql(moment, "DB2"), "CAST('2024-03-05' AS DATE)");
    EXPECT_EQ(dataPSql(moment, "oracle"), "TO_DATE('05/03/2024','dd/mm/yyyy')");
    // The kind is compared without trimming: the blank at the end misses Oracle and gives the CAST
    // form.
    EXPECT_EQ(dataPSql(moment, "ORACLE "), "CAST('2024-03-05' AS DATE)");
    EXPECT_EQ(dataPSql(moment, "SQLSERVER"), "CAST('05-03-2024' AS DATETIME)");
    EXPECT_EQ(dataPSql(moment, "INFORMIX"), "CAST('03-05-2024' AS DATE)");
    EXPECT_EQ(dataHoraPSql(moment, "DB2"), "CAST('2024-03-05 06:07:08' AS TIMESTAMP)");
    EXPECT_EQ(dataHoraPSql(moment, "SQLSERVER"), "CAST('05-03-2024 06:07:08' AS DATETIME)");
}

TEST(ServerSql, TheConverterHasNoPriceStep) {
    const QString priced = "SELECT I.PRECO_PUBLICO_ATUAL, I.X FROM PEC_ITEM_ESTOQUE I WHERE 1=1";
    EXPECT_EQ(compatBanco(priced, "SQLSERVER"), priced);
    // Shows that the library's build does change this statement; otherwise the check above would
    // prove nothing.
    EXPECT_NE(sqltext::compatBanco(priced, "SQLSERVER", 1, false), priced);
    // Steps 2 to 9 agree with the library's build.
    const QString other = "SELECT SUM (A.V) FROM A JOIN B ON A.X = B.X WHERE SUBSTR(A.N, 1, 2) || A.M = 'x'";
    EXPECT_EQ(compatBanco(other, "sqlserver"), sqltext::compatBanco(other, "SQLSERVER", 1, false));
    EXPECT_EQ(compatBanco(other, "ORACLE"), other);
}

// The sections are resolved first, so only the text chosen for the kind reaches the converter. For
// ORACLE the "||" then stays as it is.
TEST(ServerSql, SectionsThenConversion) {
    const QString stored =
        "SELECT {ORACLE}NVL(A.X,0){/ORACLE}{SQLSERVER}ISNULL(A.X,0){/SQLSERVER} || A.Y FROM T A";
    EXPECT_EQ(compatBanco(trataSecaoBanco(stored, "SQLSERVER"), "SQLSERVER"),
              "SELECT cast(ISNULL(A.X,0) as varchar(1000))+cast(A.Y as varchar(1000))FROM T A");
    EXPECT_EQ(compatBanco(trataSecaoBanco(stored, "ORACLE"), "ORACLE"), "SELECT NVL(A.X,0) || A.Y FROM T A");
    EXPECT_THROW(trataSecaoBanco("SELECT {ORACLE}X FROM T", "SQLSERVER"), UnclosedSectionError);
}

}  // namespace
}  // namespace qxs::engine
