#pragma once

#include <QString>

namespace qxs::db {

// What a statement's first word (after blanks and comments) says it does.
enum class StatementKind {
    Data,          // select, insert, update, delete, merge, with: kept prepared by the statement cache
    SchemaChange,  // create, alter, drop, recreate, truncate, rename, comment, grant, revoke, declare
    Other,         // anything else (execute, set, commit…): neither kept nor dropping what is kept
};

StatementKind statementKind(const QString &sql);

}  // namespace qxs::db
