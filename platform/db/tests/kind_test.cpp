#include "db/kind.h"
#include "db/connection.h"

#include <gtest/gtest.h>

using namespace qxs::db;

TEST(KindTest, EverySpellingOfFirebirdSelectsFirebird) {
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
        Connection::open({"SQLSERVER", "127.0.0.1", "DMS", "u", "p"});
        FAIL() << "opened a SQL Server connection";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().contains("QODBC")) << e.what();
        EXPECT_GT(e.text().size(), 40) << e.what();
    }
}
