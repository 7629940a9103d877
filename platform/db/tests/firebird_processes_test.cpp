// Several processes open one embedded database file at the same time (the engine runs SuperClassic
// through the firebird.conf beside the programs).
#include "db/connection.h"
#include "db/firebird.h"
#include "testsupport/temp_dir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

using namespace qxs::db;

namespace {

const char *childDatabaseVariable = "QXS_DB_TEST_CHILD_DATABASE";

// Runs only as the child of the test below: writes one row into the database it is given.
TEST(FirebirdProcessChild, InsertsARow) {
    const QString path = qEnvironmentVariable(childDatabaseVariable);
    if (path.isEmpty()) GTEST_SKIP() << "runs as the child of TwoProcessesOpenOneFile";
    Connection db = Connection::open({"FIREBIRD", "", path, "SYSDBA", ""});
    db.execute("insert into MARCA (ORIGEM) values (?)", {"filho"});
}

TEST(FirebirdProcessesTest, TwoProcessesOpenOneFile) {
    qxs::testing::TempDir dir;
    const QString path = dir.file("shared.fdb");
    createFirebirdDatabase(path);
    Connection db = Connection::open({"FIREBIRD", "", path, "SYSDBA", ""});
    db.execute("create table MARCA (ORIGEM varchar(10))");
    db.begin();
    db.execute("insert into MARCA (ORIGEM) values ('pai')");

    // This process holds the file open (and a transaction) while the child writes.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(childDatabaseVariable, path);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=FirebirdProcessChild.InsertsARow"});
    ASSERT_TRUE(child.waitForFinished(60000)) << child.errorString().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString()
                                   << child.readAllStandardError().toStdString();
    db.commit();

    const ResultSet r = db.query("select ORIGEM from MARCA order by ORIGEM");
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0][0], Value("filho"));
    EXPECT_EQ(r.rows[1][0], Value("pai"));
}

}  // namespace
