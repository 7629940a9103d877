/*
 * Runs SQL through a driver and can keep prepared statements by their text, so that a repeated one
 * skips its preparation. The one-call methods of Connection go through runKept, which takes a kept
 * statement or prepares a new one and hands it on as a Statement. Statement and the Rows it opens
 * share one state, so rows can outlive the handle that opened them. That state also holds the
 * connection's state, and calls on it fail or find no rows once Connection::close() has freed the
 * driver's side.
 */
#include "db/connection.h"

#include "ascii.h"
#include "db/statement_kind.h"
#include "driver.h"
#include "placeholders.h"

#include <QHash>
#include <list>

namespace qxs::db {

namespace detail {

// Prepared statements kept by text, most recently used first.
struct StatementCache {
    // The key is stored here as well because trim() starts from the list's end and needs it to
    // find the hash entry.
    struct Entry {
        QString key;
        std::shared_ptr<StatementState> statement;
    };
    // At 0, the value until setStatementCacheCapacity is called, nothing is kept.
    std::size_t capacity = 0;
    std::list<Entry> order;
    // List iterators stay valid while other entries come, go or move, so the hash can point
    // straight into the list.
    QHash<QString, std::list<Entry>::iterator> byKey;

    // The prefix separates two uses of one text: with parameters read, the driver gets the parsed
    // form, otherwise the text as written. "select 1" is thus kept as "Pselect 1" or "Tselect 1".
    static QString key(const QString &sql, bool readParameters) {
        return (readParameters ? QLatin1Char('P') : QLatin1Char('T')) + sql;
    }

    // The kept statement for the key when nobody else holds it.
    std::shared_ptr<StatementState> take(const QString &key) {
        const auto found = byKey.constFind(key);
        if (found == byKey.constEnd()) return nullptr;
        const auto position = found.value();
        // The cache's own reference counts as one. A busy entry stays where it is; the caller
        // prepares a second statement, which keep() then leaves out because the key is taken.
        if (position->statement.use_count() > 1) return nullptr;  // its rows are still open somewhere
        order.splice(order.begin(), order, position);
        return order.front().statement;
    }

    void keep(const QString &key, std::shared_ptr<StatementState> statement) {
        if (capacity == 0 || byKey.contains(key)) return;
        // With capacity 2 and B, A kept, adding C gives C, B, A, and trim() then drops A.
        order.push_front({key, std::move(statement)});
        byKey.insert(key, order.begin());
        trim();
    }

    // The pointer is compared because the failed statement may be an extra one, prepared while the
    // kept one was busy; the kept one must then stay.
    void drop(const QString &key, const StatementState *statement) {
        const auto found = byKey.find(key);
        if (found == byKey.end() || found.value()->statement.get() != statement) return;
        order.erase(found.value());
        byKey.erase(found);
    }

    void trim() {
        while (order.size() > capacity) {
            // The hash entry goes first, since its key is read from the list entry that pop_back()
            // destroys.
            byKey.remove(order.back().key);
            order.pop_back();
        }
    }

    void clear() {
        byKey.clear();
        order.clear();
    }
};

struct ConnectionState {
    DatabaseKind kind;
    std::unique_ptr<DriverConnection> driver;
    StatementObserver observer;
    std::vector<std::weak_ptr<StatementState>> statements;  // freed before the driver goes
    StatementCache cache;
    bool lost = false;  // a driver call said that the connection is gone

    DriverConnection &open() {
        if (!driver) throw DbError("A conexão com o banco de dados está fechada");
        return *driver;
    }

    // Runs a call of the driver; an error that says the connection is gone marks it lost.
    template <class Call>
    auto watch(Call call) {
        try {
            return call();
        } catch (const DbError &error) {
            if (error.connectionLost()) lost = true;
            throw;
        }
    }
};

// Members are destroyed in reverse order, so the driver's statement goes before the reference that
// keeps its connection's state alive.
struct StatementState {
    std::shared_ptr<ConnectionState> connection;
    QString sql;
    bool readParameters = true;
    ParsedSql parsed;
    std::unique_ptr<DriverStatement> driver;
    bool cursorOpen = false;
    quint64 generation = 0;  // which open() the current cursor belongs to

