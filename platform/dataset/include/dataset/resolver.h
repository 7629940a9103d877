#pragma once

// The resolver: turns a delta into bound INSERT, UPDATE and DELETE statements on one table and runs
// them. Rules:
// - only base-table columns are written (a field whose origin is another table, or whose name the table
//   lacks, never), and of those only the ones marked for update that the change wrote;
// - the row is found by its key columns ("row found by key") or by every column marked for it, with the
//   values it had when read; long texts and BLOBs never take part; a NULL is matched with IS NULL (and
//   an empty text, which binds as NULL, with IS NULL or '');
// - column names are quoted when the provider says so; the table name never is;
// - every change must touch exactly one row, or it fails and its effect is undone;
// - the error limit (-1: none) stops at the first error beyond it and rolls everything back; otherwise
//   the changes that succeeded are committed. When the connection already has a transaction open (the
//   session's own), the changes run inside it and the resolver neither commits nor rolls back.
// Every value is bound, never written into the text. The flags that the delta's fields carry are not
// trusted: the server's rules decide them again.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "dataset/field.h"
#include "dataset/packet.h"
#include "db/column.h"
#include "db/connection.h"
#include "db/params.h"
#include "rpc/provider.h"

namespace qxs::dataset {

enum class UpdateMode {
    WhereAll,      // every column marked "where" finds the row
    WhereKeyOnly,  // "row found by key": only the key columns
};

// How a provider's updates treat its columns.
struct UpdateRules {
    QStringList keyColumns;      // with keys, only they are marked "where"
    QStringList displayColumns;  // never written
    UpdateMode mode = UpdateMode::WhereAll;
    bool quotedNames = false;
};

// The fields with the provider flags of the rules: key columns find the row (with no keys every column
// does), display columns are never written.
FieldDefs applyRules(FieldDefs fields, const UpdateRules &rules);

// A field of the delta as a column of the target table.
struct TargetColumn {
    QString column;  // as the table spells it
    FieldType type = FieldType::String;
    ProviderFlags flags;
};

struct ResolveTarget {
    QString table;
    UpdateMode mode = UpdateMode::WhereAll;
    bool quotedNames = false;
    std::vector<std::optional<TargetColumn>> columns;  // one per delta field; empty: not a base column
};

// Maps the delta's fields onto the table's columns (as "select * from table" describes them) with the
// rules' flags.
ResolveTarget resolveTarget(const FieldDefs &fields, const QString &table,
                            const std::vector<db::Column> &tableColumns, const UpdateRules &rules);

struct ChangeStatement {
    QString sql;
    db::Params params;  // positional, in the order of the "?" marks
};

// The statement of one change; nullopt when a modification wrote no base column (nothing to do). Throws
// DataSetError when the row cannot be found by any column or an insert has nothing to write.
std::optional<ChangeStatement> changeStatement(const Change &change, const ResolveTarget &target);

// The first table name after the statement's own FROM (comments, quoted texts and sub-queries in
// parentheses skipped); empty when there is none.
QString tableAfterFrom(const QString &sql);
// A plain table name, optionally qualified by its owner ("QXS_LOG", "DBO.QXS_LOG").
bool isTableName(const QString &name);

// Applies the delta to the table with the rules. Errors of single changes are in the result; a table
// that is not a plain name or cannot be read throws DataSetError or db::DbError before anything runs.
rpc::ApplyResult resolveDelta(db::Connection &connection, const Delta &delta, const QString &table,
                              const UpdateRules &rules, int maxErrors);

// The apply of a detached set's delta to a table named by the caller, every column finding the row
// (the SQL execution class's ApplyUpdatesMem). ok: the error count is at most the limit (with no limit:
// no error); errorText: the first error's text, or why nothing could run (a delta or table name that is
// not valid, a table that cannot be read).
struct TableApply {
    bool ok = false;
    QString errorText;
    rpc::ApplyResult result;
};
TableApply applyToTable(db::Connection &connection, const QCborValue &delta, const QString &table,
                        int maxErrors);

}  // namespace qxs::dataset
