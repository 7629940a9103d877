#pragma once

#include "db/params.h"
#include "db/value.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace qxs::db::detail {

// A statement's text with its ":NAME" parameters turned into "?" marks, which every driver takes.
struct ParsedSql {
    QString driverSql;
    QStringList names;               // distinct names in order of first appearance; empty for "?" marks
    std::vector<int> marks;          // per "?" of driverSql: index into names, or the position of a "?" mark
    std::vector<qsizetype> offsets;  // per "?" of driverSql: where it stands in driverSql
    bool positional = false;         // the text used "?" marks
};

// Reads the parameters outside quoted texts, quoted names and comments. Throws DbError for a text that
// mixes ":NAME" and "?".
ParsedSql parsePlaceholders(const QString &sql);

// The values for the driver's "?" marks, in order; an empty text becomes NULL. Throws DbError when a
// parameter has no value, a named value matches no parameter or the count differs.
std::vector<Value> bindValues(const ParsedSql &parsed, const Params &params);

}  // namespace qxs::db::detail
