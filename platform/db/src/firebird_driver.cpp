// The Firebird driver, written on the client library's object interface. Text travels as UTF-8 (the
// connection character set), transactions are read committed (record versions, waiting on locks), and
// sizes of text columns are counted in characters.
#include "driver.h"
#include "firebird_client.h"
#include "placeholders.h"

#include <QDate>
#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace qxs::db::detail {

namespace {

using Firebird::FbException;
using Firebird::IMessageMetadata;

// Both ids serve in two directions: they are compared with the character sets the message metadata
// reports, and set on the parameters that inputMessage describes itself.
constexpr unsigned charsetOctets = 1;
constexpr unsigned charsetUtf8 = 4;
constexpr qint64 julianDayOfFirebirdDayZero = 2400001;  // 1858-11-17
// Bytes per segment when a BLOB is written, and the size of the buffer it is read into. A
// segment's length is a 16-bit count in the engine, so a larger chunk must stay below 65536.
constexpr unsigned blobChunk = 32768;
// The longest value of a VARCHAR parameter, in bytes (its length is a 16-bit count).
constexpr qsizetype maxVaryingBytes = 32765;

// Turns the byte lengths of the metadata into widths in characters: a UTF-8 column of 10
// characters is reported with 40 bytes, and 40 / 4 gives 10. Sets not listed count one byte per
// character, which suits OCTETS as well.
int bytesPerCharacter(unsigned charset) {
    switch (charset) {
        case charsetUtf8:
            return 4;
        case 3:
            return 3;  // UNICODE_FSS
        default:
            return 1;
    }
}

// Drops the blanks that pad a name at its end; spaces at the start or inside a quoted identifier
// stay.
QString trimmedName(const char *name) {
    QString s = QString::fromUtf8(name);
    while (s.endsWith(' ')) s.chop(1);
    return s;
}

// Copies the bytes instead of casting the pointer, so neither alignment nor aliasing matters. T
// alone decides how many bytes are read and must match the type in the metadata, such as qint16
// for SQL_SHORT.
template <typename T>
T readAt(const unsigned char *buffer, unsigned offset) {
    T value;
    std::memcpy(&value, buffer + offset, sizeof value);
    return value;
}

// The counterpart of readAt. T is deduced from the argument unless the caller names it, so a
// caller with an int for a two-byte field has to write writeAt<short>, or four bytes would land on
// the field and its neighbour.
template <typename T>
void writeAt(unsigned char *buffer, unsigned offset, T value) {
    std::memcpy(buffer + offset, &value, sizeof value);
}

// Days since the engine's day zero, negative before it: 2000-01-01 is Julian day 2451545 and
// becomes 51544.
ISC_DATE toFirebirdDate(const QDate &date) {
    return ISC_DATE(date.toJulianDay() - julianDayOfFirebirdDayZero);
}
QDate fromFirebirdDate(ISC_DATE date) {
    return QDate::fromJulianDay(qint64(date) + julianDayOfFirebirdDayZero);
}

// The engine's scale is a power of ten applied to the units. 12345 with scale -2 becomes
// Decimal{12345, 2}, that is 123.45; 7 with scale 2 becomes the integer 700. Scale 0 gives a plain
// integer, even for a column that describeColumns calls Decimal.
Value integerValue(qint64 units, int scale) {
    if (scale < 0) return Decimal{units, -scale};
    for (int i = 0; i < scale; ++i) units *= 10;
    return units;
}

// Releases an interface at the end of a scope.
template <typename I>
struct Released {
    I *p;
    ~Released() {
        if (p) p->release();
    }
};

class FirebirdStatement;

// Owns the attachment and up to two transactions: the explicit one between begin and commit or
// rollback, and a read-only one shared by queries outside it. Statements report their open cursors
// here, so that ending a transaction can take them into account. A statement keeps a reference to
// its connection and uses it while being destroyed, so the connection must outlive its statements.
class FirebirdConnection : public DriverConnection {
public:
    explicit FirebirdConnection(Firebird::IAttachment *attachment) : attachment_(attachment) {}

    // Transactions end before the detach, because the engine refuses to detach while one is
    // active. A call that succeeds gives up the interface itself; after a failure the reference is
    // still held and is released here. Each step has its own try, so one failure does not skip the
    // next.
    ~FirebirdConnection() override {
        FirebirdStatus status;
        try {
            if (transaction_) transaction_->rollback(&status);
        } catch (const FbException &) {
            transaction_->release();
        }
        try {
            if (readOnly_) readOnly_->commit(&status);
        } catch (const FbException &) {
            readOnly_->release();
        }
        try {
            attachment_->detach(&status);
        } catch (const FbException &) {
            attachment_->release();
        }
    }

    std::unique_ptr<DriverStatement> prepare(const QString &sql) override;
    Firebird::IStatement *prepareStatement(FirebirdStatus &status, const QString &sql);

