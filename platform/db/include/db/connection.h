#pragma once

#include "db/column.h"
#include "db/error.h"
#include "db/kind.h"
#include "db/params.h"
#include "db/value.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace qxs::db {

struct ConnectionParams {
    QString kind;      // as configured: "FIREBIRD", "INTERBASE", "IB", "F", "ORACLE", "SQLSERVER"…
    QString host;      // empty: Firebird embedded (or a "host:path" database); SQL Server's server
    QString database;  // Firebird: file path or alias; Oracle: connect name; SQL Server: database
    QString user;
    QString password;
};

// What the connection reports for every statement it runs, before running it.
struct StatementTrace {
    QString sql;  // as the caller wrote it
    Params params;
};
using StatementObserver = std::function<void(const StatementTrace &)>;

// All rows of a query, read at once.
struct ResultSet {
    std::vector<Column> columns;
    std::vector<std::vector<Value>> rows;

    int columnIndex(const QString &name) const;  // ignoring ASCII case; -1 when absent
    const Value &value(std::size_t row, const QString &column) const;
};

namespace detail {
struct ConnectionState;
struct StatementState;
}  // namespace detail

// The rows of an open query, read one at a time. Outside a transaction the query's own transaction
// ends when the rows are read to the end or closed.
class Rows {
public:
    Rows(Rows &&) noexcept;
    Rows &operator=(Rows &&other) noexcept;  // closes these rows first
    ~Rows();

    const std::vector<Column> &columns() const;
    int columnIndex(const QString &name) const;  // ignoring ASCII case; -1 when absent
    bool next();                                 // false at the end (and the rows close)
    const std::vector<Value> &row() const;
    const Value &value(int column) const;
    const Value &value(const QString &column) const;  // throws DbError for an unknown column
    void close();

private:
    friend class Statement;
    explicit Rows(std::shared_ptr<detail::StatementState> state);
    void closeQuietly() noexcept;
    std::shared_ptr<detail::StatementState> state_;
    std::vector<Value> row_;
};

// A prepared statement, run any number of times with new values.
class Statement {
public:
    Statement(Statement &&) noexcept;
    Statement &operator=(Statement &&) noexcept;
    ~Statement();

    const QString &sql() const;
    // The distinct ":NAME" parameters in order of first appearance (empty for "?" marks).
    const QStringList &parameterNames() const;
    int parameterCount() const;

    qint64 execute(const Params &params = {});  // rows affected (0 for statements without a count)
    // As execute(), for a caller that does not need the count of rows (through a Firebird server the
    // count is a round trip of its own).
    void run(const Params &params = {});
    Rows open(const Params &params = {});
    ResultSet query(const Params &params = {});

private:
    friend class Connection;
    explicit Statement(std::shared_ptr<detail::StatementState> state);
    std::shared_ptr<detail::StatementState> state_;
};

// A database connection, opened by kind. Usable from any thread, one thread at a time. Outside an
// explicit transaction every statement commits on its own (a query when its rows are closed). Firebird
// transactions are read committed and wait on locks.
class Connection {
public:
    // Opens the connection; throws DbError when the kind has no driver, the driver is not installed
    // or the database refuses the connection. Every SQL Server connection runs "SET DATEFORMAT dmy".
    static Connection open(const ConnectionParams &params);

    Connection() = default;  // closed; every use but close() and isOpen() throws DbError
    Connection(Connection &&) noexcept;
    Connection &operator=(Connection &&other) noexcept;  // closes this connection first
    ~Connection();

    DatabaseKind kind() const;
    bool isOpen() const;
    // A statement, a transaction call or ping() failed with an error that says the connection itself is
    // gone (DbError::connectionLost()): it stays open until closed, but only a new connection can go on.
    bool lost() const;
    void close();

    // With values the statement's ":NAME" and "?" parameters are bound; without, the text runs as
    // written (so trigger bodies with ":NEW.X" pass untouched).
    qint64 execute(const QString &sql, const Params &params = {});
    // As execute(), for a caller that does not need the count of rows (through a Firebird server the
    // count is a round trip of its own).
    void run(const QString &sql, const Params &params = {});
    ResultSet query(const QString &sql, const Params &params = {});
    Rows open(const QString &sql, const Params &params = {});
    // Always reads the text's parameters.
    Statement prepare(const QString &sql);

    // Throws when a transaction is active. A lock wait inside the transaction fails as a conflict
    // (isConflict) after lockTimeoutSeconds when above 0 (Firebird up to 255 s; SQL Server; Oracle waits
    // without limit).
    void begin(int lockTimeoutSeconds = 0);
    void commit();
    void rollback();
    bool inTransaction() const;

    // A cheap round trip to the database (Firebird's ping, "select 1" elsewhere); throws DbError when the
    // connection is gone (DbError::connectionLost() then says so).
    void ping();

    // Ends what the connection keeps open between statements outside a transaction (Firebird's read-only
    // transaction), unless rows are still being read in it: a connection kept idle then holds nothing on
    // the tables it read, which would make another connection's schema change of them wait. Throws
    // DbError when the database refuses.
    void endIdleReads();
    // Lets go of the kept prepared statements (the capacity stays): on Firebird a prepared statement keeps
    // the tables it names in use, so that another connection's drop of one of them waits until it goes.
    void dropKeptStatements();

    void setObserver(StatementObserver observer);  // an empty function removes it

    // Keeps up to `capacity` prepared statements of execute(), query() and open(), by text, so that a text
    // run again is not prepared again (0, the default: none kept). The least recently used goes first; a
    // statement whose execution fails is dropped, and a statement that changes the schema drops them all.
    // Only data statements (select, insert, update, delete, merge, with) are kept; a kept statement still
    // in use (its rows open) is not shared: the same text then gets a statement of its own.
    void setStatementCacheCapacity(std::size_t capacity);
    std::size_t cachedStatementCount() const;

private:
    explicit Connection(std::shared_ptr<detail::ConnectionState> state);
    detail::ConnectionState &state() const;
    Statement prepareWith(const QString &sql, bool readParameters);
    template <class Run>
    auto runKept(const QString &sql, const Params &params, Run run);
    std::shared_ptr<detail::ConnectionState> state_;
};

}  // namespace qxs::db
