// The Qt SQL path (SQL Server and Oracle in production) against Qt's SQLite driver: binding, reading,
// transactions, errors and use from several threads.
#include "db/error.h"
#include "driver.h"
#include "testsupport/temp_dir.h"

#include <gtest/gtest.h>

#include <thread>

using namespace qxs::db;
using qxs::db::detail::DriverConnection;
using qxs::db::detail::openQtSqlDriver;

namespace {

// Gives each test its own SQLite file with an empty table T, plus helpers that prepare, execute
// and drain a statement in one call.
class QtSqlDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = openQtSqlDriver("QSQLITE", {"", "", dir_.file("t.sqlite"), "", ""});
        run("create table T (ID integer primary key, NOME varchar(20), VALOR double, DADOS blob)");
    }

    // A true result from execute means there are rows to read; they aren't wanted here, so the
    // cursor is closed before the affected count is returned.
    qint64 run(const QString &sql, const std::vector<Value> &values = {}) {
        auto statement = db_->prepare(sql);
        if (statement->execute(values, true)) statement->closeCursor();
        return statement->rowsAffected();
    }

    // A statement without a result set gives an empty list, the same as a query that finds
    // nothing.
    std::vector<std::vector<Value>> rows(const QString &sql, const std::vector<Value> &values = {}) {
        auto statement = db_->prepare(sql);
        std::vector<std::vector<Value>> all;
        if (!statement->execute(values, true)) return all;
        std::vector<Value> row;
        while (statement->fetch(row)) all.push_back(row);
        return all;
    }

    qxs::testing::TempDir dir_;
    // Declared after dir_, so it is destroyed first and the connection is gone before the
    // directory that holds its file.
    std::unique_ptr<DriverConnection> db_;
};

TEST_F(QtSqlDriverTest, BindsAndReadsValues) {
    // The length is passed explicitly because the first byte is zero and would otherwise end the
    // data at once.
    const QByteArray bytes("\x00\x01\xff", 3);
    EXPECT_EQ(run("insert into T values (?, ?, ?, ?)", {1, "ação", 2.5, bytes}), 1);
    EXPECT_EQ(run("insert into T values (?, ?, ?, ?)", {2, Value(), Value(), Value()}), 1);
    auto statement = db_->prepare("select ID, NOME, VALOR, DADOS from T order by ID");
    ASSERT_TRUE(statement->execute({}, true));
    ASSERT_EQ(statement->columns().size(), 4u);
    EXPECT_EQ(statement->columns()[1].name, "NOME");
    std::vector<Value> row;
    ASSERT_TRUE(statement->fetch(row));
    EXPECT_EQ(row, (std::vector<Value>{1, "ação", 2.5, bytes}));
    // The same vector is reused, so the null check below also shows that "ação" from the first row
    // was replaced.
    ASSERT_TRUE(statement->fetch(row));
    EXPECT_TRUE(row[1].isNull());
    EXPECT_FALSE(statement->fetch(row));
}

TEST_F(QtSqlDriverTest, CommitsAndRollsBack) {
    db_->begin(0);
    EXPECT_TRUE(db_->inTransaction());
    run("insert into T (ID) values (1)");
    db_->rollback();
    EXPECT_FALSE(db_->inTransaction());
    // Only the insert is undone: T was created in SetUp, before begin, so the query still works.
    EXPECT_TRUE(rows("select ID from T").empty());
    db_->begin(0);
    run("insert into T (ID) values (2)");
    db_->commit();
    EXPECT_EQ(rows("select ID from T"), (std::vector<std::vector<Value>>{{2}}));
}

TEST_F(QtSqlDriverTest, ErrorsCarryTheDriversText) {
    try {
        // The misspelt keyword is rejected while preparing, before anything is executed.
        db_->prepare("selec * from T");
        FAIL();
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().contains("syntax error")) << e.what();
    }
    run("insert into T (ID) values (1)");
    // This statement is well formed; it fails because ID 1 already exists as primary key.
    EXPECT_THROW(run("insert into T (ID) values (?)", {1}), DbError);
}

TEST_F(QtSqlDriverTest, ServesCallsFromAnyThread) {
    // Prepared on the test's thread but executed on two others. Each thread is joined before the
    // next starts, so the calls change threads without ever overlapping.
    auto insert = db_->prepare("insert into T (ID) values (?)");
    std::thread([&] { insert->execute({1}, true); }).join();
    std::thread([&] { insert->execute({2}, true); }).join();
    EXPECT_EQ(rows("select count(*) from T").at(0).at(0), Value(2));
}

// Doesn't use the fixture, since the driver name alone must cause the error and no database is
// opened.
TEST(QtSqlDriverMissingTest, NamesTheMissingDriver) {
    try {
        openQtSqlDriver("QNOSUCH", {});
        FAIL();
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().contains("QNOSUCH")) << e.what();
    }
}

}  // namespace