    // Expects that no explicit transaction is open, since transaction_ takes the new one directly.
    // From here on readTransaction and execute use it instead of the shared read-only one.
    void begin(int lockTimeoutSeconds) override {
        try {
            FirebirdStatus status;
            transaction_ = startTransaction(status, true, lockTimeoutSeconds);
        } catch (const FbException &error) {
            throwDbError(error);
        }
    }
    void commit() override { endTransaction(true); }
    void rollback() override { endTransaction(false); }
    bool inTransaction() const override { return transaction_ != nullptr; }
    void ping() override {
        try {
            FirebirdStatus status;
            attachment_->ping(&status);
        } catch (const FbException &error) {
            throwDbError(error);
        }
    }

    // Ends the shared read-only transaction unless a cursor still reads in it. readOnly_ is
    // cleared before the commit, so even a failure leaves no pointer to a finished transaction,
    // and the next readTransaction starts a fresh one.
    void endIdleReads() override {
        if (!readOnly_ || !readCursors_.empty()) return;
        Firebird::ITransaction *ending = readOnly_;
        readOnly_ = nullptr;
        try {
            FirebirdStatus status;
            ending->commit(&status);
        } catch (const FbException &error) {
            ending->release();
            throwDbError(error);
        }
    }

    Firebird::IAttachment *attachment() const { return attachment_; }
    Firebird::ITransaction *transaction() const { return transaction_; }

    // A read-committed transaction that waits on locks (at most lockTimeoutSeconds, up to 255, when above
    // 0); a read-only one (for a query outside a transaction) writes nothing at its commit.
    Firebird::ITransaction *startTransaction(FirebirdStatus &status, bool write = true,
                                             int lockTimeoutSeconds = 0) {
        std::vector<unsigned char> tpb = {isc_tpb_version3,
                                          static_cast<unsigned char>(write ? isc_tpb_write : isc_tpb_read),
                                          isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait};
        // The clause is a tag, the length of its value and the value in one byte, hence the cap:
        // 10 is sent as 10, 300 as 255. With 0 or less the clause is left out and the wait has no
        // limit.
        if (lockTimeoutSeconds > 0)
            tpb.insert(tpb.end(), {isc_tpb_lock_timeout, 1,
                                   static_cast<unsigned char>(std::min(lockTimeoutSeconds, 255))});
        return attachment_->startTransaction(&status, static_cast<unsigned>(tpb.size()), tpb.data());
    }

    // Outside the explicit transaction, statements are prepared and queries run in a read-only
    // read-committed transaction kept for the connection: it sees every commit, costs no transaction start
    // per query and does not hold back the engine's garbage collection.
    Firebird::ITransaction *readTransaction(FirebirdStatus &status) {
        // The explicit transaction comes first, so that queries inside it see its own uncommitted
        // changes.
        if (transaction_) return transaction_;
        if (!readOnly_) readOnly_ = startTransaction(status, false);
        return readOnly_;
    }

    // Cursors open in the explicit transaction close before it ends; the read-only one is not ended while
    // cursors read in it.
    void cursorOpened(FirebirdStatement *statement, Firebird::ITransaction *in) {
        // A cursor in a statement's own transaction matches neither branch and is not recorded:
        // that statement ends the transaction itself when the cursor closes.
        if (in == transaction_)
            cursors_.insert(statement);
        else if (in == readOnly_)
            readCursors_.insert(statement);
    }
    // The caller does not say which set holds the statement; erasing from the set that lacks it
    // does nothing.
    void cursorClosed(FirebirdStatement *statement) {
        cursors_.erase(statement);
        readCursors_.erase(statement);
    }

private:
    void endTransaction(bool commit);

    Firebird::IAttachment *attachment_;
    // Null when no explicit transaction is open, which is what inTransaction reports.
    Firebird::ITransaction *transaction_ = nullptr;
    Firebird::ITransaction *readOnly_ = nullptr;
    // Plain pointers, not owned. A statement takes itself out when its cursor closes, at the
    // latest in its destructor, so no entry outlives its statement.
    std::set<FirebirdStatement *> cursors_;
    std::set<FirebirdStatement *> readCursors_;  // open in readOnly_
};

// One SQL text with the statement prepared for it. execute first makes sure the prepared text
// suits the values, then picks a transaction, and run sends the input message; rows come back
// through fetch, from a cursor or from the single row kept in pending_. The prepared interface may
// be swapped between runs for one with widened marks, while sql_ and the declared widths stay
// those of the caller's text.
class FirebirdStatement : public DriverStatement {
public:
    // The widths are recorded once, from the caller's own text. A later swap replaces input_,
    // whose widths then reflect the casts, so widenedSql has to compare with these saved ones.
    FirebirdStatement(FirebirdConnection &connection, const QString &sql, Firebird::IStatement *statement,
                      FirebirdStatus &status)
        : connection_(connection), sql_(sql) {
        adopt(status, statement, sql);
        const unsigned count = input_->getCount(&status);
        for (unsigned i = 0; i < count; ++i) {
            // The lowest bit of a type code marks it as nullable, as in 448 and 449 for
            // SQL_VARYING; it is masked off before each comparison.
            const unsigned type = input_->getType(&status, i) & ~1u;
            const unsigned charset = input_->getCharSet(&status, i);
            declaredWidth_.push_back(type == SQL_TEXT || type == SQL_VARYING
                                         ? qsizetype(input_->getLength(&status, i)) /
                                               bytesPerCharacter(charset)
                                         : -1);
            declaredInOctets_.push_back(charset == charsetOctets);
        }
    }

