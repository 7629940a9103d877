/*
 * Sorts an SQL text into data, schema change or other by its first word alone. firstWord steps
 * over blanks and comments and returns a view into the text, and statementKind looks that word up
 * in two fixed lists, ignoring case.
 */
#include "db/statement_kind.h"

#include <QStringView>
#include <array>

namespace qxs::db {

namespace {

// The first word of the text, skipping blanks, "--" line comments and "/* */" block comments.
QStringView firstWord(const QString &sql) {
    qsizetype i = 0;
    const qsizetype n = sql.size();
    for (;;) {
        while (i < n && sql[i].unicode() <= ' ') ++i;
        if (i + 1 < n && sql[i] == u'-' && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n') ++i;
        } else if (i + 1 < n && sql[i] == u'/' && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    qsizetype j = i;
    while (j < n && (sql[j].isLetter() || sql[j] == u'_')) ++j;
    return QStringView(sql).mid(i, j - i);
}

bool isOneOf(QStringView word, const auto &words) {
    for (const char *w : words)
        if (word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

StatementKind statementKind(const QString &sql) {
    static constexpr std::array data{"SELECT", "INSERT", "UPDATE", "DELETE", "MERGE", "WITH"};
    static constexpr std::array schema{"CREATE", "ALTER",  "DROP",   "RECREATE", "TRUNCATE",
                                       "RENAME", "COMMENT", "GRANT", "REVOKE",   "DECLARE"};
    const QStringView word = firstWord(sql);
    if (isOneOf(word, data)) return StatementKind::Data;
    if (isOneOf(word, schema)) return StatementKind::SchemaChange;
    // An empty word ends here too, as for "(select 1)".
    return StatementKind::Other;
}

}  // namespace qxs::db
