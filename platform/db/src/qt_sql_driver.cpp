// SQL Server and Oracle through Qt SQL's QODBC (FreeTDS) and QOCI drivers. Qt SQL connections belong to
// the thread that opened them, so each connection runs all its work on a thread of its own; callers
// on any thread wait for it.
#include "driver.h"

#include <QAtomicInteger>
#include <QMetaType>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <exception>
#include <functional>
#include <optional>

namespace qxs::db::detail {

namespace {

// A thread with an event loop that runs one call at a time for its connection.
class ConnectionThread {
public:
    ConnectionThread() {
        thread_.start();
        // Calls queued to an object run on the thread it belongs to; this one exists only to give
        // run its target.
        context_.moveToThread(&thread_);
    }
    ~ConnectionThread() {
        // The thread must have ended before its QThread is destroyed, and context_, declared
        // later, goes first.
        thread_.quit();
        thread_.wait();
    }

    // Runs work on the thread and waits; an exception travels back to the caller.
    void run(const std::function<void()> &work) {
        // An exception must not escape into Qt's event loop, so it is caught on the thread and
        // thrown again on the caller's side. The lambda may capture by reference because the
        // caller is blocked until it ends. Work must not call run again: a blocking call from the
        // thread to itself deadlocks.
        std::exception_ptr failure;
        QMetaObject::invokeMethod(
            &context_,
            [&] {
                try {
                    work();
                } catch (...) {
                    failure = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (failure) std::rethrow_exception(failure);
    }

private:
    QThread thread_;
    QObject context_;
};

// A native code that is not a number becomes 0. The last argument marks errors of the connection
// itself.
DbError errorOf(const QSqlError &error, const QString &context = {}) {
    QString text = error.text().trimmed();
    if (!context.isEmpty()) text = context + ": " + text;
    return DbError(text, error.nativeErrorCode().toLongLong(), error.type() == QSqlError::ConnectionError);
}

// Braces keep ";" and "}" of a value inside an ODBC connection string.
QString odbcValue(const QString &value) {
    // The value a}b becomes {a}}b}.
    QString escaped = value;
    escaped.replace("}", "}}");
    return "{" + escaped + "}";
}

ColumnType columnTypeOf(const QSqlField &field) {
    switch (field.metaType().id()) {
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::UChar:
            return ColumnType::SmallInt;
        case QMetaType::Int:
        case QMetaType::UInt:
            return ColumnType::Integer;
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return ColumnType::BigInt;
        case QMetaType::Double:
        case QMetaType::Float:
            // A floating value with declared decimal places is reported as an exact decimal
            // column.
            return field.precision() > 0 ? ColumnType::Decimal : ColumnType::Float;
        case QMetaType::Bool:
            return ColumnType::Boolean;
        case QMetaType::QString:
            // An unknown length, or one above 8000, makes the column a memo; exactly 8000 is still
            // text.
            return field.length() <= 0 || field.length() > 8000 ? ColumnType::Memo : ColumnType::Text;
        case QMetaType::QByteArray:
            return ColumnType::Blob;
        case QMetaType::QDate:
            return ColumnType::Date;
        case QMetaType::QTime:
            return ColumnType::Time;
        case QMetaType::QDateTime:
            return ColumnType::Timestamp;
        default:
            return ColumnType::Unknown;
    }
}

QVariant toVariant(const Value &v) {
    switch (v.type()) {
        case Value::Type::Null:
            // The null carries a concrete type, as an invalid QVariant would have none.
            return QVariant(QMetaType::fromType<QString>());
        case Value::Type::Int:
            return QVariant(qlonglong(v.toInt()));
        case Value::Type::Decimal:
            // Sent as text, because a double would round digits.
            return QVariant(v.toString());
        case Value::Type::Double:
            return QVariant(v.toDouble());
        case Value::Type::Text:
            return QVariant(v.toString());
        case Value::Type::Date:
            return QVariant(v.toDate());
        case Value::Type::Time:
            return QVariant(v.toTime().toQTime());
        case Value::Type::Timestamp:
            return QVariant(v.toTimestamp().toQDateTime());
        case Value::Type::Bytes:
            return QVariant(v.toBytes());
    }
    return {};
}

Value fromVariant(const QVariant &v, ColumnType type) {
    if (v.isNull()) return Value();
    switch (v.metaType().id()) {
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Char:
        case QMetaType::UChar:
        case QMetaType::Bool:
            return qint64(v.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return v.toDouble();
        case QMetaType::QDate:
            return v.toDate();
        case QMetaType::QTime:
            return TimeOfDay::fromQTime(v.toTime());
        case QMetaType::QDateTime:
            return Timestamp::fromQDateTime(v.toDateTime());
        case QMetaType::QByteArray:
            return v.toByteArray();
        default:
            break;
    }
    const QString text = v.toString();
    // Numbers can arrive as text under the high precision policy, so the column type decides. "12"
    // in a decimal column becomes an integer value, whereas "007" in a text column stays text, as
    // does anything that does not parse.
    if (type == ColumnType::Decimal || type == ColumnType::BigInt || type == ColumnType::Float) {
        if (auto d = Decimal::fromString(text)) return d->scale == 0 ? Value(d->units) : Value(*d);
    }
    return text;
}

// A prepared query whose every use is sent to the connection's thread. It holds only a reference
// to that thread, so it must be destroyed before its connection. The columns and row count are
// written while the caller waits, which lets the accessors read them directly.
class QtSqlStatement : public DriverStatement {
public:
    QtSqlStatement(ConnectionThread &thread, const QSqlDatabase &database, const QString &sql)
        : thread_(thread) {
        thread_.run([&] {
            query_ = std::make_unique<QSqlQuery>(database);
            // Rows are read once in order, so the driver need not cache them. This has to be set
            // before the query is executed.
            query_->setForwardOnly(true);
            query_->setNumericalPrecisionPolicy(QSql::HighPrecision);
            if (!query_->prepare(sql)) throw errorOf(query_->lastError());
        });
    }
    ~QtSqlStatement() override {
        // The query belongs to the connection's thread and has to be released there.
        thread_.run([&] { query_.reset(); });
    }

    // The count comes with the execution here: countRows changes nothing.
    bool execute(const std::vector<Value> &values, bool /*countRows*/) override {
        bool hasRows = false;
        thread_.run([&] {
            // Values are bound by position, in the order of the "?" marks.
            for (std::size_t i = 0; i < values.size(); ++i) query_->bindValue(int(i), toVariant(values[i]));
            if (!query_->exec()) throw errorOf(query_->lastError());
            affected_ = query_->isSelect() ? 0 : query_->numRowsAffected();
            hasRows = query_->isSelect();
            // Cleared before the early return, so a statement without rows does not show the
            // columns of an earlier execution.
            columns_.clear();
            if (!hasRows) return;
            const QSqlRecord record = query_->record();
            for (int i = 0; i < record.count(); ++i) {
                const QSqlField field = record.field(i);
                Column c;
                c.name = field.name();
                c.type = columnTypeOf(field);
                // Drivers report an unknown length or precision as a negative number; it becomes
                // 0.
                c.size = std::max(0, field.length());
                c.scale = std::max(0, field.precision());
                c.nullable = field.requiredStatus() != QSqlField::Required;
                c.baseTable = field.tableName();
                c.baseColumn = field.tableName().isEmpty() ? QString() : field.name();
                columns_.push_back(c);
            }
        });
        return hasRows;
    }

    const std::vector<Column> &columns() const override { return columns_; }

    bool fetch(std::vector<Value> &row) override {
        bool found = false;
        thread_.run([&] {
            found = query_->next();
            if (!found) {
                // next() returns false both at the end and on an error, and only lastError tells
                // them apart. At the end the cursor is released and row keeps its former content.
                if (query_->lastError().isValid()) throw errorOf(query_->lastError());
                query_->finish();
                return;
            }
            row.resize(columns_.size());
            for (std::size_t i = 0; i < columns_.size(); ++i)
                row[i] = fromVariant(query_->value(int(i)), columns_[i].type);
        });
        return found;
    }

    void closeCursor() override {
        thread_.run([&] { query_->finish(); });
    }

    qint64 rowsAffected() const override { return affected_; }

private:
    ConnectionThread &thread_;
    std::unique_ptr<QSqlQuery> query_;
    std::vector<Column> columns_;
    qint64 affected_ = 0;
};

// One database session together with the thread it lives on. The constructor opens it, or throws
// after undoing the registration, and each later operation passes through thread_.run.
class QtSqlConnection : public DriverConnection {
public:
    // driver: the Qt SQL driver; purpose: what it serves, for the message when it is missing.
    QtSqlConnection(const QString &driver, const QString &purpose, std::optional<DatabaseKind> kind,
                    const ConnectionParams &params) {
        // Qt registers connections by name for the whole process, and reusing a name would replace
        // a live one. The counter is atomic because connections may be opened from several
        // threads.
        static QAtomicInteger<quint64> counter;
        name_ = QString("qxs-db-%1").arg(counter.fetchAndAddRelaxed(1));
        oracle_ = kind == DatabaseKind::Oracle;
        sqlServer_ = kind == DatabaseKind::SqlServer;
        thread_.run([&] {
            if (!QSqlDatabase::isDriverAvailable(driver))
                throw DbError(QString("O driver de banco de dados %1 do Qt (%2) não está instalado")
                                  .arg(driver, purpose));
            database_ = QSqlDatabase::addDatabase(driver, name_);
            if (kind == DatabaseKind::SqlServer) {
                // All four values go in with one call, so a "%2" inside one of them is not
                // replaced.
                database_.setDatabaseName(
                    QString("DRIVER={FreeTDS};SERVER=%1;DATABASE=%2;UID=%3;PWD=%4;ClientCharset=UTF-8")
                        .arg(odbcValue(params.host), odbcValue(params.database), odbcValue(params.user),
                             odbcValue(params.password)));
            } else {
                database_.setHostName(params.host);
                database_.setDatabaseName(params.database);
                database_.setUserName(params.user);
                database_.setPassword(params.password);
            }
            if (!database_.open()) {
                // The error is copied first, since forget() drops the handle it comes from.
                const QSqlError error = database_.lastError();
                forget();
                throw errorOf(error, QString("Não foi possível conectar pelo driver %1").arg(driver));
            }
            // The system's date literals are day first ("CAST('D-M-Y' AS DATETIME)").
            if (kind == DatabaseKind::SqlServer) {
                QSqlQuery dateFormat(database_);
                if (!dateFormat.exec("SET DATEFORMAT dmy")) {
                    const QSqlError error = dateFormat.lastError();
                    // The query still refers to the connection and must let go before the
                    // connection is removed.
                    dateFormat = QSqlQuery();
                    forget();
                    throw errorOf(error);
                }
            }
        });
    }

    ~QtSqlConnection() override {
        // Runs while the thread is still alive; the members are destroyed after this body.
        thread_.run([&] { forget(); });
    }

    std::unique_ptr<DriverStatement> prepare(const QString &sql) override {
        return std::make_unique<QtSqlStatement>(thread_, database_, sql);
    }

    void begin(int lockTimeoutSeconds) override {
        thread_.run([&] {
            if (!database_.transaction()) throw errorOf(database_.lastError());
            // Set before the lock timeout is sent: if that statement fails, the transaction is
            // open and the caller can see that it needs a rollback.
            inTransaction_ = true;
            // SQL Server's lock wait belongs to the session: every transaction sets its own (-1: no limit).
            if (sqlServer_) {
                QSqlQuery limite(database_);
                // The server counts in milliseconds: 5 becomes 5000, while 0 or less becomes -1.
                // Widening to 64 bits first keeps the product from overflowing.
                if (!limite.exec(QString("SET LOCK_TIMEOUT %1")
                                     .arg(lockTimeoutSeconds > 0 ? qint64(lockTimeoutSeconds) * 1000 : -1)))
                    throw errorOf(limite.lastError());
            }
        });
    }
    void commit() override {
        thread_.run([&] {
            if (!database_.commit()) throw errorOf(database_.lastError());
            // Reached only after success, so a failed commit still counts as an open transaction.
            inTransaction_ = false;
        });
    }
    void rollback() override {
        thread_.run([&] {
            // Cleared first, so even a failed rollback leaves the connection marked as outside a
            // transaction.
            inTransaction_ = false;
            if (!database_.rollback()) throw errorOf(database_.lastError());
        });
    }
    bool inTransaction() const override { return inTransaction_; }
    void ping() override {
        thread_.run([&] {
            QSqlQuery probe(database_);
            if (!probe.exec(oracle_ ? "select 1 from dual" : "select 1")) throw errorOf(probe.lastError());
        });
    }

private:
    // Must run on the connection's thread. The order matters: Qt expects no handle to be left when
    // a connection is removed by name, so the member is emptied first. It also serves a connection
    // that never opened.
    void forget() {
        if (database_.isOpen()) database_.close();
        database_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }

    // Declared first and therefore destroyed last, after the database handle.
    ConnectionThread thread_;
    QString name_;
    QSqlDatabase database_;
    bool inTransaction_ = false;
    bool oracle_ = false;
    bool sqlServer_ = false;
};

}  // namespace

std::unique_ptr<DriverConnection> openQtSql(DatabaseKind kind, const ConnectionParams &params) {
    const bool oracle = kind == DatabaseKind::Oracle;
    return std::make_unique<QtSqlConnection>(oracle ? "QOCI" : "QODBC",
                                             oracle ? "Oracle" : "SQL Server via ODBC", kind, params);
}

std::unique_ptr<DriverConnection> openQtSqlDriver(const QString &driver, const ConnectionParams &params) {
    // Without a kind, the plain connection fields are used, neither the date format nor the lock
    // timeout is set, and the driver's name doubles as its purpose in the message.
    return std::make_unique<QtSqlConnection>(driver, driver, std::nullopt, params);
}

}  // namespace qxs::db::detail