    // The cursor goes first, since it belongs to the statement released after it.
    ~FirebirdStatement() override {
        abandonCursor();
        releasePrepared();
    }

    // Returns true when there may be rows to fetch. Inside an explicit transaction the statement
    // runs there; outside, a plain query shares the read-only transaction, and anything else gets
    // a writable one of its own, committed once the statement or its cursor is done.
    bool execute(const std::vector<Value> &values, bool countRows) override {
        FirebirdStatus status;
        try {
            // Widening replaces each mark by a cast with one mark in it, so the count is the same
            // whichever text is prepared at the moment.
            if (values.size() != input_->getCount(&status))
                throw DbError(QString("O comando espera %1 parâmetro(s) e recebeu %2")
                                  .arg(input_->getCount(&status))
                                  .arg(values.size()));
            // Has to come before the transaction is chosen: a swap abandons the old cursor, which
            // can clear transaction_, and it renews type_, on which isQuery depends.
            usePreparedFor(status, values);
            transaction_ = connection_.transaction();
            ownTransaction_ = transaction_ == nullptr && !isQuery();
            if (ownTransaction_)
                transaction_ = connection_.startTransaction(status);
            else if (!transaction_)
                transaction_ = connection_.readTransaction(status);
            return run(status, values, countRows);
        } catch (const FbException &error) {
            // Undoes just a transaction started for this statement. The explicit one stays open
            // for the caller to decide on, and the shared read-only one stays in use.
            rollbackOwnTransaction();
            throwDbError(error);
        } catch (...) {
            rollbackOwnTransaction();
            throw;
        }
    }

    const std::vector<Column> &columns() const override { return columns_; }

    // A row from a statement without a cursor is handed over once, moved out of pending_; the next
    // call finds no cursor and returns false. At the end of a cursor, closeCursor runs at once,
    // which also commits the statement's own transaction.
    bool fetch(std::vector<Value> &row) override {
        if (pendingRow_) {
            pendingRow_ = false;
            row = std::move(pending_);
            return true;
        }
        if (!cursor_) return false;
        try {
            FirebirdStatus status;
            if (cursor_->fetchNext(&status, outputBuffer_.data()) == Firebird::IStatus::RESULT_OK) {
                readRow(status, row);
                return true;
            }
            closeCursor();
            return false;
        } catch (const FbException &error) {
            abandonCursor();
            throwDbError(error);
        }
    }

    void closeCursor() override {
        pendingRow_ = false;
        if (!cursor_) return;
        // cursor_ is cleared after close has succeeded, so that on a failure abandonCursor still
        // has it to release. If the commit is what fails, cursor_ is null already and
        // abandonCursor deals with the transaction alone.
        try {
            FirebirdStatus status;
            cursor_->close(&status);
            cursor_ = nullptr;
            connection_.cursorClosed(this);
            if (ownTransaction_) {
                transaction_->commit(&status);
                transaction_ = nullptr;
            }
        } catch (const FbException &error) {
            abandonCursor();
            throwDbError(error);
        }
    }

    qint64 rowsAffected() const override { return affected_; }

    // Closes the cursor whatever the engine answers (destruction, the end of its transaction).
    void abandonCursor() {
        // An undelivered row is dropped too, so a later fetch cannot return data from a run that
        // was given up.
        pendingRow_ = false;
        if (cursor_) {
            try {
                FirebirdStatus status;
                cursor_->close(&status);
            } catch (const FbException &) {
                cursor_->release();
            }
            cursor_ = nullptr;
            connection_.cursorClosed(this);
        }
        // The statement's own transaction is committed here, not rolled back, so what it did is
        // kept even if its rows were not read to the end. A failing commit falls back to a
        // rollback.
        if (ownTransaction_ && transaction_) {
            try {
                FirebirdStatus status;
                transaction_->commit(&status);
            } catch (const FbException &) {
                rollbackOwnTransaction();
            }
            transaction_ = nullptr;
        }
    }

private:
    // Takes over the caller's reference to the statement and rebuilds everything derived from it:
    // type, metadata, row buffer and columns. It overwrites the old pointers, so releasePrepared
    // must run first when there was an earlier statement.
    void adopt(FirebirdStatus &status, Firebird::IStatement *statement, const QString &sql) {
        statement_ = statement;
        preparedSql_ = sql;
        type_ = statement_->getType(&status);
        input_ = statement_->getInputMetadata(&status);
        output_ = statement_->getOutputMetadata(&status);
        outputBuffer_.assign(output_->getMessageLength(&status), 0);
        columns_.clear();
        describeColumns(status);
    }

