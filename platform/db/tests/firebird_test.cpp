// The Firebird driver against a fresh embedded database per test.
#include "db/firebird.h"
#include "db/connection.h"
#include "testsupport/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

using namespace qxs::db;

namespace {

class FirebirdTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.file("test.fdb");
        createFirebirdDatabase(path_);
        db_ = std::make_unique<Connection>(connect());
        db_->execute(
            "create table ITEM (ID integer not null primary key, NOME varchar(20), PRECO numeric(15,2), "
            "QTD numeric(15,3) not null, QUANDO timestamp, DIA date, HORA time, TEXTO blob sub_type text, "
            "DADOS blob sub_type binary, FIXO char(3), VALOR double precision)");
    }

    Connection connect() const { return Connection::open({"FIREBIRD", "", path_, "SYSDBA", ""}); }

    qxs::testing::TempDir dir_;
    QString path_;
    std::unique_ptr<Connection> db_;
};

TEST_F(FirebirdTest, BindsParametersByNameAndByPosition) {
    db_->execute("insert into ITEM (ID, NOME, QTD) values (:ID, :NOME, :QTD)",
                 Params().set("nome", "primeiro").set("QTD", Decimal{1500, 3}).set("id", 1));
    db_->execute("insert into ITEM (ID, NOME, QTD) values (?, ?, ?)", {2, "segundo", "2.5"});
    db_->execute("insert into ITEM (ID, NOME, QTD) values (:ID, :NOME, :QTD)", {3, "terceiro", 3});
    // One name used twice binds one value to both places.
    db_->execute("update ITEM set QTD = :N where ID = :N", Params().set("N", 2));

    const ResultSet r = db_->query("select ID, NOME, QTD from ITEM order by ID");
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.rows[0], (std::vector<Value>{1, "primeiro", Decimal{1500, 3}}));
    EXPECT_EQ(r.rows[1], (std::vector<Value>{2, "segundo", Decimal{2000, 3}}));
    EXPECT_EQ(r.rows[2], (std::vector<Value>{3, "terceiro", Decimal{3000, 3}}));

    Statement byKey = db_->prepare("select NOME from ITEM where ID = :ID");
    EXPECT_EQ(byKey.parameterNames(), QStringList{"ID"});
    EXPECT_EQ(byKey.query({3}).rows.at(0).at(0), Value("terceiro"));
    EXPECT_EQ(byKey.query({1}).rows.at(0).at(0), Value("primeiro"));
    EXPECT_TRUE(byKey.query({9}).rows.empty());
}

TEST_F(FirebirdTest, StoresAnEmptyTextAsNull) {
    db_->execute("insert into ITEM (ID, NOME, QTD, TEXTO) values (?, ?, ?, ?)", {1, "", 0, ""});
    const ResultSet r = db_->query("select ID from ITEM where NOME is null and TEXTO is null");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_TRUE(db_->query("select NOME from ITEM").rows.at(0).at(0).isNull());
}

TEST_F(FirebirdTest, DescribesColumnsInCharacters) {
    db_->execute("insert into ITEM (ID, NOME, QTD, FIXO) values (1, 'ação', 1, 'é')");
    const ResultSet r = db_->query(
        "select I.NOME, I.PRECO, I.QTD, I.TEXTO, I.DADOS, I.FIXO, I.ID + 1 as SEGUINTE from ITEM I");
    ASSERT_EQ(r.columns.size(), 7u);
    const Column &nome = r.columns[0];
    EXPECT_EQ(nome.name, "NOME");
    EXPECT_EQ(nome.type, ColumnType::Text);
    EXPECT_EQ(nome.size, 20);
    EXPECT_TRUE(nome.nullable);
    EXPECT_EQ(nome.baseTable, "ITEM");
    EXPECT_EQ(nome.baseColumn, "NOME");
    EXPECT_EQ(r.columns[1].type, ColumnType::Decimal);
    EXPECT_EQ(r.columns[1].scale, 2);
    EXPECT_EQ(r.columns[2].scale, 3);
    EXPECT_FALSE(r.columns[2].nullable);
    EXPECT_EQ(r.columns[3].type, ColumnType::Memo);
    EXPECT_EQ(r.columns[4].type, ColumnType::Blob);
    EXPECT_EQ(r.columns[5].type, ColumnType::FixedText);
    EXPECT_EQ(r.columns[5].size, 3);
    EXPECT_EQ(r.columns[6].name, "SEGUINTE");
    EXPECT_TRUE(r.columns[6].baseTable.isEmpty());
    // A CHAR keeps its width in characters, not its padding in bytes.
    EXPECT_EQ(r.rows.at(0).at(5), Value("é  "));
    EXPECT_EQ(r.rows.at(0).at(0), Value("ação"));
}

