/*
 * Checks how a textual database kind becomes a DatabaseKind, how a failed Connection::open reports
 * itself, and how isConflict sorts error numbers. The connection tests expect a DbError and search
 * its text for what went wrong: the kind, the Qt driver or the driver's own message. None of them
 * needs a running database, but the last two depend on which Qt SQL plugins the machine has.
 */
#include "db/kind.h"
#include "db/connection.h"

#include <gtest/gtest.h>

using namespace qxs::db;

TEST(KindTest, EverySpellingOfFirebirdSelectsFirebird) {
    // Streaming the name into the expectation shows which spelling failed, and the loop still
    // tries the rest.
    for (const char *name : {"FIREBIRD", "INTERBASE", "IB", "F"})
        EXPECT_EQ(databaseKindFromName(name), DatabaseKind::Firebird) << name;
    EXPECT_EQ(databaseKindFromName("ORACLE"), DatabaseKind::Oracle);
    EXPECT_EQ(databaseKindFromName("O"), DatabaseKind::Oracle);
    EXPECT_EQ(databaseKindFromName("SQLSERVER"), DatabaseKind::SqlServer);
    EXPECT_EQ(databaseKindFromName("S"), DatabaseKind::SqlServer);
    // Kinds are written in upper case; Informix ("I") has no driver.
    for (const char *name : {"interbase", "Oracle", "I", "INFORMIX", "", "ORACLE "})
        EXPECT_FALSE(databaseKindFromName(name)) << name;
}

TEST(KindTest, AKindWithoutDriverFailsClearly) {
    try {
        Connection::open({"INFORMIX", "", "db", "u", "p"});
        // FAIL records the failure and returns from the test, so an unexpected success never
        // reaches the handler below.
        FAIL() << "opened a kind without driver";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().contains("\"INFORMIX\"")) << e.what();
    }
}

TEST(KindTest, AMissingQtDriverIsNamed) {
    // Debian ships no Oracle client, so QOCI is never installed here.
    try {
        Connection::open({"ORACLE", "", "ORCL", "u", "p"});
        FAIL() << "opened an Oracle connection";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().contains("QOCI")) << e.what();
    }
}

TEST(KindTest, AFailedSqlServerConnectionCarriesTheDriverText) {
    // QODBC is installed; without a reachable server the ODBC layer's own text comes back.
    try {
        // Passes only while nothing on the local machine accepts this login.
        Connection::open({"SQLSERVER", "127.0.0.1", "DMS", "u", "p"});
        FAIL() << "opened a SQL Server connection";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().contains("QODBC")) << e.what();
        // A bare driver name would satisfy the check above; more than 40 characters means that
        // some explanation came with it.
        EXPECT_GT(e.text().size(), 40) << e.what();
    }
}

TEST(KindTest, ConflictsAreToldApartByEachKindsNumbers) {
    // Each row pairs a kind with a native error number, because the number alone decides nothing:
    // 1205 is a conflict for SQL Server but not for Oracle or Firebird.
    const struct {
        DatabaseKind kind;
        qint64 code;
        bool conflito;
    } casos[] = {
        {DatabaseKind::SqlServer, 1205, true},
        {DatabaseKind::SqlServer, 1222, true},
        {DatabaseKind::SqlServer, 2601, true},
        {DatabaseKind::SqlServer, 2627, true},
        {DatabaseKind::SqlServer, 547, false},
        {DatabaseKind::SqlServer, 0, false},
        {DatabaseKind::Oracle, 1, true},
        {DatabaseKind::Oracle, 54, true},
        {DatabaseKind::Oracle, 60, true},
        {DatabaseKind::Oracle, 8177, true},
        {DatabaseKind::Oracle, 30006, true},
        {DatabaseKind::Oracle, 1205, false},
        {DatabaseKind::Oracle, 904, false},
        {DatabaseKind::Firebird, 335544345, true},
        {DatabaseKind::Firebird, 335544336, true},
        {DatabaseKind::Firebird, 335544451, true},
        {DatabaseKind::Firebird, 335544510, true},
        {DatabaseKind::Firebird, 335544665, true},
        {DatabaseKind::Firebird, 335544349, true},
        {DatabaseKind::Firebird, 335544878, true},
        {DatabaseKind::Firebird, 335544569, false},
        {DatabaseKind::Firebird, 1205, false},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(isConflict(DbError("x", caso.code), caso.kind), caso.conflito)
            << databaseKindName(caso.kind).toStdString() << " " << caso.code;
    // Firebird's driver marks a conflict found further down its status.
    EXPECT_TRUE(isConflict(DbError("x", 335544569, false, true), DatabaseKind::Firebird));
    // The same flag doesn't turn 547 into a conflict for SQL Server, so it counts for Firebird but
    // not here.
    EXPECT_FALSE(isConflict(DbError("x", 547, false, true), DatabaseKind::SqlServer));
}