    // The pointers are nulled so that the destructor releases nothing twice if adopt fails after
    // this call.
    void releasePrepared() {
        if (input_) input_->release();
        if (output_) output_->release();
        if (statement_) statement_->release();
        input_ = output_ = nullptr;
        statement_ = nullptr;
    }

    // The engine describes a text parameter with the width of what it meets (a column of 6 characters
    // gives a parameter of 6) and refuses a longer value before the statement runs ("string right
    // truncation"), even where the value is only compared. The marks of such values are cast to the
    // values' own lengths for that run, so that a comparison finds nothing, as on the other kinds, and only
    // storing the value into the shorter column fails.
    void usePreparedFor(FirebirdStatus &status, const std::vector<Value> &values) {
        // An empty result means the caller's text will do, so a statement widened for one long
        // value goes back to sql_ on the next run with short ones. When the text is the one
        // already prepared, nothing is sent to the server.
        const QString wanted = widenedSql(values);
        const QString &sql = wanted.isEmpty() ? sql_ : wanted;
        if (sql == preparedSql_) return;
        abandonCursor();
        // Prepared before the old one is released: if the engine refuses the new text, the
        // statement still holds a complete prepared state.
        Firebird::IStatement *statement = connection_.prepareStatement(status, sql);
        releasePrepared();
        adopt(status, statement, sql);
    }

    // The text with the marks of too long texts and bytes cast to their lengths; empty when none is.
    QString widenedSql(const std::vector<Value> &values) const {
        // Pairs of parameter index and replacement, in rising order of index. For a parameter
        // declared with 6 characters, the value "abcdefgh" turns its mark into cast(? as
        // varchar(8) character set UTF8).
        std::vector<std::pair<std::size_t, QString>> casts;
        for (std::size_t i = 0; i < values.size() && i < declaredWidth_.size(); ++i) {
            const Value &v = values[i];
            const bool isText = v.type() == Value::Type::Text;
            if (declaredWidth_[i] < 0 || (!isText && v.type() != Value::Type::Bytes)) continue;
            const QByteArray bytes = v.toBytes();
            if (bytes.size() > maxVaryingBytes) continue;  // travels as a BLOB, converted by the engine
            // The value is measured in the unit of the declared width. "ação" has 4 characters and
            // 6 bytes: it fits a UTF-8 parameter of 4 characters, but is too long for an OCTETS
            // one of 4 bytes.
            const qsizetype length = isText && !declaredInOctets_[i] ? utf8Characters(bytes) : bytes.size();
            if (length <= declaredWidth_[i]) continue;
            QString cast;
            // A UTF-8 VARCHAR reserves four bytes per character, so its declared width cannot pass
            // 32765 / 4 = 8191 characters. A text of 9000 plain letters would fit by its bytes but
            // not by that width, and is cast to a text BLOB instead.
            if (!isText)
                cast = QString("cast(? as varchar(%1) character set OCTETS)").arg(length);
            else if (utf8Characters(bytes) <= maxVaryingBytes / 4)
                cast = QString("cast(? as varchar(%1) character set UTF8)").arg(utf8Characters(bytes));
            else
                cast = "cast(? as blob sub_type text character set UTF8)";
            casts.emplace_back(i, cast);
        }
        if (casts.empty()) return {};
        const std::vector<qsizetype> offsets = parsePlaceholders(sql_).offsets;
        QString sql = sql_;
        // Runs from the last mark to the first: each replacement lengthens the text after its
        // position, so the offsets still to be used remain valid.
        for (auto c = casts.rbegin(); c != casts.rend(); ++c)
            if (c->first < offsets.size()) sql.replace(offsets[c->first], 1, c->second);
        return sql;
    }

    // Counts the bytes that start a character, skipping continuation bytes of the form 10xxxxxx;
    // the two bytes of "é" count once.
    static qsizetype utf8Characters(const QByteArray &bytes) {
        qsizetype count = 0;
        for (const char b : bytes)
            if ((static_cast<unsigned char>(b) & 0xC0) != 0x80) ++count;
        return count;
    }

    // Expects transaction_ to be set, because building the input may already create BLOBs in it.
    // The result tells whether fetch has something to read.
    bool run(FirebirdStatus &status, const std::vector<Value> &values, bool countRows) {
        std::vector<unsigned char> inputBuffer;
        Released<IMessageMetadata> input{inputMessage(status, values, inputBuffer)};
        affected_ = 0;
        // SELECT ... FOR UPDATE needs a cursor as well, although isQuery leaves it out to get it a
        // writable transaction. True is returned even if nothing matches; the first fetch finds
        // that out.
        if (isQuery() || type_ == isc_info_sql_stmt_select_for_upd) {
            cursor_ = statement_->openCursor(&status, transaction_, input.p, inputBuffer.data(), output_, 0);
            connection_.cursorOpened(this, transaction_);
            return true;
        }
        // A statement that is no query but has output columns, such as INSERT ... RETURNING,
        // delivers its row straight into outputBuffer_ during execute.
        const bool returnsRow = !columns_.empty();
        statement_->execute(&status, transaction_, input.p, inputBuffer.data(),
                            returnsRow ? output_ : nullptr, returnsRow ? outputBuffer_.data() : nullptr);
        // The count is a question of its own to the server (a round trip through a server): asked only
        // when wanted.
        affected_ = countRows ? qint64(statement_->getAffectedRecords(&status)) : -1;
        // Must stay ahead of the commit below: a BLOB in the row is read through transaction_,
        // which the commit ends.
        if (returnsRow) readRow(status, pending_);
        pendingRow_ = returnsRow;
        if (ownTransaction_) {
            transaction_->commit(&status);
            transaction_ = nullptr;
        }
        return returnsRow;
    }