TEST_F(FirebirdTest, RoundTripsDatesTimesAndTenthsOfMilliseconds) {
    const Timestamp when{QDate(2024, 2, 29), TimeOfDay::fromHms(23, 59, 59, 9999)};
    const QDate day(1899, 12, 30);
    const TimeOfDay hour = TimeOfDay::fromHms(0, 0, 0, 1);
    db_->execute("insert into ITEM (ID, QTD, QUANDO, DIA, HORA, VALOR) values (?, ?, ?, ?, ?, ?)",
                 {1, 0, when, day, hour, 0.1});
    const ResultSet r = db_->query("select QUANDO, DIA, HORA, VALOR from ITEM");
    EXPECT_EQ(r.rows.at(0), (std::vector<Value>{when, day, hour, 0.1}));
    // The engine reads a text bound to a timestamp.
    db_->execute("update ITEM set QUANDO = ?", {"2023-12-31 10:11:12.3456"});
    EXPECT_EQ(db_->query("select QUANDO from ITEM").rows.at(0).at(0).toTimestamp().time,
              TimeOfDay::fromHms(10, 11, 12, 3456));
}

TEST_F(FirebirdTest, RoundTripsLargeTextAndBinaryBlobs) {
    QString text;
    while (text.size() < 200 * 1024) text += "Método não implementado: ação\r\nlinha ç ã é\r\n";
    QByteArray bytes;
    for (int i = 0; i < 100000; ++i) bytes.append(char(i * 7));
    db_->execute("insert into ITEM (ID, QTD, TEXTO, DADOS) values (?, ?, ?, ?)", {1, 0, text, bytes});
    const ResultSet r = db_->query("select TEXTO, DADOS from ITEM");
    EXPECT_EQ(r.rows.at(0).at(0).toString(), text);
    EXPECT_EQ(r.rows.at(0).at(1).toBytes(), bytes);
}

// A text or byte string short enough for a VARCHAR reaches a BLOB column inside the statement's message (the
// engine makes the BLOB): it comes back as written, in a text BLOB of the connection's character set or of
// another one, and in a binary BLOB; at the VARCHAR's limit and past it alike.
TEST_F(FirebirdTest, BlobValuesComeBackAsWrittenAtAnyLength) {
    db_->execute("create table B (ID integer not null, T blob sub_type text, L blob sub_type text character set "
                 "WIN1252, D blob sub_type binary)");
    const QString acentos = QStringLiteral("Método não implementado: ação ç");
    QByteArray bytes;
    for (int i = 0; i < 300; ++i) bytes.append(char(i));
    const struct {
        QString texto;
        QByteArray dados;
    } casos[] = {
        {acentos, bytes},
        {QString(32765, QChar(u'a')), QByteArray(32765, '\xFF')},
        {QString(32766, QChar(u'b')), QByteArray(32766, '\x01')},
        {QString(16383, QChar(u'ç')), bytes.repeated(120)},
    };
    int id = 0;
    for (const auto &caso : casos) {
        ++id;
        db_->execute("insert into B (ID, T, L, D) values (?, ?, ?, ?)", {id, caso.texto, caso.texto, caso.dados});
        const ResultSet r = db_->query("select T, L, D from B where ID = ?", {id});
        EXPECT_EQ(r.rows.at(0).at(0).toString(), caso.texto) << id;
        EXPECT_EQ(r.rows.at(0).at(1).toString(), caso.texto) << id;
        EXPECT_EQ(r.rows.at(0).at(2).toBytes(), caso.dados) << id;
    }
    // A text into a binary BLOB keeps its UTF-8 bytes.
    db_->execute("update B set D = ? where ID = 1", {acentos});
    EXPECT_EQ(db_->query("select D from B where ID = 1").rows.at(0).at(0).toBytes(), acentos.toUtf8());
}

