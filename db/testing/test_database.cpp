#include "schema_testing/test_database.h"

#include "schema/system_database.h"

#include <QFile>

namespace qxs::schema::testing {

namespace {

// A copy of the template the build makes, or a database made from scratch without it.
void makeSystemDatabase(const QString &path) {
    const QString templatePath = QXS_TEST_DATABASE_TEMPLATE;
    if (!QFile::exists(templatePath) || !QFile::copy(templatePath, path)) {
        QFile::remove(path);
        createSystemDatabase(path);
        return;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace

TestDatabase::TestDatabase() : path_(dir_.file("qxs.fdb")) {
    makeSystemDatabase(path_);
}

db::ConnectionParams TestDatabase::params() const {
    return {"FIREBIRD", "", path_, "SYSDBA", ""};
}

db::Connection TestDatabase::connect() const {
    return db::Connection::open(params());
}

ServedTestDatabase::ServedTestDatabase()
    : server_(std::make_unique<db::testing::FirebirdServer>(dir_.path())),
      path_(server_->dataFolder() + "/qxs.fdb") {
    makeSystemDatabase(path_);  // the server has not opened it yet
}

QString ServedTestDatabase::name() const {
    return server_->database("qxs.fdb");
}

db::ConnectionParams ServedTestDatabase::params() const {
    return server_->params("qxs.fdb");
}

db::Connection ServedTestDatabase::connect() const {
    return db::Connection::open(params());
}

}  // namespace qxs::schema::testing