    // True for a plain SELECT alone; FOR UPDATE has a type of its own and is treated as a write
    // when the transaction is chosen.
    bool isQuery() const { return type_ == isc_info_sql_stmt_select; }

    void rollbackOwnTransaction() {
        if (!ownTransaction_ || !transaction_) return;
        try {
            FirebirdStatus status;
            transaction_->rollback(&status);
        } catch (const FbException &) {
            transaction_->release();
        }
        transaction_ = nullptr;
    }

    void describeColumns(FirebirdStatus &status) {
        const unsigned count = output_->getCount(&status);
        for (unsigned i = 0; i < count; ++i) {
            Column c;
            // The alias is the name the result shows; relation and field tell which table column
            // the value comes from and are empty for an expression.
            c.name = trimmedName(output_->getAlias(&status, i));
            c.baseTable = trimmedName(output_->getRelation(&status, i));
            c.baseColumn = trimmedName(output_->getField(&status, i));
            c.nullable = output_->isNullable(&status, i);
            const unsigned type = output_->getType(&status, i) & ~1u;
            const int scale = output_->getScale(&status, i);
            const unsigned length = output_->getLength(&status, i);
            // A scaled integer type is how the engine delivers NUMERIC and DECIMAL. size follows
            // the storage type, not the declared precision: NUMERIC(5,2) arrives as SQL_LONG with
            // scale -2 and becomes Decimal with size 9 and scale 2.
            const auto number = [&](ColumnType plain, int digits) {
                c.type = scale < 0 ? ColumnType::Decimal : plain;
                c.size = digits;
                c.scale = scale < 0 ? -scale : 0;
            };
            switch (type) {
                case SQL_SHORT:
                    number(ColumnType::SmallInt, 4);
                    break;
                case SQL_LONG:
                    number(ColumnType::Integer, 9);
                    break;
                case SQL_INT64:
                    number(ColumnType::BigInt, 18);
                    // NUMERIC and DECIMAL of 10 to 18 digits are exact numbers even without decimals; only
                    // BIGINT is a large integer.
                    if (output_->getSubType(&status, i) != 0) c.type = ColumnType::Decimal;
                    break;
                case SQL_FLOAT:
                case SQL_DOUBLE:
                case SQL_D_FLOAT:
                    c.type = ColumnType::Float;
                    c.size = 15;
                    break;
                case SQL_TEXT:
                case SQL_VARYING:
                    c.type = type == SQL_TEXT ? ColumnType::FixedText : ColumnType::Text;
                    // readRow relies on this width in characters to cut the padding of CHAR
                    // values.
                    c.size = int(length) / bytesPerCharacter(output_->getCharSet(&status, i));
                    break;
                case SQL_BLOB:
                    c.type = output_->getSubType(&status, i) == isc_blob_text ? ColumnType::Memo
                                                                              : ColumnType::Blob;
                    break;
                case SQL_TYPE_DATE:
                    c.type = ColumnType::Date;
                    break;
                case SQL_TYPE_TIME:
                    c.type = ColumnType::Time;
                    break;
                case SQL_TIMESTAMP:
                    c.type = ColumnType::Timestamp;
                    break;
                case SQL_BOOLEAN:
                    c.type = ColumnType::Boolean;
                    break;
                // Describing such a column succeeds; readRow throws when it meets a value in it
                // that is not null.
                default:
                    c.type = ColumnType::Unknown;
                    break;
            }
            columns_.push_back(c);
        }
    }