// A parameter's VARCHAR counts its bytes in 16 bits: a longer text must reach the engine whole, so that a
// column too short for it refuses it instead of keeping a cut copy.
TEST_F(FirebirdTest, TextsLongerThanAVarcharParameterAreNeverCut) {
    db_->execute("create table V (T varchar(8000))");
    for (const int length : {40000, 70000, 140000}) {
        EXPECT_THROW(db_->execute("insert into V (T) values (?)", {QString(length, QChar(u'a'))}), DbError)
            << length;
    }
    EXPECT_TRUE(db_->query("select T from V").rows.empty());
    const QString text(70000, QChar(u'é'));
    const ResultSet r =
        db_->query("select char_length(cast(? as blob sub_type text)) from RDB$DATABASE", {text});
    EXPECT_EQ(r.rows.at(0).at(0), Value(70000));
}

// A value longer than the column it is compared with matches no row, as on the other kinds; only storing a
// value longer than its column fails. Texts and bytes, in a comparison, a list and a function's argument.
TEST_F(FirebirdTest, AValueLongerThanItsColumnFindsNothingAndIsNotStored) {
    db_->execute("create table CURTA (T varchar(6), F char(3), B varchar(4) character set octets)");
    db_->execute("insert into CURTA (T, F, B) values (?, ?, ?)", {"123456", "abc", QByteArray("\x01\x02")});
    const struct {
        const char *sql;
        Value value;
    } cases[] = {
        {"select T from CURTA where T = ?", "1234567"},
        {"select T from CURTA where T = ?", QString(200, QChar(u'ç'))},
        {"select T from CURTA where F = :X or T = :X", "abcd"},
        {"select T from CURTA where T in (?, 'x')", "12345678"},
        {"select T from CURTA where upper(T) = ?", "1234567"},
        {"select T from CURTA where B = ?", QByteArray("\x01\x02\x03\x04\x05")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_TRUE(db_->query(c.sql, {c.value}).rows.empty());
    }
    // One prepared statement takes long and fitting values in turn.
    Statement byText = db_->prepare("select T from CURTA where T = :T");
    for (const char *value : {"1234567", "123456", "12345678", "123456"})
        EXPECT_EQ(byText.query({value}).rows.size(), QByteArray(value).size() == 6 ? 1u : 0u) << value;
    EXPECT_EQ(db_->query("select T from CURTA where F = ?", {"abc"}).rows.size(), 1u);

    EXPECT_THROW(db_->execute("insert into CURTA (T) values (?)", {"1234567"}), DbError);
    EXPECT_THROW(db_->execute("update CURTA set F = ?", {"abcd"}), DbError);
    EXPECT_THROW(db_->execute("insert into CURTA (B) values (?)", {QByteArray(5, 'x')}), DbError);
    EXPECT_EQ(db_->query("select count(*) from CURTA").rows.at(0).at(0), Value(1));
}

TEST_F(FirebirdTest, QueriesOutsideATransactionSeeEveryCommit) {
    Connection other = connect();
    EXPECT_EQ(db_->query("select count(*) from ITEM").rows.at(0).at(0), Value(0));
    other.execute("insert into ITEM (ID, QTD) values (1, 1)");
    EXPECT_EQ(db_->query("select count(*) from ITEM").rows.at(0).at(0), Value(1));
    other.execute("create table NOVA (X integer)");
    other.execute("insert into NOVA (X) values (5)");
    EXPECT_EQ(db_->query("select X from NOVA").rows.at(0).at(0), Value(5));
}

TEST_F(FirebirdTest, ReadCommittedSeesWhatAnotherConnectionCommitted) {
    Connection other = connect();
    db_->begin();
    EXPECT_TRUE(db_->query("select ID from ITEM").rows.empty());
    other.execute("insert into ITEM (ID, QTD) values (7, 1)");  // commits on its own
    EXPECT_EQ(db_->query("select count(*) from ITEM").rows.at(0).at(0), Value(1));
    db_->execute("insert into ITEM (ID, QTD) values (8, 1)");
    EXPECT_EQ(other.query("select count(*) from ITEM").rows.at(0).at(0), Value(1));
    db_->rollback();
    EXPECT_EQ(other.query("select count(*) from ITEM").rows.at(0).at(0), Value(1));

    db_->begin();
    EXPECT_EQ(db_->execute("update ITEM set QTD = 2 where ID = 7"), 1);
    db_->commit();
    EXPECT_EQ(other.query("select QTD from ITEM").rows.at(0).at(0), Value(Decimal{2000, 3}));
    EXPECT_FALSE(db_->inTransaction());
    EXPECT_THROW(db_->commit(), DbError);
}

// run() is execute() without the count of rows: the same work, the same commits and failures.
TEST_F(FirebirdTest, RunsAStatementWithoutItsCountAsExecuteDoes) {
    Connection other = connect();
    db_->setStatementCacheCapacity(4);
    // Outside a transaction the statement commits on its own, kept or prepared each time.
    db_->run("insert into ITEM (ID, QTD) values (:ID, 0)", Params().set("ID", 1));
    db_->run("insert into ITEM (ID, QTD) values (:ID, 0)", Params().set("ID", 2));
    EXPECT_EQ(other.query("select count(*) from ITEM").rows.at(0).at(0), Value(2));
    // In a transaction it stays the transaction's.
    db_->begin();
    db_->run("update ITEM set QTD = 5 where ID = 1");
    EXPECT_EQ(other.query("select QTD from ITEM where ID = 1").rows.at(0).at(0), Value(Decimal{0, 3}));
    db_->rollback();
    db_->begin();
    db_->run("update ITEM set QTD = 5 where ID = 1");
    db_->commit();
    EXPECT_EQ(other.query("select QTD from ITEM where ID = 1").rows.at(0).at(0), Value(Decimal{5000, 3}));
    // A refused row fails as with execute(), and leaves no transaction behind.
    EXPECT_THROW(db_->run("insert into ITEM (ID, QTD) values (:ID, 0)", Params().set("ID", 1)), DbError);
    EXPECT_FALSE(db_->inTransaction());
    // A prepared statement runs any number of times, counted or not.
    Statement insert = db_->prepare("insert into ITEM (ID, NOME, QTD, TEXTO) values (?, ?, 0, ?)");
    insert.run({3, "tres", QString(40000, QChar(u'x'))});
    EXPECT_EQ(insert.execute({4, "quatro", "curto"}), 1);
    insert.run({5, "cinco", "curto"});
    const ResultSet r =
        other.query("select ID, NOME, char_length(TEXTO) from ITEM where ID >= 3 order by ID");
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.rows[0], (std::vector<Value>{3, "tres", 40000}));
    EXPECT_EQ(r.rows[1], (std::vector<Value>{4, "quatro", 5}));
    EXPECT_EQ(r.rows[2], (std::vector<Value>{5, "cinco", 5}));
    // A statement that returns a row still runs whole.
    db_->execute(
        "create table FILA (ID integer generated by default as identity primary key, NOME varchar(10))");
    db_->run("insert into FILA (NOME) values (:NOME) returning ID", Params().set("NOME", "a"));
    EXPECT_EQ(other.query("select count(*) from FILA").rows.at(0).at(0), Value(1));
}

