#pragma once

#include "db/connection.h"
#include "testsupport/temp_dir.h"

#include <QString>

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

}  // namespace qxs::schema::testing
