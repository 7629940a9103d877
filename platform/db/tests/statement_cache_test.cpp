// The prepared statements a connection keeps by text, seen from the engine: Firebird lists the statements
// an attachment holds in MON$STATEMENTS.
#include "db/connection.h"
#include "db/firebird.h"
#include "testsupport/temp_dir.h"

#include <gtest/gtest.h>

using namespace qxs::db;

namespace {

// The texts differ only in the literal, so the cache sees three statements while each returns the
// single row of RDB$DATABASE.
const QString kA = "select 'A' from RDB$DATABASE";
const QString kB = "select 'B' from RDB$DATABASE";
const QString kC = "select 'C' from RDB$DATABASE";

// Each test starts from a new database with an empty ITEM table and one connection whose cache
// holds two statements.
class StatementCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.file("cache.fdb");
        createFirebirdDatabase(path_);
        db_ = Connection::open({"FIREBIRD", "", path_, "SYSDBA", ""});
        db_.execute("create table ITEM (ID integer not null primary key, NOME varchar(20))");
        attachment_ = db_.query("select CURRENT_CONNECTION from RDB$DATABASE").rows.at(0).at(0).toInt();
        // Set last, after the setup's own statements: the tests that count expect none of those
        // among the kept ones.
        db_.setStatementCacheCapacity(2);
    }

    // The texts of the statements the engine holds for this attachment, asked from a second connection
    // so that the question itself is not one of them.
    QStringList heldTexts() {
        // A new connection for each question also gives a new view of MON$STATEMENTS, which
        // Firebird freezes for the length of a transaction.
        Connection other = Connection::open({"FIREBIRD", "", path_, "SYSDBA", ""});
        QStringList texts;
        for (const auto &row : other.query("select MON$SQL_TEXT from MON$STATEMENTS where MON$ATTACHMENT_ID = ?",
                                           {attachment_})
                                   .rows)
            texts << row.at(0).toString().trimmed();
        return texts;
    }

    // Declared before db_, so it is destroyed after it: the connection goes before the folder its
    // database file lies in.
    qxs::testing::TempDir dir_;
    QString path_;
    Connection db_;
    qint64 attachment_ = 0;
};

TEST_F(StatementCacheTest, KeepsTheMostRecentlyUsedTextsUpToItsCapacity) {
    // A and B fill the two places, the second A leaves B as the oldest use, and C then pushes B
    // out. A cache that dropped the first one stored would lose A here.
    for (const QString &sql : {kA, kB, kA, kC}) EXPECT_EQ(db_.query(sql).rows.size(), 1u);
    const QStringList held = heldTexts();
    EXPECT_TRUE(held.contains(kA)) << held.join('|').toStdString();
    EXPECT_TRUE(held.contains(kC));
    EXPECT_FALSE(held.contains(kB));  // the least recently used went first

    // The count is the connection's own view, so the engine is asked too whether the statement was
    // really freed.
    db_.setStatementCacheCapacity(0);
    EXPECT_EQ(db_.cachedStatementCount(), 0u);
    EXPECT_FALSE(heldTexts().contains(kA));
}

TEST_F(StatementCacheTest, AKeptStatementRunsAgainWithNewValuesAcrossTransactions) {
    const QString insert = "insert into ITEM (ID, NOME) values (?, ?)";
    db_.begin();
    db_.execute(insert, {1, "um"});
    db_.commit();
    db_.begin();
    db_.execute(insert, {2, "dois"});
    db_.rollback();
    // Runs with no begin() before it, after a commit and a rollback of the same text; only the row
    // with ID 2 is undone, so 1 and 3 remain.
    db_.execute(insert, {3, "tres"});
    const ResultSet r = db_.query("select ID from ITEM order by ID");
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0][0], Value(1));
    EXPECT_EQ(r.rows[1][0], Value(3));
}

TEST_F(StatementCacheTest, AFailedExecutionDropsItsStatementAndTheTextStillRuns) {
    const QString insert = "insert into ITEM (ID, NOME) values (?, ?)";
    db_.execute(insert, {1, "um"});
    ASSERT_EQ(db_.cachedStatementCount(), 1u);
    // ID 1 is taken, so the primary key makes the kept statement fail while it runs, not while it
    // is prepared.
    EXPECT_THROW(db_.execute(insert, {1, "de novo"}), DbError);
    EXPECT_EQ(db_.cachedStatementCount(), 0u);
    EXPECT_EQ(db_.execute(insert, {2, "dois"}), 1);
    EXPECT_EQ(db_.query("select count(*) from ITEM").rows.at(0).at(0), Value(2));
}

TEST_F(StatementCacheTest, ASchemaChangeDropsEveryKeptStatement) {
    EXPECT_EQ(db_.query("select * from ITEM").columns.size(), 2u);
    EXPECT_EQ(db_.cachedStatementCount(), 1u);
    // With a comment in front the text does not begin with ALTER, so looking only at its first
    // characters would miss the schema change.
    db_.execute("/* a column more */ alter table ITEM add PRECO numeric(15,2)");
    EXPECT_EQ(db_.cachedStatementCount(), 0u);
    EXPECT_EQ(db_.query("select * from ITEM").columns.size(), 3u);  // not the old statement's two columns
}

TEST_F(StatementCacheTest, TheSameTextWhileItsRowsAreOpenGetsAStatementOfItsOwn) {
    db_.execute("insert into ITEM (ID, NOME) values (1, 'um')");
    db_.execute("insert into ITEM (ID, NOME) values (2, 'dois')");
    const QString all = "select ID from ITEM order by ID";
    // These rows hold the kept statement for as long as they are open, so the query below cannot
    // run on it without disturbing them.
    Rows outer = db_.open(all);
    ASSERT_TRUE(outer.next());
    EXPECT_EQ(outer.value(0), Value(1));
    EXPECT_EQ(db_.query(all).rows.size(), 2u);  // does not close or move the outer rows
    ASSERT_TRUE(outer.next());
    EXPECT_EQ(outer.value(0), Value(2));
    EXPECT_FALSE(outer.next());
}

TEST_F(StatementCacheTest, ClosingTheConnectionFreesWhatItKept) {
    db_.query(kA);
    // At the close one statement is idle in the cache and another has open rows. Those rows then
    // simply end, while a new query throws.
    Rows rows = db_.open(kB);
    db_.close();
    EXPECT_EQ(db_.cachedStatementCount(), 0u);
    EXPECT_FALSE(rows.next());
    EXPECT_THROW(db_.query(kA), DbError);
}

TEST_F(StatementCacheTest, OtherStatementsAreNeitherKeptNorDropTheKeptOnes) {
    db_.query(kA);
    // The capacity is two, so a count that stays at 1 means the block was not stored, not that it
    // pushed kA out.
    db_.execute("execute block as begin end");
    EXPECT_EQ(db_.cachedStatementCount(), 1u);
}

}  // namespace