TEST_F(FirebirdTest, RowsOpenInATransactionEndWithIt) {
    for (int id = 1; id <= 3; ++id) db_->execute("insert into ITEM (ID, QTD) values (?, 0)", {id});
    db_->begin();
    Rows rows = db_->open("select ID from ITEM order by ID");
    ASSERT_TRUE(rows.next());
    db_->commit();
    EXPECT_FALSE(rows.next());
    // Outside a transaction the rows keep their own until read.
    Rows all = db_->open("select ID from ITEM order by ID");
    int count = 0;
    while (all.next()) ++count;
    EXPECT_EQ(count, 3);
}

TEST_F(FirebirdTest, ErrorsCarryTheEnginesTextAndCode) {
    try {
        db_->execute("selec * from ITEM");
        FAIL();
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().contains("Token unknown")) << e.what();
        EXPECT_EQ(e.code(), 335544569);  // isc_dsql_error
    }
    db_->execute("insert into ITEM (ID, QTD) values (1, 0)");
    try {
        db_->execute("insert into ITEM (ID, QTD) values (?, ?)", {1, 0});
        FAIL();
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().contains("PRIMARY or UNIQUE KEY")) << e.what();
    }
    // A failed statement leaves nothing behind and the connection works on.
    EXPECT_EQ(db_->query("select count(*) from ITEM").rows.at(0).at(0), Value(1));
    EXPECT_THROW(db_->execute("insert into ITEM (ID, QTD) values (?, ?)", {2, "não é número"}), DbError);
}

