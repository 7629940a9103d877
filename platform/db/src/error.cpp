#include "db/error.h"

namespace qxs::db {

DbError::DbError(const QString &text, qint64 code)
    : std::runtime_error(text.toUtf8().toStdString()), text_(text), code_(code) {}

}  // namespace qxs::db
