#pragma once

#include "db/column.h"
#include "db/connection.h"
#include "db/value.h"

#include <QString>
#include <memory>
#include <vector>

namespace qxs::db::detail {

// What each driver provides. Statements take "?" marks only; values arrive already bound in order.
class DriverStatement {
public:
    virtual ~DriverStatement() = default;
    // Runs the statement; true when it left rows to fetch (then columns() describes them). Without
    // countRows the driver need not learn how many rows it changed (rowsAffected() is then -1 where
    // learning it would cost a call to the database).
    virtual bool execute(const std::vector<Value> &values, bool countRows) = 0;
    virtual const std::vector<Column> &columns() const = 0;
    // The next row; false at the end, when the cursor is closed.
    virtual bool fetch(std::vector<Value> &row) = 0;
    virtual void closeCursor() = 0;
    virtual qint64 rowsAffected() const = 0;
};

class DriverConnection {
public:
    virtual ~DriverConnection() = default;
    virtual std::unique_ptr<DriverStatement> prepare(const QString &sql) = 0;
    // A transaction; a lock wait inside it ends with an error after lockTimeoutSeconds when above 0 (Oracle
    // has no transaction-wide form: there it waits as without).
    virtual void begin(int lockTimeoutSeconds) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    // A cheap round trip to the database; throws DbError when the connection is gone.
    virtual void ping() = 0;
    // Ends what the connection keeps open for statements outside a transaction, when no rows are being
    // read in it (Firebird's read-only transaction); the next such statement starts it again.
    virtual void endIdleReads() {}
};

std::unique_ptr<DriverConnection> openFirebird(const ConnectionParams &params);
std::unique_ptr<DriverConnection> openQtSql(DatabaseKind kind, const ConnectionParams &params);
// A connection through a Qt SQL driver named directly (the tests use "QSQLITE"), with the settings of
// no database kind.
std::unique_ptr<DriverConnection> openQtSqlDriver(const QString &driver, const ConnectionParams &params);

}  // namespace qxs::db::detail