TEST_F(FirebirdTest, AKilledConnectionFailsItsPingAndStatementsAsLost) {
    Connection other = connect();
    other.ping();
    other.query("select count(*) from ITEM");  // prepared and kept below
    other.setStatementCacheCapacity(4);
    other.query("select ID from ITEM");
    try {
        other.execute("selec * from ITEM");
        FAIL();
    } catch (const DbError &e) {
        EXPECT_FALSE(e.connectionLost());
    }
    db_->execute("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection");
    const std::function<void()> uses[] = {
        [&] { other.ping(); },
        [&] { other.query("select ID from ITEM"); },  // a kept prepared statement
        [&] { other.query("select NOME from ITEM"); },
    };
    for (const auto &use : uses) {
        try {
            use();
            ADD_FAILURE() << "the killed connection still worked";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.connectionLost()) << e.what();
        }
    }
    db_->ping();
}

// What an idle connection holds on a table it used makes another connection's drop of that table wait
// (without end in a transaction without a lock timeout): the read-only transaction of reads outside a
// transaction, and each prepared statement. endIdleReads and dropKeptStatements let them go; rows still being
// read keep theirs.
TEST_F(FirebirdTest, AnIdleConnectionLetsGoOfWhatWouldHoldBackADropOfATable) {
    // The drop from another connection, waiting at most 1 s: the error when it could not.
    const auto drop = [this](const QString &table) -> std::optional<DbError> {
        Connection other = connect();
        try {
            other.begin(1);
            other.execute("drop table " + table);
            other.commit();
        } catch (const DbError &error) {
            return error;
        }
        return std::nullopt;
    };
    const auto inUse = [](const std::optional<DbError> &error) {
        return error && error->text().contains("in use");
    };
    struct Case {
        const char *what;
        std::size_t keep;  // statements kept by text
        std::function<void(Connection &)> release;
    };
    const Case cases[] = {
        {"reads ended", 0, [](Connection &c) { c.endIdleReads(); }},
        {"kept statements dropped, then reads ended", 4,
         [](Connection &c) {
             c.dropKeptStatements();
             c.endIdleReads();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db_->execute("recreate table LIDA (X integer)");
        Connection idle = connect();
        idle.setStatementCacheCapacity(c.keep);
        EXPECT_TRUE(idle.query("select X from LIDA").rows.empty());
        const std::optional<DbError> before = drop("LIDA");
        EXPECT_TRUE(inUse(before)) << (before ? before->what() : "the drop passed");
        c.release(idle);
        const std::optional<DbError> after = drop("LIDA");
        EXPECT_FALSE(after) << after->what();
        EXPECT_THROW(idle.query("select X from LIDA"), DbError);
    }
    // Without releasing the kept statement, ending the reads is not enough.
    db_->execute("recreate table LIDA (X integer)");
    Connection keeping = connect();
    keeping.setStatementCacheCapacity(4);
    keeping.query("select X from LIDA");
    keeping.endIdleReads();
    EXPECT_TRUE(inUse(drop("LIDA")));
    keeping.close();

    // Rows being read outside a transaction keep their transaction and stay readable.
    db_->execute("recreate table LIDA (X integer)");
    for (int x = 1; x <= 3; ++x) db_->execute("insert into LIDA (X) values (?)", {x});
    db_->endIdleReads();  // statements are prepared in the read-only transaction too
    Connection reading = connect();
    {
        Rows rows = reading.open("select X from LIDA order by X");
        ASSERT_TRUE(rows.next());
        reading.endIdleReads();
        int count = 1;
        while (rows.next()) ++count;
        EXPECT_EQ(count, 3);
    }
    reading.endIdleReads();
    const std::optional<DbError> afterRows = drop("LIDA");
    EXPECT_FALSE(afterRows) << afterRows->what();
}

TEST_F(FirebirdTest, ReturnsTheRowOfAnInsertReturning) {
    db_->execute(
        "create table FILA (ID integer generated by default as identity primary key, NOME varchar(10))");
    const ResultSet r =
        db_->query("insert into FILA (NOME) values (:NOME) returning ID", Params().set("NOME", "a"));
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0], Value(1));
}

