// What Firebird can run of the SQL text: the InterBase/Firebird literals and the price-table selects, on a
// fresh copy of the system's database.
#include <gtest/gtest.h>

#include <QDate>

#include "qstring_printer.h"
#include "schema_testing/test_database.h"
#include "sqltext/compat_banco.h"
#include "sqltext/date_literals.h"
#include "sqltext/price_table.h"

namespace qxs::sqltext {
namespace {

using db::Value;

// Gives a test its own database and one connection to it. Google Test builds a new fixture object
// for each test, so rows written by one test are not seen by the next.
class FirebirdSqlTest : public ::testing::Test {
protected:
    // RDB$DATABASE is Firebird's system table of exactly one row, so selecting an expression from
    // it evaluates that expression once on the server. The value that comes back is what Firebird
    // made of the text, not what the C++ side meant by it.
    Value selectOne(const QString &expression) {
        return db_.query("select " + expression + " from RDB$DATABASE").rows.at(0).at(0);
    }

    // Must stay declared before db_: members are initialised in declaration order and db_ calls
    // connect() on this one. Destruction runs the other way round, so the connection goes before
    // its database.
    schema::testing::TestDatabase database_;
    db::Connection db_ = database_.connect();
};

TEST_F(FirebirdSqlTest, LiteralsGiveTheirValue) {
    // A DateTime counts days, with the time as a fraction. The first case loses its 789
    // milliseconds and must read 12:34:56. The fourth lies 0.4 ms before midnight of 31 December
    // 2024; rounded to whole milliseconds that is a full day of 86400000, so both date and time
    // must carry over to 1 January 2025, 00:00:00.
    const struct {
        DateTime value;
        QDate date;
        db::TimeOfDay time;  // milliseconds dropped
    } cases[] = {
        {rtl::encodeDateTime(2024, 3, 5, 12, 34, 56, 789), QDate(2024, 3, 5),
         db::TimeOfDay::fromHms(12, 34, 56)},
        {rtl::encodeDateTime(2000, 2, 29, 23, 59, 59, 0), QDate(2000, 2, 29),
         db::TimeOfDay::fromHms(23, 59, 59)},
        {rtl::encodeDateTime(1999, 12, 31, 0, 0, 0, 0), QDate(1999, 12, 31), db::TimeOfDay::fromHms(0, 0, 0)},
        {rtl::encodeDate(2024, 12, 31) + (86400000.0 - 0.4) / 86400000.0, QDate(2025, 1, 1),
         db::TimeOfDay::fromHms(0, 0, 0)},
        {rtl::encodeDateTime(1850, 6, 7, 8, 9, 10, 0), QDate(1850, 6, 7), db::TimeOfDay::fromHms(8, 9, 10)},
    };
    for (const auto &c : cases) {
        for (const char *kind : {"INTERBASE", "IB", "FIREBIRD", ""}) {
            EXPECT_EQ(selectOne(dataPSql(c.value, kind)), Value(c.date))
                << dataPSql(c.value, kind).toStdString();
            EXPECT_EQ(selectOne(dataHoraPSql(c.value, kind)), Value(db::Timestamp{c.date, c.time}));
            EXPECT_EQ(selectOne(horaPSql(c.value, kind)), Value(c.time));
        }
        // Feeds one routine's output to another: the timestamp literal goes in, and what is left
        // after removing the time must evaluate to the plain date.
        EXPECT_EQ(selectOne(tiraHoraDaDataPSql(dataHoraPDtHrIB(c.value), "IB")), Value(c.date));
    }
    // The text is read day first: 05/03/2024 is 5 March, not 3 May.
    EXPECT_EQ(selectOne(dmaPSql("05/03/2024", "IB")), Value(QDate(2024, 3, 5)));
}

// A year of three digits must come back from the server as the year 999, both in a timestamp and
// in a plain date.
TEST_F(FirebirdSqlTest, YearsBeforeOneThousand) {
    const DateTime value = rtl::encodeDateTime(999, 7, 8, 1, 2, 3, 0);
    EXPECT_EQ(selectOne(dataHoraPDtHrIB(value)),
              Value(db::Timestamp{QDate(999, 7, 8), db::TimeOfDay::fromHms(1, 2, 3)}));
    EXPECT_EQ(selectOne(dataPDtIB(value)), Value(QDate(999, 7, 8))) << dataPDtIB(value).toStdString();
}

// Adds the price data and a helper that rewrites a statement and runs it, so the tests compare
// prices read from the database instead of SQL text.
class FirebirdPriceTableTest : public FirebirdSqlTest {
protected:
    // The eight prices of the two items all differ, so a result such as 13.00 or 21.00 shows which
    // item and which column it was read from.
    void SetUp() override {
        // Item A has a price in table 5, which the dealership 12 of company 1 uses for its cash price;
        // item B has none; the other prices of dealership 12 and every price of dealership 13 come from the
        // items themselves.
        db_.execute(
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, DES_ITEM, GRUPO, PRECO_PUBLICO_ATUAL, "
            "PRECO_GARANTIA, PRECO_ALTERNATIVO, PRECO_A_VISTA) values (1, 'A', 'Filtro', 'G1', 10, 11, 12, "
            "13)");
        db_.execute(
            "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, DES_ITEM, GRUPO, PRECO_PUBLICO_ATUAL, "
            "PRECO_GARANTIA, PRECO_ALTERNATIVO, PRECO_A_VISTA) values (1, 'B', 'Vela', 'G1', 20, 21, 22, "
            "23)");
        // Dealership 12 takes its cash price from table 5 and its PRECO_GARANTIA from table 6; its
        // other two price columns name no table.
        db_.execute(
            "insert into PEC_PARAMETRO (EMPRESA, REVENDA, PRECO_A_VISTA, PRECO_GARANTIA) values (1, 12, 5, "
            "6)");
        // This dealership has a parameter row without table numbers, which is a different case
        // from dealership 14, which has no row at all.
        db_.execute("insert into PEC_PARAMETRO (EMPRESA, REVENDA) values (1, 13)");
        db_.execute(
            "insert into PEC_TABELA_PRECO_ITEM (EMPRESA, TABELA, ITEM_ESTOQUE, PRECO) values (1, 5, 'A', "
            "99.9)");
        db_.execute(
            "insert into PEC_TABELA_PRECO_ITEM (EMPRESA, TABELA, ITEM_ESTOQUE, PRECO) values (1, 6, 'A', "
            "77)");
    }

