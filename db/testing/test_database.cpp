#include "schema_testing/test_database.h"

#include "schema/system_database.h"

#include <QFile>

namespace qxs::schema::testing {

TestDatabase::TestDatabase() : path_(dir_.file("qxs.fdb")) {
    const QString templatePath = QXS_TEST_DATABASE_TEMPLATE;
    if (!QFile::exists(templatePath) || !QFile::copy(templatePath, path_)) {
        QFile::remove(path_);
        createSystemDatabase(path_);
        return;
    }
    QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

db::ConnectionParams TestDatabase::params() const {
    return {"FIREBIRD", "", path_, "SYSDBA", ""};
}

db::Connection TestDatabase::connect() const {
    return db::Connection::open(params());
}

}  // namespace qxs::schema::testing