TEST_F(FirebirdTest, ReportsEveryStatementToTheObserver) {
    std::vector<StatementTrace> seen;
    db_->setObserver([&](const StatementTrace &t) { seen.push_back(t); });
    db_->execute("insert into ITEM (ID, QTD) values (:ID, 0)", Params().set("ID", 5));
    EXPECT_THROW(db_->execute("delete from NADA"), DbError);
    ASSERT_EQ(seen.size(), 1u);  // a statement that fails to prepare never runs
    EXPECT_EQ(seen[0].sql, "insert into ITEM (ID, QTD) values (:ID, 0)");
    EXPECT_EQ(seen[0].params.items().at(0).value, Value(5));
}

TEST_F(FirebirdTest, RunsTextWithoutValuesAsWritten) {
    // PSQL variables (":NEW.X") in a trigger body are not parameters.
    db_->execute(
        "create trigger ITEM_BI for ITEM before insert as begin if (new.NOME is null) then new.NOME = 'x' || "
        ":new.ID; end");
    db_->execute("insert into ITEM (ID, QTD) values (4, 0)");
    EXPECT_EQ(db_->query("select NOME from ITEM").rows.at(0).at(0), Value("x4"));
}

TEST_F(FirebirdTest, WorksFromAnotherThread) {
    std::thread([&] { db_->execute("insert into ITEM (ID, QTD) values (1, 0)"); }).join();
    EXPECT_EQ(db_->query("select count(*) from ITEM").rows.at(0).at(0), Value(1));
}

TEST_F(FirebirdTest, AClosedConnectionRefusesWork) {
    Statement s = db_->prepare("select ID from ITEM");
    db_->close();
    EXPECT_FALSE(db_->isOpen());
    EXPECT_THROW(s.query(), DbError);
    EXPECT_THROW(db_->query("select 1 from RDB$DATABASE"), DbError);
}

