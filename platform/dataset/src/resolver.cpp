/*
 * Turns a delta of recorded changes into INSERT, UPDATE and DELETE statements and runs them on one
 * table. resolveDelta first reads the table's columns and matches the delta's fields to them, then
 * builds and executes one statement per change. Each statement runs behind a savepoint, so a
 * failed change is undone alone and reported while the others stand. Too many errors stop the run,
 * and the whole of it is rolled back if the transaction was begun here. Helpers also find a table
 * name in a SELECT and check that it is a plain identifier.
 */
#include "dataset/resolver.h"

#include <map>

#include "db/error.h"
#include "rtl/text.h"

namespace qxs::dataset {

namespace {

bool listed(const QStringList &names, const QString &name) {
    for (const QString &n : names)
        if (rtl::sameTextAscii(n, name)) return true;
    return false;
}

// Drops the schema: DBO.CLIENTE gives CLIENTE, and a name without a dot comes back whole.
QString bareName(const QString &table) {
    const qsizetype dot = table.lastIndexOf(u'.');
    return dot < 0 ? table : table.mid(dot + 1);
}

QString columnName(const TargetColumn &c, bool quoted) {
    if (!quoted) return c.column;
    QString name = c.column;
    // A quote inside a quoted name is written twice, so A"B becomes "A""B".
    name.replace(u'"', QStringLiteral("\"\""));
    return u'"' + name + u'"';
}

bool isIdentifierStart(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool isIdentifierPart(QChar c) {
    return isIdentifierStart(c) || (c >= u'0' && c <= u'9') || c == u'$' || c == u'#';
}

struct Savepoint {
    QString set, undo;
};

// SQL Server has its own savepoint syntax; the other kinds share the standard form. The name is
// set again before each change, so undo goes back to the latest one and keeps the earlier changes.
Savepoint savepointFor(db::DatabaseKind kind) {
    if (kind == db::DatabaseKind::SqlServer)
        return {QStringLiteral("SAVE TRANSACTION QXS_ALTERACAO"),
                QStringLiteral("ROLLBACK TRANSACTION QXS_ALTERACAO")};
    return {QStringLiteral("SAVEPOINT QXS_ALTERACAO"), QStringLiteral("ROLLBACK TO SAVEPOINT QXS_ALTERACAO")};
}

}  // namespace

FieldDefs applyRules(FieldDefs fields, const UpdateRules &rules) {
    const bool keyed = !rules.keyColumns.isEmpty();
    for (FieldDef &f : fields) {
        const bool key = listed(rules.keyColumns, f.name);
        f.flags.inKey = key;
        // Without key columns every field may serve to locate the record; with them, only the keys
        // do. inKey stays false for all fields in the first case.
        f.flags.inWhere = keyed ? key : true;
        f.flags.inUpdate = !listed(rules.displayColumns, f.name);
    }
    return fields;
}

// Yields one entry per delta field, in the same order, since changeStatement pairs columns with
// cell and original values by index. A field with no column in the table gets an empty entry
// rather than being dropped.
ResolveTarget resolveTarget(const FieldDefs &fields, const QString &table,
                            const std::vector<db::Column> &tableColumns, const UpdateRules &rules) {
    ResolveTarget target;
    target.table = table;
    target.mode = rules.mode;
    target.quotedNames = rules.quotedNames;
    const FieldDefs flagged = applyRules(fields, rules);
    for (const FieldDef &f : flagged) {
        std::optional<TargetColumn> mapped;
        // A field read from another table, as in a join, is not written here. One with no recorded
        // origin is taken as belonging to this table and is then matched by name.
        const bool fromTable = f.originTable.isEmpty() || rtl::sameTextAscii(f.originTable, bareName(table));
        const QString wanted = f.originColumn.isEmpty() ? f.name : f.originColumn;
        if (fromTable)
            for (const db::Column &c : tableColumns) {
                const QString name = c.baseColumn.isEmpty() ? c.name : c.baseColumn;
                if (rtl::sameTextAscii(name, wanted)) {
                    // The name is spelled as the database reports it, which matters when names are
                    // quoted; type and flags come from the delta's field.
                    mapped = TargetColumn{name, f.type, f.flags};
                    break;
                }
            }
        target.columns.push_back(mapped);
    }
    return target;
}

// Builds the SQL and its parameters in the order of the question marks. Changing NOME from Ana to
// Eva where ID 7 is the key gives UPDATE CLIENTE SET NOME = ? WHERE ID = ? with Eva, 7. An empty
// result means there is nothing to execute.
std::optional<ChangeStatement> changeStatement(const Change &change, const ResolveTarget &target) {
    const size_t width = target.columns.size();
    // An insert has no original values to check and a delete needs no new cells; a modification
    // needs both, each as wide as the field list, because the code below indexes them without
    // further checks.
    if ((change.kind != ChangeKind::Insert && change.original.size() != width) ||
        (change.kind != ChangeKind::Delete && change.cells.size() != width))
        throw DataSetError(QStringLiteral("Alteração com número de valores diferente do número de campos"));
    ChangeStatement st;
    // Locates the record by the values it had when read, not by the new ones. It also appends to
    // st.params, so it must be called after the SET values have been added.
    const auto where = [&]() {
        QStringList terms;
        for (size_t i = 0; i < target.columns.size(); ++i) {
            const auto &c = target.columns[i];
            // Long types are left out of the comparison, as are fields without a column in the
            // table.
            if (!c || isLongType(c->type)) continue;
            // Key-only mode looks at inKey, the other modes at inWhere. With no key columns, the
            // other modes compare all remaining columns, while key-only mode finds no term and
            // throws below.
            if (target.mode == UpdateMode::WhereKeyOnly ? !c->flags.inKey : !c->flags.inWhere) continue;
            const db::Value &original = change.original[i];
            const QString name = columnName(*c, target.quotedNames);
            if (original.isNull()) {
                // In SQL a comparison = NULL is not true for any row, so null needs its own test
                // and takes no parameter.
                terms << name + QStringLiteral(" IS NULL");
            } else if (original.type() == db::Value::Type::Text && original.toString().isEmpty()) {
                // Empty text is bound as NULL on every kind; a row read with '' still has to be found.
                terms << QStringLiteral("(%1 IS NULL OR %1 = '')").arg(name);
            } else {
                terms << name + QStringLiteral(" = ?");
                st.params.add(original);
            }
        }
        // A statement without a WHERE clause would touch the whole table, so it is refused.
        if (terms.isEmpty())
            throw DataSetError(
                QStringLiteral("Não é possível localizar o registro em %1: nenhuma coluna de chave")
                    .arg(target.table));
        return QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    };
    // Unchanged cells are skipped, which leaves those columns out of the statement altogether.
    const auto written = [&](size_t i) {
        const auto &c = target.columns[i];
        return c && c->flags.inUpdate && !change.cells[i].unchanged;
    };

    switch (change.kind) {
        case ChangeKind::Insert: {
            QStringList names, marks;
            for (size_t i = 0; i < target.columns.size(); ++i) {
                if (!written(i)) continue;
                names << columnName(*target.columns[i], target.quotedNames);
                marks << QStringLiteral("?");
                st.params.add(change.cells[i].value);
            }
            if (names.isEmpty())
                throw DataSetError(QStringLiteral("Nenhuma coluna de %1 para incluir").arg(target.table));
            st.sql =
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(target.table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
            return st;
        }
        case ChangeKind::Modify: {
            QStringList sets;
            for (size_t i = 0; i < target.columns.size(); ++i) {
                if (!written(i)) continue;
                sets << columnName(*target.columns[i], target.quotedNames) + QStringLiteral(" = ?");
                st.params.add(change.cells[i].value);
            }
            // Nothing writable was changed, for example only display columns. The change is passed
            // over without counting as an error.
            if (sets.isEmpty()) return std::nullopt;
            st.sql = QStringLiteral("UPDATE %1 SET %2").arg(target.table, sets.join(QStringLiteral(", ")));
            st.sql += where();
            return st;
        }
        case ChangeKind::Delete:
            st.sql = QStringLiteral("DELETE FROM ") + target.table;
            st.sql += where();
            return st;
    }
    return std::nullopt;
}

// Scans for the first FROM outside parentheses, quotes and comments. For select (select max(X)
// from B) from DBO.C it returns DBO.C: the inner FROM is met at depth 1. The result is empty when
// there is no such FROM or when a plain name does not follow it, as with a parenthesised
// sub-query.
QString tableAfterFrom(const QString &sql) {
    const qsizetype n = sql.size();
    qsizetype i = 0;
    int depth = 0;  // sub-queries in parentheses are not the statement's own FROM
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {  // quoted text or name
            const qsizetype end = sql.indexOf(c, i + 1);
            // An unclosed quote or comment consumes the rest of the text. A doubled quote needs no
            // special case, since it reads as two adjacent literals.
            i = end < 0 ? n : end + 1;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? n : end + 1;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'(' || c == u')') {
            // A stray closing parenthesis does not take the depth below zero.
            depth += c == u'(' ? 1 : (depth > 0 ? -1 : 0);
            ++i;
        } else if (isIdentifierStart(c)) {
            qsizetype end = i;
            while (end < n && isIdentifierPart(sql[end])) ++end;
            // The whole word is measured first, so FROM_DATE, nine characters long, is not taken
            // for the keyword.
            if (depth == 0 && end - i == 4 && rtl::sameTextAscii(sql.mid(i, 4), QStringLiteral("FROM"))) {
                qsizetype start = end;
                while (start < n && sql[start].isSpace()) ++start;
                qsizetype stop = start;
                while (stop < n && (isIdentifierPart(sql[stop]) || sql[stop] == u'.')) ++stop;
                return sql.mid(start, stop - start);
            }
            i = end;
        } else {
            ++i;
        }
    }
    return {};
}

// Accepts NAME or SCHEMA.NAME in ASCII identifiers. An empty name, A..B and A.B.C are refused.
bool isTableName(const QString &name) {
    const QStringList parts = name.split(u'.');
    if (parts.size() > 2) return false;
    for (const QString &part : parts) {
        if (part.isEmpty() || !isIdentifierStart(part[0])) return false;
        for (const QChar c : part)
            if (!isIdentifierPart(c)) return false;
    }
    return true;
}

rpc::ApplyResult resolveDelta(db::Connection &connection, const Delta &delta, const QString &table,
                              const UpdateRules &rules, int maxErrors) {
    // The name goes into the SQL as text, not as a parameter, so it is checked before any
    // statement is built.
    if (!isTableName(table)) throw DataSetError(QStringLiteral("Nome de tabela inválido: '%1'").arg(table));
    // The condition is false for every row: the query brings the column descriptions and no data.
    const db::ResultSet described =
        connection.query(QStringLiteral("select * from %1 where 1 = 0").arg(table));
    const ResolveTarget target = resolveTarget(delta.fields, table, described.columns, rules);
    const Savepoint savepoint = savepointFor(connection.kind());

    rpc::ApplyResult result;
    // A transaction that is already open belongs to the caller: it is neither committed nor rolled
    // back as a whole here.
    const bool own = !connection.inTransaction();
    if (own) connection.begin();
    const auto fail = [&](qint64 change, qint64 code, const QString &message) {
        ++result.errorCount;
        result.errors.append({change, qint32(code), message});
    };
    // Changes of one kind and columns share their statement text: each is prepared once.
    std::map<QString, db::Statement> prepared;
    const auto statement = [&](const QString &sql) -> db::Statement & {
        auto found = prepared.find(sql);
        if (found == prepared.end()) found = prepared.emplace(sql, connection.prepare(sql)).first;
        return found->second;
    };
    try {
        for (size_t i = 0; i < delta.changes.size(); ++i) {
            std::optional<ChangeStatement> st;
            // A change that cannot be turned into SQL is reported by its position in the delta. st
            // stays empty, so nothing is executed for it.
            try {
                st = changeStatement(delta.changes[i], target);
            } catch (const DataSetError &e) {
                fail(qint64(i), 0, e.text());
            }
            if (st) {
                statement(savepoint.set).execute();
                try {
                    // Preparing happens inside the inner try too, so SQL the database rejects
                    // counts as an error of this change instead of ending the run.
                    const qint64 rows = statement(st->sql).execute(st->params);
                    // Exactly one record must be affected. Zero means the original values no
                    // longer match; with three, the statement would have reached records other
                    // than the intended one. Both are undone to the savepoint.
                    if (rows != 1) {
                        statement(savepoint.undo).execute();
                        fail(qint64(i), 0,
                             rows == 0
                                 ? QStringLiteral("Registro não encontrado ou alterado por outro usuário")
                                 : QStringLiteral("A alteração afetaria %1 registros").arg(rows));
                    }
                } catch (const db::DbError &e) {
                    statement(savepoint.undo).execute();
                    fail(qint64(i), e.code(), e.text());
                }
            }
            // With a limit of 0 the first error stops the run, with 2 the third does; a negative
            // limit lets every change be tried.
            if (maxErrors >= 0 && result.errorCount > maxErrors) break;
        }
        if (own) {
            // The same test as in the loop decides the outcome: within the limit, the changes that
            // worked are committed even though others failed.
            if (maxErrors >= 0 && result.errorCount > maxErrors)
                connection.rollback();
            else
                connection.commit();
        }
    } catch (...) {
        if (own && connection.inTransaction()) {
            try {
                // A failure of the rollback itself is swallowed so that the caller receives the
                // original exception.
                connection.rollback();
            } catch (const db::DbError &) {
            }
        }
        throw;
    }
    return result;
}

// Reports data set and database errors as text in the outcome instead of throwing them. Default
// update rules apply.
TableApply applyToTable(db::Connection &connection, const QCborValue &delta, const QString &table,
                        int maxErrors) {
    TableApply outcome;
    try {
        outcome.result = resolveDelta(connection, decodeDelta(delta), table, {}, maxErrors);
    } catch (const DataSetError &e) {
        outcome.errorText = e.text();
        return outcome;
    } catch (const db::DbError &e) {
        outcome.errorText = e.text();
        return outcome;
    }
    const qint32 errors = outcome.result.errorCount;
    // A negative limit lets the run finish but still reports failure if there was any error. With
    // a limit of 2 and 2 errors the outcome is ok, yet errorText carries the first message.
    outcome.ok = maxErrors >= 0 ? errors <= maxErrors : errors == 0;
    if (!outcome.result.errors.isEmpty()) outcome.errorText = outcome.result.errors.first().message;
    return outcome;
}

}  // namespace qxs::dataset