    // The input message, with each parameter's type taken from its value so that the engine converts
    // (a text bound to a number column is read by the engine). A BLOB parameter whose value fits a VARCHAR
    // (a text for a text BLOB, a text or bytes for a binary one) travels inline as a VARCHAR, from which the
    // engine makes the BLOB, instead of costing the round trips of creating, filling and closing a BLOB
    // first; other BLOB parameters stay BLOBs, and so does a text or byte string too long for a VARCHAR.
    IMessageMetadata *inputMessage(FirebirdStatus &status, const std::vector<Value> &values,
                                   std::vector<unsigned char> &buffer) {
        // Works in two passes: the first sets the types on a copy of the declared metadata, the
        // second writes the values at the offsets of the finished message. texts keeps the encoded
        // bytes between the two.
        Released<Firebird::IMetadataBuilder> builder{input_->getBuilder(&status)};
        std::vector<QByteArray> texts(values.size());
        for (unsigned i = 0; i < values.size(); ++i) {
            const Value &v = values[i];
            // A null keeps its declared type; the second pass sets just its null flag.
            if (v.isNull()) continue;
            const unsigned declared = input_->getType(&status, i) & ~1u;
            // Clears the subtype as well, so that nothing of the declared type, such as a NUMERIC
            // mark, clings to the new one. A caller that needs a subtype has to set it afterwards.
            const auto set = [&](unsigned type, unsigned length, int scale = 0) {
                builder.p->setType(&status, i, type);
                builder.p->setSubType(&status, i, 0);
                builder.p->setLength(&status, i, length);
                builder.p->setScale(&status, i, scale);
            };
            const bool isText = v.type() == Value::Type::Text;
            if (isText || v.type() == Value::Type::Bytes) texts[i] = v.toBytes();
            if (declared == SQL_BLOB) {
                const bool textBlob = input_->getSubType(&status, i) == isc_blob_text;
                // These stay BLOBs: values too long for a VARCHAR, values that are neither text
                // nor bytes, and bytes meant for a text BLOB. The second pass takes their content
                // from the value again, so the copy in texts is dropped.
                if (texts[i].size() > maxVaryingBytes || (!isText && v.type() != Value::Type::Bytes) ||
                    (textBlob && !isText)) {
                    texts[i].clear();
                    continue;
                }
                set(SQL_VARYING, unsigned(std::max<qsizetype>(texts[i].size(), 1)));
                // A text for a binary BLOB is labelled OCTETS, so the engine stores its UTF-8
                // bytes without converting them.
                builder.p->setCharSet(&status, i, textBlob ? charsetUtf8 : charsetOctets);
                continue;
            }
            if (texts[i].size() > maxVaryingBytes) {
                // Longer than any VARCHAR: it travels as a BLOB, which the engine converts for the column
                // or refuses when the column is too short.
                set(SQL_BLOB, sizeof(ISC_QUAD));
                builder.p->setSubType(&status, i, isText ? isc_blob_text : 0);
                builder.p->setCharSet(&status, i, isText ? charsetUtf8 : charsetOctets);
                continue;
            }
            switch (v.type()) {
                case Value::Type::Int:
                    set(SQL_INT64, 8);
                    break;
                // Decimal counts its decimals upwards while the engine's scale is negative, so
                // 123.45 travels as 12345 with scale -2.
                case Value::Type::Decimal:
                    set(SQL_INT64, 8, -v.toDecimal().scale);
                    break;
                case Value::Type::Double:
                    set(SQL_DOUBLE, 8);
                    break;
                case Value::Type::Date:
                    set(SQL_TYPE_DATE, 4);
                    break;
                case Value::Type::Time:
                    set(SQL_TYPE_TIME, 4);
                    break;
                case Value::Type::Timestamp:
                    set(SQL_TIMESTAMP, 8);
                    break;
                // An empty value is declared with length 1 but written with a count of 0, so it
                // arrives as an empty string and not as a null.
                case Value::Type::Text:
                case Value::Type::Bytes:
                    set(SQL_VARYING, unsigned(std::max<qsizetype>(texts[i].size(), 1)));
                    builder.p->setCharSet(&status, i, isText ? charsetUtf8 : charsetOctets);
                    break;
                case Value::Type::Null:
                    break;
            }
        }
        // Offsets and total length are settled here. The second pass asks this message and not
        // input_, because the changed types and lengths move the fields.
        IMessageMetadata *message = builder.p->getMetadata(&status);
        // Until it is returned, the message belongs to this function and is released on any
        // failure; afterwards the Released in run holds it.
        try {
            buffer.assign(message->getMessageLength(&status), 0);
            for (unsigned i = 0; i < values.size(); ++i) {
                const Value &v = values[i];
                unsigned char *data = buffer.data();
                // The flag is a two-byte field, -1 for null and 0 for a value, which is why the
                // type is spelled out.
                writeAt<short>(data, message->getNullOffset(&status, i), v.isNull() ? -1 : 0);
                if (v.isNull()) continue;
                const unsigned offset = message->getOffset(&status, i);
                if ((message->getType(&status, i) & ~1u) == SQL_BLOB) {
                    // The message carries just the eight-byte id; the content goes to the server
                    // here, before the statement is executed, in the same transaction.
                    writeAt(data, offset, writeBlob(status, v.toBytes()));
                    continue;
                }
                switch (v.type()) {
                    case Value::Type::Int:
                        writeAt<qint64>(data, offset, v.toInt());
                        break;
                    case Value::Type::Decimal:
                        writeAt<qint64>(data, offset, v.toDecimal().units);
                        break;
                    case Value::Type::Double:
                        writeAt<double>(data, offset, v.toDouble());
                        break;
                    case Value::Type::Date:
                        writeAt(data, offset, toFirebirdDate(v.toDate()));
                        break;
                    case Value::Type::Time:
                        // ISC_TIME counts ten-thousandths of a second since midnight, and the
                        // ticks are passed on unchanged: noon is 432000000.
                        writeAt(data, offset, ISC_TIME(v.toTime().ticks));
                        break;
                    case Value::Type::Timestamp: {
                        const Timestamp t = v.toTimestamp();
                        writeAt(data, offset, ISC_TIMESTAMP{toFirebirdDate(t.date), ISC_TIME(t.time.ticks)});
                        break;
                    }
                    case Value::Type::Text:
                    case Value::Type::Bytes:
                        // A VARCHAR field is a two-byte count followed by the bytes: "abc" takes 5
                        // bytes, a 3 and then the letters. The count fits, as longer values were
                        // turned into BLOBs in the first pass.
                        writeAt<unsigned short>(data, offset, static_cast<unsigned short>(texts[i].size()));
                        std::memcpy(data + offset + sizeof(unsigned short), texts[i].constData(),
                                    std::size_t(texts[i].size()));
                        break;
                    case Value::Type::Null:
                        break;
                }
            }
        } catch (...) {
            message->release();
            throw;
        }
        return message;
    }

