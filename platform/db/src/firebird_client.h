#pragma once

#include <firebird/Interface.h>

#include <QString>

namespace qxs::db::detail {

// The Firebird client library's entry points, set up once per process: before the library reads its
// configuration, FIREBIRD is pointed at the folder "firebird" beside the program when that folder holds
// a firebird.conf and the variable is not set already.
struct FirebirdClient {
    Firebird::IMaster *master;
    Firebird::IUtil *util;
    Firebird::IProvider *provider;
};
FirebirdClient &firebirdClient();

// A status for one call sequence; a failing call throws Firebird::FbException.
class FirebirdStatus : public Firebird::ThrowStatusWrapper {
public:
    FirebirdStatus() : ThrowStatusWrapper(firebirdClient().master->getStatus()) {}
    ~FirebirdStatus() { dispose(); }
    FirebirdStatus(const FirebirdStatus &) = delete;
    FirebirdStatus &operator=(const FirebirdStatus &) = delete;
};

// Attaches to a database, or creates one, through the client library's providers. The library's first
// such call installs its own handlers of SIGINT and SIGTERM; the program's dispositions are put back.
Firebird::IAttachment *enterDatabase(FirebirdStatus &status, const QString &database, const QByteArray &dpb,
                                     bool create);

// Throws DbError with the engine's text and error code.
[[noreturn]] void throwDbError(const Firebird::FbException &error);

// The parameter block of an attachment or a new database.
QByteArray firebirdConnectBlock(const QString &user, const QString &password, bool newDatabase);

}  // namespace qxs::db::detail
