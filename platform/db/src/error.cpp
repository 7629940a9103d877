#include "db/error.h"

namespace qxs::db {

DbError::DbError(const QString &text, qint64 code, bool connectionLost)
    : std::runtime_error(text.toUtf8().toStdString()), text_(text), code_(code), connectionLost_(connectionLost) {}

}  // namespace qxs::db