    // Creates a BLOB in transaction_ and returns its id. 70000 bytes go out as segments of 32768,
    // 32768 and 4464; empty input writes no segment and gives an empty BLOB.
    ISC_QUAD writeBlob(FirebirdStatus &status, const QByteArray &bytes) {
        ISC_QUAD id{};
        Firebird::IBlob *blob = connection_.attachment()->createBlob(&status, transaction_, &id, 0, nullptr);
        try {
            for (qsizetype at = 0; at < bytes.size(); at += blobChunk) {
                const qsizetype length = std::min<qsizetype>(blobChunk, bytes.size() - at);
                blob->putSegment(&status, unsigned(length), bytes.constData() + at);
            }
            // A successful close gives up the interface, so the release below belongs to the
            // failure path alone.
            blob->close(&status);
        } catch (...) {
            blob->release();
            throw;
        }
        return id;
    }

    QByteArray readBlob(FirebirdStatus &status, ISC_QUAD id) {
        Firebird::IBlob *blob = connection_.attachment()->openBlob(&status, transaction_, &id, 0, nullptr);
        QByteArray bytes;
        try {
            char chunk[blobChunk];
            for (;;) {
                unsigned length = 0;
                const int result = blob->getSegment(&status, sizeof chunk, chunk, &length);
                // RESULT_SEGMENT means that the segment is longer than the buffer and its rest
                // comes with the next call; its bytes count like those of RESULT_OK. Any other
                // result is the end of the BLOB.
                if (result != Firebird::IStatus::RESULT_OK && result != Firebird::IStatus::RESULT_SEGMENT)
                    break;
                bytes.append(chunk, length);
            }
            blob->close(&status);
        } catch (...) {
            blob->release();
            throw;
        }
        return bytes;
    }

    // Decodes outputBuffer_ into values that own their data, since the next fetch overwrites the
    // buffer. BLOB columns cost further calls to the server and need transaction_ still open.
    void readRow(FirebirdStatus &status, std::vector<Value> &row) {
        const unsigned char *data = outputBuffer_.data();
        // Every entry starts as a null, so a column whose null flag is set is simply skipped.
        row.assign(columns_.size(), Value());
        for (unsigned i = 0; i < columns_.size(); ++i) {
            if (readAt<short>(data, output_->getNullOffset(&status, i)) != 0) continue;
            const unsigned offset = output_->getOffset(&status, i);
            const int scale = output_->getScale(&status, i);
            const unsigned charset = output_->getCharSet(&status, i);
            switch (output_->getType(&status, i) & ~1u) {
                case SQL_SHORT:
                    row[i] = integerValue(readAt<qint16>(data, offset), scale);
                    break;
                case SQL_LONG:
                    row[i] = integerValue(readAt<qint32>(data, offset), scale);
                    break;
                case SQL_INT64:
                    row[i] = integerValue(readAt<qint64>(data, offset), scale);
                    break;
                case SQL_FLOAT:
                    row[i] = double(readAt<float>(data, offset));
                    break;
                case SQL_DOUBLE:
                case SQL_D_FLOAT:
                    row[i] = readAt<double>(data, offset);
                    break;
                case SQL_BOOLEAN:
                    // Booleans reach the caller as the integers 1 and 0.
                    row[i] = qint64(readAt<unsigned char>(data, offset) != 0);
                    break;
                case SQL_TYPE_DATE:
                    row[i] = fromFirebirdDate(readAt<ISC_DATE>(data, offset));
                    break;
                case SQL_TYPE_TIME:
                    row[i] = TimeOfDay{qint64(readAt<ISC_TIME>(data, offset))};
                    break;
                case SQL_TIMESTAMP: {
                    const auto t = readAt<ISC_TIMESTAMP>(data, offset);
                    row[i] = Timestamp{fromFirebirdDate(t.timestamp_date), {qint64(t.timestamp_time)}};
                    break;
                }
                case SQL_VARYING:
                case SQL_TEXT: {
                    const bool varying = (output_->getType(&status, i) & ~1u) == SQL_VARYING;
                    // A VARCHAR carries its own length in front of the text; a CHAR fills its
                    // declared length, padding included.
                    const unsigned length =
                        varying ? readAt<unsigned short>(data, offset) : output_->getLength(&status, i);
                    const char *text = reinterpret_cast<const char *>(data + offset + (varying ? 2 : 0));
                    // Bytes are handed over as they are, without decoding and without cutting the
                    // padding of a fixed-width column.
                    if (charset == charsetOctets) {
                        row[i] = QByteArray(text, int(length));
                        break;
                    }
                    // A CHAR(5) in UTF-8 takes 20 bytes, so "abc" arrives with 17 spaces behind it
                    // and is cut back to 5 characters, "abc" and two spaces.
                    QString s = QString::fromUtf8(text, int(length));
                    // CHAR is padded to its width in bytes; keep it to its width in characters.
                    if (!varying)
                        while (s.size() > columns_[i].size && s.endsWith(' ')) s.chop(1);
                    row[i] = s;
                    break;
                }
                case SQL_BLOB: {
                    const QByteArray bytes = readBlob(status, readAt<ISC_QUAD>(data, offset));
                    if (columns_[i].type == ColumnType::Memo)
                        row[i] = QString::fromUtf8(bytes);
                    else
                        row[i] = bytes;
                    break;
                }
                default:
                    throw DbError(QString("Tipo de coluna não suportado: %1").arg(columns_[i].name));
            }
        }
    }

