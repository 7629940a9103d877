// A private Firebird server: several processes on one database file, its password, what it refuses, and
// its stop and start.
#include "db/firebird_server.h"
#include "db/connection.h"
#include "db/firebird.h"
#include "db_server_testing/firebird_server.h"
#include "settings/registry.h"
#include "testsupport/temp_dir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

using namespace qxs::db;
using qxs::db::testing::FirebirdServer;

namespace {

const char *childDatabaseVariable = "QXS_DB_TEST_CHILD_DATABASE";
const char *childPasswordVariable = "QXS_DB_TEST_CHILD_PASSWORD";

// Runs only as the child of the test below: writes one row through the server it is given.
TEST(FirebirdServerChild, InsertsARow) {
    const QString database = qEnvironmentVariable(childDatabaseVariable);
    // Unset in an ordinary run of the whole program, where there is no server to write to.
    if (database.isEmpty()) GTEST_SKIP() << "runs as the child of TwoProcessesWriteOneFile";
    Connection db =
        Connection::open({"FIREBIRD", "", database, "SYSDBA", qEnvironmentVariable(childPasswordVariable)});
    // No transaction is begun, so the insert commits on its own before the process ends.
    db.execute("insert into MARCA (ORIGEM) values (?)", {"filho"});
}

TEST(FirebirdServerTest, TwoProcessesWriteOneFile) {
    qxs::testing::TempDir dir;
    FirebirdServer server(dir.path());
    const QString database = server.createDatabase("shared.fdb");
    Connection db = Connection::open(server.params("shared.fdb"));
    db.execute("create table MARCA (ORIGEM varchar(10))");
    // Begun only after the table is created, so that the child finds the table committed while the
    // row of this process stays pending.
    db.begin();
    db.execute("insert into MARCA (ORIGEM) values ('pai')");

    // This process holds a transaction open while the child writes.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(childDatabaseVariable, database);
    // The password is random for each server, so the child can learn it only from its parent.
    env.insert(childPasswordVariable, server.password());
    child.setProcessEnvironment(env);
    // Starts this same test program again, with a filter that leaves just the child's test.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=FirebirdServerChild.InsertsARow"});
    ASSERT_TRUE(child.waitForFinished(60000)) << child.errorString().toStdString();
    // A skipped test also exits with 0, so it is the rows read below that prove the child wrote.
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString()
                                   << child.readAllStandardError().toStdString();
    db.commit();

    // Sorted, so that the order of the two commits does not matter: "filho" comes before "pai".
    const ResultSet r = db.query("select ORIGEM from MARCA order by ORIGEM");
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0][0], Value("filho"));
    EXPECT_EQ(r.rows[1][0], Value("pai"));
}

TEST(FirebirdServerTest, ServesOnlyItsDataFolderAndOnlyWithItsPassword) {
    qxs::testing::TempDir dir;
    FirebirdServer server(dir.path());
    server.createDatabase("a.fdb");
    EXPECT_EQ(server.database("a.fdb"),
              QString("127.0.0.1/%1:%2/a.fdb").arg(server.port()).arg(server.dataFolder()));

    ConnectionParams wrong = server.params("a.fdb");
    // Can never match by chance, as the server's own password has 24 letters.
    wrong.password = "outra";
    EXPECT_THROW(Connection::open(wrong), DbError);

    ConnectionParams outside = server.params("a.fdb");
    // This path lies in the test's folder, beside the data folder rather than in it. The right
    // password is used below, so that the place of the file is what gets refused.
    outside.database = firebirdServerDatabase(server.port(), dir.file("fora.fdb"));
    EXPECT_THROW(createFirebirdDatabase(outside.database, "SYSDBA", server.password()), DbError);
    // The exception alone would not show that no file was left behind.
    EXPECT_FALSE(QFileInfo::exists(dir.file("fora.fdb")));

    // Its folder and security database are its owner's alone; the password is not in its configuration.
    const QString folder = dir.file("server");
    // Qt keeps permissions as hexadecimal digits for owner, user, group and others, so 0x0077
    // covers all the rights of group and others. It is not an octal mode.
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0);
    EXPECT_EQ(QFileInfo(folder + "/security3.fdb").permissions() & 0x0077, 0);
    QFile conf(folder + "/firebird.conf");
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    const QByteArray text = conf.readAll();
    EXPECT_FALSE(text.contains(server.password().toUtf8()));
    EXPECT_TRUE(text.contains("RemoteBindAddress = 127.0.0.1"));
    EXPECT_EQ(firebirdServerPort(folder), server.port());
}

TEST(FirebirdServerTest, KeepsItsDataAcrossAStopAndAStart) {
    qxs::testing::TempDir dir;
    FirebirdServer server(dir.path());
    server.createDatabase("a.fdb");
    {
        // The block closes this connection before the server is stopped.
        Connection db = Connection::open(server.params("a.fdb"));
        db.execute("create table T (N integer)");
        db.execute("insert into T values (7)");
    }
    server.stop();
    EXPECT_FALSE(server.running());
    // The parameters are the ones that worked above, so the failure comes from the stopped server.
    EXPECT_THROW(Connection::open(server.params("a.fdb")), DbError);

    // Prepares the same folder a second time; the query below shows that this keeps both the
    // database file and the access by the same password.
    server.start();
    Connection db = Connection::open(server.params("a.fdb"));
    EXPECT_EQ(db.query("select N from T").rows.at(0).at(0), Value(qint64(7)));
}

// The installation's SYSDBA password is made once into the machine settings (mode 0600) and handed to
// another program's settings under its own root.
TEST(FirebirdServerPasswordTest, MadeOnceAndGrantedToAnotherProgramsSettings) {
    qxs::settings::Registry machine(qxs::settings::Hive::Machine);
    // Removes what an earlier run may have left, so that the next call has to make a password.
    machine.deleteValue(kFirebirdServerKey, kFirebirdServerPasswordValue);
    const QString password = ensureFirebirdServerPassword();
    EXPECT_GE(password.size(), 32);
    // A second call must return the stored password, since a new one would lock out programs that
    // already hold the first.
    EXPECT_EQ(ensureFirebirdServerPassword(), password);
    EXPECT_EQ(QFileInfo(machine.filePath(kFirebirdServerKey)).permissions() & 0x0077, 0);

    qxs::testing::TempDir other;
    // Kept to check that writing under another root leaves this process's own root as it was.
    const QByteArray ownRoot = qgetenv("QXS_SETTINGS_ROOT");
    grantFirebirdServerPassword(other.path(), "Software\\Qorv\\Colektra", "SENHA_PADRAO_BD");
    EXPECT_EQ(qgetenv("QXS_SETTINGS_ROOT"), ownRoot);
    // The key becomes a path in lower case below "machine", with its last part as the name of the
    // ini file.
    const QString granted = other.path() + "/machine/software/qorv/colektra.ini";
    EXPECT_EQ(QFileInfo(granted).permissions() & 0x0077, 0);
    QFile file(granted);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(password.toUtf8()));
    // The grant must land only under the other root, not in this process's machine settings.
    EXPECT_FALSE(machine.valueExists("Software\\Qorv\\Colektra", "SENHA_PADRAO_BD"));
    // Leaves no password behind for later tests. A failed ASSERT above returns before this line,
    // which the deletion at the start makes up for.
    machine.deleteValue(kFirebirdServerKey, kFirebirdServerPasswordValue);
}

}  // namespace
