/*
 * Rewrites a statement's named parameters as "?" marks and lines up the caller's values with them.
 * parsePlaceholders records which parameter each mark stands for, and bindValues uses that record
 * to repeat a value wherever its name recurs.
 */
#include "placeholders.h"

#include "ascii.h"
#include "db/error.h"

#include <algorithm>

namespace qxs::db::detail {

namespace {

bool isNameStart(QChar c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isNameChar(QChar c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '$';
}

// The index just past a quoted text or name that begins at i (a doubled quote stays inside).
qsizetype skipQuoted(const QString &sql, qsizetype i) {
    // For 'a''b' starting at 0 the result is 6; a text that is never closed runs to the end of the
    // statement.
    const QChar quote = sql[i];
    for (++i; i < sql.size(); ++i) {
        if (sql[i] != quote) continue;
        if (i + 1 < sql.size() && sql[i + 1] == quote) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return i;
}

int indexOfName(const QStringList &names, const QString &name) {
    for (int i = 0; i < names.size(); ++i)
        if (sameNameAscii(names[i], name)) return i;
    return -1;
}

Value boundValue(const Value &v) {
    if (v.type() == Value::Type::Text && v.toString().isEmpty()) return Value();
    return v;
}

}  // namespace

// "select :A, :B, :A" gives "select ?, ?, ?" with names A and B, marks 0, 1, 0 and offsets 7, 10,
// 13.
ParsedSql parsePlaceholders(const QString &sql) {
    ParsedSql parsed;
    bool named = false;
    // Everything before this index is already in driverSql; unchanged text is appended in
    // stretches, not by character.
    qsizetype copied = 0;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        if (c == '\'' || c == '"') {
            i = skipQuoted(sql, i);
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            const qsizetype end = sql.indexOf('\n', i);
            i = end < 0 ? sql.size() : end;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const qsizetype end = sql.indexOf("*/", i + 2);
            i = end < 0 ? sql.size() : end + 2;
        } else if (c == '?') {
            parsed.positional = true;
            parsed.marks.push_back(int(parsed.marks.size()));
            // The stretch holding this mark is not appended yet, so its pending length is added.
            parsed.offsets.push_back(parsed.driverSql.size() + (i - copied));
            ++i;
        } else if (c == ':' && i + 1 < sql.size() && isNameStart(sql[i + 1]) &&
                   (i == 0 || (!isNameChar(sql[i - 1]) && sql[i - 1] != ':'))) {
            // Only a colon that starts a name and follows neither a name character nor another
            // colon gets here: "a:b", "::x" and "12:30" stay as text.
            qsizetype end = i + 1;
            while (end < sql.size() && isNameChar(sql[end])) ++end;
            const QString name = sql.mid(i + 1, end - i - 1);
            int index = indexOfName(parsed.names, name);
            if (index < 0) {
                index = int(parsed.names.size());
                parsed.names << name;
            }
            parsed.marks.push_back(index);
            parsed.driverSql += QStringView(sql).mid(copied, i - copied);
            parsed.offsets.push_back(parsed.driverSql.size());
            parsed.driverSql += '?';
            copied = i = end;
            named = true;
        } else {
            ++i;
        }
    }
    if (named && parsed.positional) throw DbError("O comando mistura parâmetros \":NOME\" e \"?\": " + sql);
    parsed.driverSql += QStringView(sql).mid(copied);
    return parsed;
}

std::vector<Value> bindValues(const ParsedSql &parsed, const Params &params) {
    const auto &items = params.items();
    const bool byName =
        std::any_of(items.begin(), items.end(), [](const Param &p) { return !p.name.isEmpty(); });
    // A repeated name needs one value, while each "?" needs its own.
    const qsizetype expected = parsed.positional ? qsizetype(parsed.marks.size()) : parsed.names.size();
    std::vector<Value> byParameter(expected);
    if (byName) {
        std::vector<bool> found(expected, false);
        // One named value makes the whole list named, so an unnamed one among them is refused. If
        // a name occurs twice, the later value wins.
        for (const Param &p : items) {
            const int index = p.name.isEmpty() ? -1 : indexOfName(parsed.names, p.name);
            if (index < 0)
                throw DbError(
                    QString("Parâmetro '%1' não existe no comando").arg(p.name.isEmpty() ? "?" : p.name));
            byParameter[index] = boundValue(p.value);
            found[index] = true;
        }
        for (qsizetype i = 0; i < expected; ++i)
            if (!found[i]) throw DbError(QString("Parâmetro '%1' sem valor").arg(parsed.names[i]));
    } else {
        // Unnamed values also fit a named statement, in order of first appearance: ":A, :B, :A"
        // takes two.
        if (qsizetype(items.size()) != expected)
            throw DbError(
                QString("O comando espera %1 parâmetro(s) e recebeu %2").arg(expected).arg(items.size()));
        for (qsizetype i = 0; i < expected; ++i) byParameter[i] = boundValue(items[i].value);
    }
    if (parsed.positional) return byParameter;
    std::vector<Value> values;
    values.reserve(parsed.marks.size());
    // Marks 0, 1, 0 with the values 7 and 8 yield 7, 8, 7.
    for (int index : parsed.marks) values.push_back(byParameter[index]);
    return values;
}

}  // namespace qxs::db::detail
