/*
 * Builds database errors and decides, from their code and the database kind, whether running the
 * transaction again may help.
 */
#include "db/error.h"

namespace qxs::db {

// The base class gets the text as UTF-8 for what(), while text() keeps the QString unchanged.
DbError::DbError(const QString &text, qint64 code, bool connectionLost, bool conflict)
    : std::runtime_error(text.toUtf8().toStdString()),
      text_(text),
      code_(code),
      connectionLost_(connectionLost),
      conflict_(conflict) {}

bool isConflict(const DbError &error, DatabaseKind kind) {
    const qint64 code = error.code();
    // Numbers only mean something within their kind: code 1 is a conflict on Oracle but not on SQL
    // Server, 1205 the reverse.
    switch (kind) {
        case DatabaseKind::Firebird:
            return error.conflict() || firebirdConflictCode(code);
        case DatabaseKind::SqlServer:
            return code == 1205 || code == 1222 || code == 2601 || code == 2627;
        case DatabaseKind::Oracle:
            return code == 1 || code == 54 || code == 60 || code == 8177 || code == 30006;
    }
    return false;
}

bool firebirdConflictCode(qint64 code) {
    switch (code) {
        case 335544336:  // isc_deadlock
        case 335544345:  // isc_lock_conflict
        case 335544349:  // isc_no_dup
        case 335544451:  // isc_update_conflict
        case 335544510:  // isc_lock_timeout
        case 335544665:  // isc_unique_key_violation
        case 335544878:  // isc_concurrent_transaction
            return true;
        default:
            return false;
    }
}

}  // namespace qxs::db