TEST_F(FirebirdTest, AssigningAConnectionClosesTheOneItReplaces) {
    Connection other = connect();
    other.begin();
    other.execute("insert into ITEM (ID, QTD) values (1, 0)");
    other = Connection();  // the replaced connection rolls back and closes
    EXPECT_FALSE(other.isOpen());
    EXPECT_THROW(other.query("select 1 from RDB$DATABASE"), DbError);
    EXPECT_THROW(other.kind(), DbError);
    EXPECT_TRUE(db_->query("select ID from ITEM").rows.empty());
    other = connect();
    EXPECT_EQ(other.kind(), DatabaseKind::Firebird);
}

TEST(FirebirdCreateTest, RefusesToOverwriteADatabase) {
    qxs::testing::TempDir dir;
    createFirebirdDatabase(dir.file("a.fdb"));
    EXPECT_THROW(createFirebirdDatabase(dir.file("a.fdb")), DbError);
}

TEST_F(FirebirdTest, NumericWithoutDecimalsStoredAsLargeIntegerIsADecimalColumn) {
    const ResultSet r = db_->query(
        "select cast(1 as numeric(10)), cast(2 as decimal(18,0)), cast(3 as bigint), cast(4 as numeric(9)) "
        "from RDB$DATABASE");
    ASSERT_EQ(r.columns.size(), 4u);
    EXPECT_EQ(r.columns[0].type, ColumnType::Decimal);
    EXPECT_EQ(r.columns[0].scale, 0);
    EXPECT_EQ(r.columns[1].type, ColumnType::Decimal);
    EXPECT_EQ(r.columns[2].type, ColumnType::BigInt);
    EXPECT_EQ(r.columns[3].type, ColumnType::Integer);
    EXPECT_EQ(r.rows.at(0).at(0), Value(qint64(1)));
}

TEST_F(FirebirdTest, ConflictsBetweenTransactionsAreToldApart) {
    db_->execute("insert into ITEM (ID, QTD) values (1, 1)");
    Connection other = connect();
    const auto falha = [](const std::function<void()> &comando) -> std::optional<DbError> {
        try {
            comando();
        } catch (const DbError &error) {
            return error;
        }
        return std::nullopt;
    };
    // A row another transaction changed: the wait ends at the lock timeout with a conflict.
    db_->begin();
    db_->execute("update ITEM set QTD = 2 where ID = 1");
    other.begin(1);
    const auto inicio = std::chrono::steady_clock::now();
    std::optional<DbError> espera = falha([&] { other.execute("update ITEM set QTD = 3 where ID = 1"); });
    ASSERT_TRUE(espera);
    EXPECT_TRUE(isConflict(*espera, DatabaseKind::Firebird)) << espera->text().toStdString();
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(10));
    other.rollback();
    // Once the first commits, a read-committed update of that row conflicts too; without the first it runs.
    other.begin();
    db_->commit();
    std::optional<DbError> depois = falha([&] { other.execute("update ITEM set QTD = 3 where ID = 1"); });
    other.rollback();
    if (depois) {
        EXPECT_TRUE(isConflict(*depois, DatabaseKind::Firebird)) << depois->text().toStdString();
    }
    // A key that another transaction took.
    db_->begin();
    db_->execute("insert into ITEM (ID, QTD) values (2, 1)");
    db_->commit();
    std::optional<DbError> chave = falha([&] { other.execute("insert into ITEM (ID, QTD) values (2, 1)"); });
    ASSERT_TRUE(chave);
    EXPECT_TRUE(isConflict(*chave, DatabaseKind::Firebird)) << chave->text().toStdString();
    // Other errors are no conflict.
    std::optional<DbError> outro = falha([&] { other.execute("update ITEM set NADA = 1"); });
    ASSERT_TRUE(outro);
    EXPECT_FALSE(isConflict(*outro, DatabaseKind::Firebird));
}

}  // namespace
