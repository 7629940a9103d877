#pragma once

#include <QString>

namespace qxs::db {

// Creates an empty Firebird database file (character set UTF8, dialect 3, page size 16384) at path, or
// on a server when the path reads "host:path". Throws DbError when the file exists or the engine refuses.
// The embedded engine reads the firebird.conf of the folder "firebird" beside the program (several
// processes may then open one file at once) unless the FIREBIRD environment variable names another.
void createFirebirdDatabase(const QString &path, const QString &user = "SYSDBA",
                            const QString &password = {});

}  // namespace qxs::db