    std::vector<Value> bind(const Params &params) const {
        if (readParameters) return bindValues(parsed, params);
        return {};
    }

    // Runs the statement; true when it has rows to fetch.
    bool run(const Params &params, bool countRows = true) {
        // Values are bound before anything else changes, so an error raised here leaves an open
        // cursor as it was.
        const std::vector<Value> values = bind(params);
        if (!driver) throw DbError("A conexão com o banco de dados está fechada");
        connection->open();
        if (cursorOpen) closeCursor();
        // Told before the call, so the observer also hears of statements that then fail.
        if (connection->observer) connection->observer({sql, params});
        // If execute throws, the flag stays false, because any earlier cursor was closed above.
        cursorOpen = connection->watch([&] { return driver->execute(values, countRows); });
        ++generation;
        return cursorOpen;
    }

    // The flag falls before the driver is called, so a close that throws is not tried again when
    // the Rows are destroyed.
    void closeCursor() {
        if (!cursorOpen) return;
        cursorOpen = false;
        if (driver && connection->driver) connection->watch([&] { driver->closeCursor(); });
    }
};

// The first match wins when several columns share a name; -1 means none.
int columnIndex(const std::vector<Column> &columns, const QString &name) {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (sameNameAscii(columns[i].name, name)) return int(i);
    return -1;
}

}  // namespace detail

int ResultSet::columnIndex(const QString &name) const {
    return detail::columnIndex(columns, name);
}

const Value &ResultSet::value(std::size_t row, const QString &column) const {
    const int index = columnIndex(column);
    if (index < 0) throw DbError(QString("Coluna '%1' não existe no resultado").arg(column));
    return rows.at(row).at(index);
}

// Rows

Rows::Rows(std::shared_ptr<detail::StatementState> state) : state_(std::move(state)) {}
Rows::Rows(Rows &&) noexcept = default;

// The cursor must be closed explicitly: a kept statement outlives its Rows, so letting go of the
// state alone would leave it open.
Rows &Rows::operator=(Rows &&other) noexcept {
    if (this != &other) {
        closeQuietly();
        state_ = std::move(other.state_);
        row_ = std::move(other.row_);
    }
    return *this;
}
Rows::~Rows() {
    closeQuietly();
}

void Rows::closeQuietly() noexcept {
    try {
        close();
    } catch (const DbError &) {
        // Rows that go away leave nothing to report to.
    }
}

// Returns a reference, so rows without a live statement need an empty list that outlasts the call.
const std::vector<Column> &Rows::columns() const {
    static const std::vector<Column> none;
    return state_ && state_->driver ? state_->driver->columns() : none;
}

int Rows::columnIndex(const QString &name) const {
    return detail::columnIndex(columns(), name);
}

// Connection::close() clears cursorOpen, so reading on after it gives the end of the rows, not an
// error.
bool Rows::next() {
    if (!state_ || !state_->cursorOpen) {
        row_.clear();
        return false;
    }
    state_->connection->open();
    try {
        if (state_->connection->watch([&] { return state_->driver->fetch(row_); })) return true;
    } catch (...) {
        state_->closeCursor();
        throw;
    }
    // At the end the driver has already closed its cursor, so only the flag is left to clear.
    state_->cursorOpen = false;
    row_.clear();
    return false;
}

const std::vector<Value> &Rows::row() const {
    return row_;
}

const Value &Rows::value(int column) const {
    return row_.at(column);
}

// The reference points into the current row, which the following next() or close() overwrites or
// empties.
const Value &Rows::value(const QString &column) const {
    const int index = columnIndex(column);
    if (index < 0) throw DbError(QString("Coluna '%1' não existe no resultado").arg(column));
    return row_.at(index);
}

void Rows::close() {
    if (state_) state_->closeCursor();
    row_.clear();
}

// Statement

Statement::Statement(std::shared_ptr<detail::StatementState> state) : state_(std::move(state)) {}
Statement::Statement(Statement &&) noexcept = default;
Statement &Statement::operator=(Statement &&) noexcept = default;
Statement::~Statement() = default;

const QString &Statement::sql() const {
    return state_->sql;
}
const QStringList &Statement::parameterNames() const {
    return state_->parsed.names;
}
int Statement::parameterCount() const {
    return int(state_->parsed.marks.size());
}

// Rows that the statement returns are discarded; the cursor is closed before the count is read.
qint64 Statement::execute(const Params &params) {
    if (state_->run(params)) state_->closeCursor();
    return state_->driver->rowsAffected();
}

void Statement::run(const Params &params) {
    if (state_->run(params, false)) state_->closeCursor();
}

Rows Statement::open(const Params &params) {
    state_->run(params);
    return Rows(state_);
}

ResultSet Statement::query(const Params &params) {
    Rows rows = open(params);
    ResultSet result;
    // A statement that returns no rows gives a result without columns, while a select that finds
    // nothing still lists them.
    if (!state_->cursorOpen) return result;
    result.columns = rows.columns();
    while (rows.next()) result.rows.push_back(rows.row());
    return result;
}

// Connection

Connection::Connection(std::shared_ptr<detail::ConnectionState> state) : state_(std::move(state)) {}
Connection::Connection(Connection &&) noexcept = default;

// Closes the connection held so far, which rolls back its open transaction, before taking over the
// other.
Connection &Connection::operator=(Connection &&other) noexcept {
    if (this != &other) {
        close();
        state_ = std::move(other.state_);
    }
    return *this;
}
Connection::~Connection() {
    close();
}

Connection Connection::open(const ConnectionParams &params) {
    const std::optional<DatabaseKind> kind = databaseKindFromName(params.kind);
    if (!kind)
        throw DbError(
            QString(
                "Tipo de banco de dados sem driver: \"%1\" (use FIREBIRD, INTERBASE, ORACLE ou SQLSERVER)")
                .arg(params.kind));
    auto state = std::make_shared<detail::ConnectionState>();
    state->kind = *kind;
    state->driver =
        *kind == DatabaseKind::Firebird ? detail::openFirebird(params) : detail::openQtSql(*kind, params);
    return Connection(std::move(state));
}

detail::ConnectionState &Connection::state() const {
    if (!state_) throw DbError("A conexão com o banco de dados está fechada");
    return *state_;
}

DatabaseKind Connection::kind() const {
    return state().kind;
}

bool Connection::isOpen() const {
    return state_ && state_->driver;
}

// Stays true after close(), since the state is kept until the handle is replaced or destroyed.
bool Connection::lost() const {
    return state_ && state_->lost;
}

void Connection::close() {
    if (!state_ || !state_->driver) return;
    try {
        if (state_->driver->inTransaction()) state_->driver->rollback();
    } catch (const DbError &) {
        // The connection goes away whatever the database answers.
    }
    // Kept statements hold the connection's state, which holds the cache; clearing it breaks that
    // circle, which would otherwise keep both alive.
    state_->cache.clear();
    // Statements still held by a Statement or Rows lose their driver part here, before the driver
    // connection they came from is destroyed.
    for (const auto &weak : state_->statements) {
        if (auto statement = weak.lock()) {
            statement->cursorOpen = false;
            statement->driver.reset();
        }
    }
    state_->statements.clear();
    state_->driver.reset();
}

// Data statements go through the cache, the others are prepared afresh for each call. `run`
// receives the Statement and does the actual work.
template <class Run>
auto Connection::runKept(const QString &sql, const Params &params, Run run) {
    // Without values the text is not parsed, so a ":NAME" in it reaches the database as written.
    const bool readParameters = !params.isEmpty();
    const StatementKind kind = statementKind(sql);
    detail::StatementCache &cache = state().cache;
    if (cache.capacity == 0 || kind == StatementKind::Other) return run(prepareWith(sql, readParameters));
    if (kind == StatementKind::SchemaChange) {
        // Kept statements were prepared against the schema as it was, so they go before the change
        // runs, even if it then fails.
        cache.clear();
        return run(prepareWith(sql, readParameters));
    }
    const QString key = detail::StatementCache::key(sql, readParameters);
    std::shared_ptr<detail::StatementState> kept = cache.take(key);
    if (!kept) {
        kept = prepareWith(sql, readParameters).state_;
        cache.keep(key, kept);
    }
    // Only compared in drop(), never dereferenced; needed because `kept` is moved away below.
    const detail::StatementState *identity = kept.get();
    try {
        return run(Statement(std::move(kept)));
    } catch (...) {
        // A failed statement is not reused; the next call prepares it again. Errors from
        // Rows::next() after open() has returned do not pass here.
        if (state_) state_->cache.drop(key, identity);
        throw;
    }
}

qint64 Connection::execute(const QString &sql, const Params &params) {
    return runKept(sql, params, [&](Statement statement) { return statement.execute(params); });
}

void Connection::run(const QString &sql, const Params &params) {
    runKept(sql, params, [&](Statement statement) { statement.run(params); });
}

// The rows are read to the end inside the call, so the kept statement is free again on return.
ResultSet Connection::query(const QString &sql, const Params &params) {
    return runKept(sql, params, [&](Statement statement) { return statement.query(params); });
}

// The returned Rows hold the statement, so until they go the same text gets another one.
Rows Connection::open(const QString &sql, const Params &params) {
    return runKept(sql, params, [&](Statement statement) { return statement.open(params); });
}

// Bypasses the cache: the caller owns the statement and may run it repeatedly with new values.
Statement Connection::prepare(const QString &sql) {
    return prepareWith(sql, true);
}

Statement Connection::prepareWith(const QString &sql, bool readParameters) {
    detail::ConnectionState &connection = state();
    auto statement = std::make_shared<detail::StatementState>();
    statement->connection = state_;
    statement->sql = sql;
    statement->readParameters = readParameters;
    if (readParameters) statement->parsed = detail::parsePlaceholders(sql);
    detail::DriverConnection &driver = connection.open();
    statement->driver =
        connection.watch([&] { return driver.prepare(readParameters ? statement->parsed.driverSql : sql); });
    // Swept at each preparation, so that the list does not grow with every statement ever
    // prepared.
    std::erase_if(connection.statements, [](const auto &weak) { return weak.expired(); });
    connection.statements.push_back(statement);
    return Statement(std::move(statement));
}

void Connection::begin(int lockTimeoutSeconds) {
    // Transactions do not nest; a closed connection already throws in open().
    if (state().open().inTransaction()) throw DbError("Já existe uma transação ativa nesta conexão");
    state_->watch([&] { state_->driver->begin(lockTimeoutSeconds); });
}

void Connection::commit() {
    if (!state().open().inTransaction()) throw DbError("Não há transação ativa para confirmar");
    state_->watch([&] { state_->driver->commit(); });
}

void Connection::rollback() {
    if (!state().open().inTransaction()) throw DbError("Não há transação ativa para desfazer");
    state_->watch([&] { state_->driver->rollback(); });
}

bool Connection::inTransaction() const {
    return isOpen() && state_->driver->inTransaction();
}

void Connection::ping() {
    detail::DriverConnection &driver = state().open();
    state_->watch([&] { driver.ping(); });
}

// Does nothing on a closed connection, where ping() throws.
void Connection::endIdleReads() {
    if (isOpen()) state_->watch([&] { state_->driver->endIdleReads(); });
}

void Connection::dropKeptStatements() {
    if (state_) state_->cache.clear();
}

void Connection::setObserver(StatementObserver observer) {
    state().observer = std::move(observer);
}

// Lowering the capacity drops the least recently used at once: going from five kept to 2 drops
// three, and 0 empties the cache.
void Connection::setStatementCacheCapacity(std::size_t capacity) {
    detail::StatementCache &cache = state().cache;
    cache.capacity = capacity;
    cache.trim();
}

std::size_t Connection::cachedStatementCount() const {
    return state_ ? state_->cache.order.size() : 0;
}

}  // namespace qxs::db