    FirebirdConnection &connection_;
    const QString sql_;                     // as the caller's statement reads
    QString preparedSql_;                   // as statement_ was prepared: sql_, or sql_ with widened marks
    std::vector<qsizetype> declaredWidth_;  // per parameter of sql_: its width when a text, else -1
    std::vector<bool> declaredInOctets_;    // per parameter of sql_: its width counts bytes
    Firebird::IStatement *statement_ = nullptr;
    IMessageMetadata *input_ = nullptr;
    IMessageMetadata *output_ = nullptr;
    unsigned type_ = 0;
    std::vector<Column> columns_;
    std::vector<unsigned char> outputBuffer_;
    Firebird::IResultSet *cursor_ = nullptr;
    // Where the current run takes place. It belongs to this statement when ownTransaction_ is set;
    // otherwise it is borrowed from the connection, which ends it.
    Firebird::ITransaction *transaction_ = nullptr;
    bool ownTransaction_ = false;
    // Tells that pending_ holds a row that fetch has not delivered yet.
    bool pendingRow_ = false;
    std::vector<Value> pending_;
    // Stays 0 for a statement that opens a cursor, and is -1 when the caller did not ask for the
    // count.
    qint64 affected_ = 0;
};

// Prepares in the explicit transaction if there is one, else in the shared read-only one, using
// SQL dialect 3. The metadata is fetched along with the statement, which spares adopt further
// round trips. The caller owns the result.
Firebird::IStatement *FirebirdConnection::prepareStatement(FirebirdStatus &status, const QString &sql) {
    const QByteArray text = sql.toUtf8();
    return attachment_->prepare(&status, readTransaction(status), unsigned(text.size()), text.constData(), 3,
                                Firebird::IStatement::PREPARE_PREFETCH_METADATA);
}

std::unique_ptr<DriverStatement> FirebirdConnection::prepare(const QString &sql) {
    try {
        FirebirdStatus status;
        Firebird::IStatement *statement = prepareStatement(status, sql);
        // If the constructor throws, the object's destructor does not run, so the prepared
        // statement is released here.
        try {
            return std::make_unique<FirebirdStatement>(*this, sql, statement, status);
        } catch (...) {
            statement->release();
            throw;
        }
    } catch (const FbException &error) {
        throwDbError(error);
    }
}

void FirebirdConnection::endTransaction(bool commit) {
    // A copy, because abandonCursor removes each statement from cursors_ while the loop runs.
    // Cursors of the shared read-only transaction are not touched.
    const std::set<FirebirdStatement *> open = cursors_;
    for (FirebirdStatement *statement : open) statement->abandonCursor();
    try {
        FirebirdStatus status;
        if (commit)
            transaction_->commit(&status);
        else
            transaction_->rollback(&status);
        transaction_ = nullptr;
    } catch (const FbException &error) {
        // After a failed commit the transaction stays open, so the caller can still roll it back.
        // After a failed rollback nothing more can be done with it: it is released, and
        // inTransaction reports false.
        if (!commit) {
            transaction_->release();
            transaction_ = nullptr;
        }
        throwDbError(error);
    }
}

}  // namespace

std::unique_ptr<DriverConnection> openFirebird(const ConnectionParams &params) {
    // A host is put in front of the database as "host:database"; without one, the path or alias
    // goes to the client library as it is.
    const QString database = params.host.isEmpty() ? params.database : params.host + ":" + params.database;
    try {
        FirebirdStatus status;
        const QByteArray dpb = firebirdConnectBlock(params.user, params.password, false);
        Firebird::IAttachment *attachment = enterDatabase(status, database, dpb, false);
        return std::make_unique<FirebirdConnection>(attachment);
    } catch (const FbException &error) {
        throwDbError(error);
    }
}

}  // namespace qxs::db::detail
