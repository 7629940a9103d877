#pragma once

#include "db/connection.h"
#include "db_server_testing/firebird_server.h"
#include "testsupport/temp_dir.h"

#include <QString>
#include <memory>

namespace qxs::schema::testing {

// A fresh copy of the system's database (integration and DMS tables, the GER_DBVERSAO row) in a
// temporary folder of its own, removed with the object. The copy comes from a template file that the
// build makes once; without it the database is created from scratch.
class TestDatabase {
public:
    TestDatabase();

    const QString &path() const { return path_; }
    db::ConnectionParams params() const;
    db::Connection connect() const;

private:
    qxs::testing::TempDir dir_;
    QString path_;
};

// The same fresh database in the data folder of a private Firebird server of its own, for a test that runs
// two or more processes on it (they must not share a file through the embedded engine): every process
// reaches it through the server, as name(), with SYSDBA and the server's password.
class ServedTestDatabase {
public:
    ServedTestDatabase();

    db::testing::FirebirdServer &server() { return *server_; }
    const QString &path() const { return path_; }  // the file
    QString name() const;                          // "127.0.0.1/<port>:<path>"
    const QString &password() const { return server_->password(); }
    db::ConnectionParams params() const;
    db::Connection connect() const;

private:
    qxs::testing::TempDir dir_;
    std::unique_ptr<db::testing::FirebirdServer> server_;
    QString path_;
};

}  // namespace qxs::schema::testing
