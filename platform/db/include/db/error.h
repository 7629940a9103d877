#pragma once

#include <QString>
#include <stdexcept>

#include "db/kind.h"

namespace qxs::db {

// A database error: the driver's own text and code (Firebird's error code, the native error of
// SQL Server and Oracle), or code 0 for errors that this layer raises itself. connectionLost: the driver
// says that the connection itself is gone (network error, server shut down, connection killed), so only
// a new connection can go on. conflict: the Firebird driver found a conflict code (see isConflict) anywhere
// in the error's status, not only as its first code.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &text, qint64 code = 0, bool connectionLost = false,
                     bool conflict = false);
    const QString &text() const { return text_; }
    qint64 code() const { return code_; }
    bool connectionLost() const { return connectionLost_; }
    bool conflict() const { return conflict_; }

private:
    QString text_;
    qint64 code_;
    bool connectionLost_;
    bool conflict_;
};

// A conflict with another transaction that running the transaction again may get past: a lock conflict or
// a lock wait that timed out, an update conflict, a deadlock, a primary or unique key collision. Firebird's
// by its status codes (isc_lock_conflict, isc_lock_timeout, isc_update_conflict, isc_deadlock,
// isc_concurrent_transaction, isc_no_dup, isc_unique_key_violation); SQL Server's by its error numbers (1205
// deadlock victim, 1222 lock timeout, 2601 and 2627 duplicate keys); Oracle's by its ORA numbers (1 unique
// constraint, 54 and 30006 resource busy, 60 deadlock, 8177 serialisation).
bool isConflict(const DbError &error, DatabaseKind kind);
// One of Firebird's conflict codes above.
bool firebirdConflictCode(qint64 code);

}  // namespace qxs::db