    // The rows of the rewritten statement, as texts.
    std::vector<QStringList> rows(const QString &statement, int branch) {
        const QString rewritten = verificaTabelaPreco(statement, branch, false);
        // A statement returned unchanged would still run and could give plausible prices, so the
        // rewriting itself is checked first. EXPECT is needed here because the ASSERT macros
        // return without a value, which a function returning a vector cannot do.
        EXPECT_NE(rewritten, statement);
        std::vector<QStringList> result;
        for (const auto &row : db_.query(rewritten).rows) {
            QStringList texts;
            for (const Value &v : row) texts << v.toString();
            result.push_back(texts);
        }
        return result;
    }
};

TEST_F(FirebirdPriceTableTest, ATablePriceWhereTheDealershipHasOneElseTheItemsOwn) {
    const QString select =
        "SELECT I.ITEM_ESTOQUE, I.PRECO_A_VISTA, I.DES_ITEM FROM PEC_ITEM_ESTOQUE I ORDER BY I.ITEM_ESTOQUE";
    // Item A finds 99.9 in table 5. Item B has no row there, so coalesce falls back to its own 23.
    EXPECT_EQ(rows(select, 12), (std::vector<QStringList>{{"A", "99.90", "Filtro"}, {"B", "23.00", "Vela"}}));
    EXPECT_EQ(rows(select, 13), (std::vector<QStringList>{{"A", "13.00", "Filtro"}, {"B", "23.00", "Vela"}}));
    // No PEC_PARAMETRO row exists for 14; the inner join in the subquery finds nothing and the
    // items' own prices stand.
    EXPECT_EQ(rows(select, 14), (std::vector<QStringList>{{"A", "13.00", "Filtro"}, {"B", "23.00", "Vela"}}));
}

TEST_F(FirebirdPriceTableTest, TheShapesOfTheRewriting) {
    using Rows = std::vector<QStringList>;
    // A's 77 comes from table 6 and B's 21 from the item, so the two price columns follow separate
    // tables of the same dealership.
    EXPECT_EQ(
        rows("SELECT I.ITEM_ESTOQUE, I.PRECO_GARANTIA, I.DES_ITEM FROM PEC_ITEM_ESTOQUE I ORDER BY 1", 12),
        (Rows{{"A", "77.00", "Filtro"}, {"B", "21.00", "Vela"}}));
    // The items' own cash prices are 13 and 23, both under 50. A row can only appear if the WHERE
    // compares the table price, 99.90.
    EXPECT_EQ(rows("SELECT I.ITEM_ESTOQUE FROM PEC_ITEM_ESTOQUE I WHERE I.PRECO_A_VISTA > 50", 12),
              (Rows{{"A"}}));
    EXPECT_EQ(rows("SELECT ITEM_ESTOQUE, PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE ORDER BY 1", 12),
              (Rows{{"A", "99.90"}, {"B", "23.00"}}));
    // 99.90 from the table for A plus B's own 23.00 gives 122.90; the items' own prices would give
    // 36.00.
    EXPECT_EQ(rows("SELECT SUM(I.PRECO_A_VISTA) PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE I", 12),
              (Rows{{"122.90"}}));
    // Both aliases select item A, yet only the first read is rewritten: A gives the table price
    // and B the item's own 13.00.
    EXPECT_EQ(
        rows("SELECT A.PRECO_A_VISTA, B.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE A, PEC_ITEM_ESTOQUE B WHERE "
             "A.ITEM_ESTOQUE = 'A' AND B.ITEM_ESTOQUE = 'A'",
             12),
        (Rows{{"99.90", "13.00"}}));
    EXPECT_EQ(
        rows("SELECT I.GRUPO, SUM(I.PRECO_A_VISTA) PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE I GROUP BY I.GRUPO",
             12),
        (Rows{{"G1", "122.90"}}));
    // Dealership 12 has no table for these two columns, so the rewritten expressions fall back to
    // the items' values.
    EXPECT_EQ(
        rows("SELECT I.PRECO_PUBLICO_ATUAL, I.PRECO_ALTERNATIVO FROM PEC_ITEM_ESTOQUE I ORDER BY 1", 12),
        (Rows{{"10.00", "12.00"}, {"20.00", "22.00"}}));
    EXPECT_EQ(rows("SELECT SUM(ESTOQ.PRECO_A_VISTA) PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE ESTOQ", 12),
              (Rows{{"122.90"}}));
}

// The SQL Server form of a price column under an aggregate is a join with a derived table; that form is
// plain SQL that Firebird runs too, and it gives the same sums.
TEST_F(FirebirdPriceTableTest, TheDerivedTableFormGivesTheSameSums) {
    const QString select =
        "SELECT I.GRUPO, SUM(I.PRECO_A_VISTA) PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE I GROUP BY I.GRUPO";
    // Dealership 12 has a table price for A and 13 has none, so the comparison covers both a match
    // and a miss of the outer join.
    for (const int branch : {12, 13}) {
        const QString joined = compatBanco(select, "SQLSERVER", branch, false);
        // Without this check the next comparison could pass on two statements of the same form and
        // prove nothing about the join.
        ASSERT_TRUE(joined.contains("left outer join (select ZZY.ITEM_ESTOQUE"));
        EXPECT_EQ(db_.query(joined).rows, db_.query(verificaTabelaPreco(select, branch, false)).rows)
            << branch;
    }
    // Two equal results could both be wrong, so the sum itself is fixed here: 99.90 + 23.00.
    EXPECT_EQ(db_.query(compatBanco(select, "SQLSERVER", 12, false)).rows.at(0).at(1).toString(), "122.90");
}

TEST_F(FirebirdPriceTableTest, TheConverterRunsThePriceStepForFirebird) {
    const QString converted =
        compatBanco("SELECT I.ITEM_ESTOQUE, I.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE I ORDER BY I.ITEM_ESTOQUE",
                    "INTERBASE", 12, false);
    const auto result = db_.query(converted).rows;
    // Stops the test here on a wrong count, since the lines below index both rows.
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0][1].toString(), "99.90");
    EXPECT_EQ(result[1][1].toString(), "23.00");
}

}  // namespace
}  // namespace qxs::sqltext
