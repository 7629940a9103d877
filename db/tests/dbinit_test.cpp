// qxs-dbinit creates the embedded database once and says where it is; other processes open it while
// it is in use.
#include "db/connection.h"
#include "testsupport/temp_dir.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace {

struct ToolRun {
    int exitCode;
    std::string output;  // standard output
    std::string errors;  // standard error
};

ToolRun dbinit(const QStringList &args) {
    QProcess p;
    p.start(QXS_DBINIT, args);
    if (!p.waitForFinished(120000)) return {-1, {}, p.errorString().toStdString()};
    return {p.exitCode(), p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
}

TEST(DbinitTest, CreatesTheDatabaseOnceAndReportsItsPath) {
    qxs::testing::TempDir dir;
    const QString path = dir.file("var/qxs.fdb");
    const ToolRun first = dbinit({path});
    EXPECT_EQ(first.exitCode, 0) << first.errors;
    EXPECT_EQ(first.output, ("Banco de dados criado: " + path + "\n").toStdString());

    // While this process holds the database open, the tool opens nothing new and says it exists.
    qxs::db::Connection db = qxs::db::Connection::open({"FIREBIRD", "", path, "SYSDBA", ""});
    db.execute("insert into QXS_VERSAO (PROGRAMA) values ('Envidor')");
    const ToolRun second = dbinit({path});
    EXPECT_EQ(second.exitCode, 0) << second.errors;
    EXPECT_EQ(second.output, ("Banco de dados existente: " + path + "\n").toStdString());
    EXPECT_EQ(db.query("select count(*) from QXS_VERSAO").rows.at(0).at(0), qxs::db::Value(1));
}

TEST(DbinitTest, WritesTheTableScripts) {
    const ToolRun run = dbinit({"--ddl", "sqlserver", "integration"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("CREATE TABLE dbo.QXS_COMANDO ("), std::string::npos)
        << run.output.substr(0, 300);
    EXPECT_EQ(dbinit({"--ddl", "informix", "integration"}).exitCode, 2);
}

}  // namespace
