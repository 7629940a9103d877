// The data-access layer's Firebird driver against Qt's QIBASE driver, both on one embedded database file in
// the same run: 10 000 prepared single-row selects by key, 10 000 inserts in one transaction and one fetch
// of 100 000 rows. Each driver is used as a caller would use it by default: outside an explicit transaction
// for the selects and the fetch, in one explicit transaction for the inserts.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "db/connection.h"
#include "schema/ddl.h"
#include "schema/system_database.h"
#include "schema/tables.h"

namespace {

constexpr int kCommandRows = 100000;
constexpr int kSelects = 10000;
constexpr int kInserts = 10000;

const QString kSelectColumns =
    "select ID, PROCESSO, COMPLEMENTO_SQL, DATAHORA_ENV, NUMERO_DN, STATUS, DATAHORA_RET from QXS_COMANDO";
const QString kSelectByKey = kSelectColumns + " where ID = ?";
const QString kInsertLog =
    "insert into QXS_LOG (ID_SERVICO, ID_REGISTRO, NOME_REGISTRO, TIPO_SERVICO, NUMERO_DN, DATA_HORA, "
    "STATUS, ID_COMANDO, CONVERSATION_ID) values (?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr int kSelectColumnCount = 7;

// In UTC: the date arithmetic of the test data then stays clear of the machine's time zone (both drivers
// store the wall-clock fields as they are).
const QDateTime kBaseTime(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC);

// The embedded database both drivers open: the system's database (the schema's own function) in a
// temporary folder, its command queue filled with 100 000 rows.
struct BenchDatabase {
    QTemporaryDir dir;
    QString path;
    qxs::db::Connection ours;
    QSqlDatabase qt;
};
BenchDatabase *database = nullptr;

const QString kQtConnection = "bench_db_qibase";

// Both drivers load the same Firebird client library into this process, which reads its configuration
// once, at its first use. The data-access layer uses it first (it creates the database) and points FIREBIRD
// at the embedded configuration beside the program (bin/firebird) unless the variable is set; QIBASE, opened
// afterwards, then runs on the same engine with the same configuration.
void checkEmbeddedConfiguration() {
    const QString folder = qEnvironmentVariable("FIREBIRD");
    if (!QFile::exists(folder + "/firebird.conf"))
        throw std::runtime_error(("no firebird.conf in FIREBIRD=" + folder).toStdString());
    benchmark::AddCustomContext("FIREBIRD", folder.toStdString());
}

void fillCommands(qxs::db::Connection &connection) {
    connection.begin();
    qxs::db::Statement insert = connection.prepare(
        "insert into QXS_COMANDO (ID, PROCESSO, COMPLEMENTO_SQL, DATAHORA_ENV, NUMERO_DN, STATUS, "
        "DATAHORA_RET) values (?, ?, ?, ?, ?, ?, ?)");
    for (int id = 1; id <= kCommandRows; ++id) {
        const QDateTime sent = kBaseTime.addSecs(id);
        const bool answered = id % 2 == 0;
        insert.execute({qint64(id), "PEDIDO_PECA", QString("where NUMERO = %1").arg(id),
                        qxs::db::Timestamp::fromQDateTime(sent), QString::number(10000 + id % 50),
                        answered ? "P" : "",
                        answered ? qxs::db::Value(qxs::db::Timestamp::fromQDateTime(sent.addSecs(3)))
                                 : qxs::db::Value()});
    }
    connection.commit();
}

// Both drivers must read the same rows of the same file.
void checkBothDriversAgree() {
    const qint64 key = 4242;
    qxs::db::ResultSet ours = database->ours.query(kSelectByKey, {key});
    QSqlQuery qt(database->qt);
    qt.prepare(kSelectByKey);
    qt.addBindValue(key);
    if (!qt.exec() || !qt.next()) throw std::runtime_error("QIBASE: " + qt.lastError().text().toStdString());
    if (ours.rows.size() != 1 || ours.rows[0][2].toString() != qt.value(2).toString() ||
        ours.rows[0][3].toTimestamp().toQDateTime() != qt.value(3).toDateTime())
        throw std::runtime_error("the drivers read different rows");
}

void openDatabase() {
    database = new BenchDatabase;
    if (!database->dir.isValid()) throw std::runtime_error("no temporary folder");
    database->path = QDir(database->dir.path()).filePath("bench.fdb");
    qxs::schema::createSystemDatabase(database->path);
    checkEmbeddedConfiguration();
    database->ours = qxs::db::Connection::open({"FIREBIRD", "", database->path, "SYSDBA", ""});
    fillCommands(database->ours);

    database->qt = QSqlDatabase::addDatabase("QIBASE", kQtConnection);
    database->qt.setDatabaseName(database->path);
    database->qt.setUserName("SYSDBA");
    database->qt.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
    if (!database->qt.open())
        throw std::runtime_error("QIBASE: " + database->qt.lastError().text().toStdString());
    checkBothDriversAgree();
}

void closeDatabase() {
    database->ours.close();
    database->qt.close();
    database->qt = QSqlDatabase();
    QSqlDatabase::removeDatabase(kQtConnection);
    delete database;
    database = nullptr;
}

qint64 keyOf(int i) {
    return qint64(i % kCommandRows) + 1;
}

// One log line of the inserts; the same values for both drivers.
struct LogLine {
    QString service, record, recordName, serviceType, dealer;
    QDateTime at;
    QString status;
    qint64 command;
    QString conversation;
};

LogLine logLine(qint64 n) {
    return {"ConsultaPeca",
            QString::number(n),
            "PEDIDO_PECA",
            "E",
            "10001",
            kBaseTime.addMSecs(n),
            "S",
            n,
            QString("conv-%1").arg(n)};
}

qint64 nextLogNumber = 0;

// Every insert run starts from an empty log with its indexes, so that both drivers insert into the same
// table state whatever ran before.
void recreateEmptyLog(benchmark::State &state) {
    state.PauseTiming();
    const auto &tables = qxs::schema::integrationTables();
    const auto log = std::find_if(tables.begin(), tables.end(), [](const qxs::schema::TableDef &t) {
        return QString(t.name) == "QXS_LOG";
    });
    database->ours.execute("drop table QXS_LOG");
    for (const QString &statement : qxs::schema::createStatements(qxs::schema::Dialect::Firebird, {*log}))
        database->ours.execute(statement);
    state.ResumeTiming();
}

// Selects

void BM_Select10kByKey_QxsDb(benchmark::State &state) {
    for (auto _ : state) {
        qxs::db::Statement select = database->ours.prepare(kSelectByKey);
        for (int i = 0; i < kSelects; ++i) {
            qxs::db::Rows rows = select.open({keyOf(i * 7)});
            if (!rows.next()) throw std::runtime_error("missing row");
            for (int c = 0; c < kSelectColumnCount; ++c) benchmark::DoNotOptimize(rows.value(c));
        }
    }
    state.SetItemsProcessed(state.iterations() * kSelects);
}

void BM_Select10kByKey_QIBASE(benchmark::State &state) {
    for (auto _ : state) {
        QSqlQuery select(database->qt);
        select.setForwardOnly(true);
        if (!select.prepare(kSelectByKey)) throw std::runtime_error(select.lastError().text().toStdString());
        for (int i = 0; i < kSelects; ++i) {
            select.bindValue(0, keyOf(i * 7));
            if (!select.exec() || !select.next()) throw std::runtime_error("missing row");
            for (int c = 0; c < kSelectColumnCount; ++c) benchmark::DoNotOptimize(select.value(c));
        }
    }
    state.SetItemsProcessed(state.iterations() * kSelects);
}

// Inserts: 10 000 lines into the empty log.

void BM_Insert10kInTransaction_QxsDb(benchmark::State &state) {
    for (auto _ : state) {
        recreateEmptyLog(state);
        database->ours.begin();
        qxs::db::Statement insert = database->ours.prepare(kInsertLog);
        for (int i = 0; i < kInserts; ++i) {
            const LogLine line = logLine(++nextLogNumber);
            insert.execute({line.service, line.record, line.recordName, line.serviceType, line.dealer,
                            qxs::db::Timestamp::fromQDateTime(line.at), line.status, line.command,
                            line.conversation});
        }
        database->ours.commit();
    }
    state.SetItemsProcessed(state.iterations() * kInserts);
}

void BM_Insert10kInTransaction_QIBASE(benchmark::State &state) {
    for (auto _ : state) {
        recreateEmptyLog(state);
        if (!database->qt.transaction()) throw std::runtime_error("no transaction");
        {
            QSqlQuery insert(database->qt);
            if (!insert.prepare(kInsertLog))
                throw std::runtime_error(insert.lastError().text().toStdString());
            for (int i = 0; i < kInserts; ++i) {
                const LogLine line = logLine(++nextLogNumber);
                insert.bindValue(0, line.service);
                insert.bindValue(1, line.record);
                insert.bindValue(2, line.recordName);
                insert.bindValue(3, line.serviceType);
                insert.bindValue(4, line.dealer);
                insert.bindValue(5, line.at);
                insert.bindValue(6, line.status);
                insert.bindValue(7, line.command);
                insert.bindValue(8, line.conversation);
                if (!insert.exec()) throw std::runtime_error(insert.lastError().text().toStdString());
            }
        }
        if (!database->qt.commit()) throw std::runtime_error("commit failed");
    }
    state.SetItemsProcessed(state.iterations() * kInserts);
}

// One fetch of the whole command queue.

void BM_Fetch100kRows_QxsDb(benchmark::State &state) {
    for (auto _ : state) {
        int count = 0;
        qxs::db::Rows rows = database->ours.open(kSelectColumns);
        while (rows.next()) {
            for (int c = 0; c < kSelectColumnCount; ++c) benchmark::DoNotOptimize(rows.value(c));
            ++count;
        }
        if (count != kCommandRows) throw std::runtime_error("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kCommandRows);
}

void BM_Fetch100kRows_QIBASE(benchmark::State &state) {
    for (auto _ : state) {
        int count = 0;
        QSqlQuery rows(database->qt);
        rows.setForwardOnly(true);
        if (!rows.exec(kSelectColumns)) throw std::runtime_error(rows.lastError().text().toStdString());
        while (rows.next()) {
            for (int c = 0; c < kSelectColumnCount; ++c) benchmark::DoNotOptimize(rows.value(c));
            ++count;
        }
        if (count != kCommandRows) throw std::runtime_error("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kCommandRows);
}

BENCHMARK(BM_Select10kByKey_QxsDb)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Select10kByKey_QIBASE)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert10kInTransaction_QxsDb)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert10kInTransaction_QIBASE)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fetch100kRows_QxsDb)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fetch100kRows_QIBASE)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);  // Qt SQL finds its driver plugins through the application
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    int result = 0;
    try {
        openDatabase();
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_db: %s\n", error.what());
        result = 1;
    }
    if (database) closeDatabase();  // removes the temporary folder, also after a failure
    benchmark::Shutdown();
    return result;
}
