// The resolver on a real Firebird connection: transactions, savepoints and the session's own transaction.
#include <gtest/gtest.h>

#include "dataset/client_data_set.h"
#include "dataset/provider.h"
#include "dataset/resolver.h"
#include "schema_testing/test_database.h"

using namespace qxs::dataset;
using qxs::db::Params;
using qxs::db::Value;

namespace {

// Builds a packet straight from an open query, without a provider: the field definitions come from
// the result columns, the rows in key order. As the cells of a row follow the columns of "select
// *", position 0 is PROCESSO and position 1 DES_PROCESSO for the tests below.
Packet processes(qxs::db::Connection &c) {
    Packet p;
    auto rows = c.open("select * from QXS_PROCESSOS order by PROCESSO");
    for (const auto &column : rows.columns()) p.fields.append(fieldFromColumn(column));
    while (rows.next()) p.rows.push_back(rows.row());
    return p;
}

}  // namespace

TEST(ResolverDb, InsideTheSessionsTransactionItNeitherCommitsNorRollsBack) {
    qxs::schema::testing::TestDatabase database;
    auto session = database.connect();
    auto other = database.connect();
    for (const char *key : {"A", "B"})
        session.execute("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values (?, 'x')",
                        Params{Value(key)});

    ClientDataSet set;
    // The originals are taken here, while both rows still hold 'x'. With empty rules they are what
    // each update later looks for in the database.
    set.loadPacket(processes(session));
    for (const char *key : {"A", "B"}) {
        ASSERT_TRUE(set.locate("PROCESSO", Value(key)));
        set.edit();
        set.field("DES_PROCESSO").setValue(Value(QString("novo ") + key));
        set.post();
    }
    // Committed at once, as this connection has no explicit transaction. B now holds 'y' while the
    // set's original says 'x', so the update of B finds no row and becomes the one error.
    other.execute("update QXS_PROCESSOS set DES_PROCESSO = 'y' where PROCESSO = 'B'");

    session.begin();
    // One error is already beyond the limit of 0. In a transaction of its own the resolver would
    // roll back; here it may only report, because the transaction was begun by the caller.
    const auto result = resolveDelta(session, set.deltaData(), "QXS_PROCESSOS", {}, 0);
    EXPECT_EQ(result.errorCount, 1);
    ASSERT_EQ(result.errors.size(), 1);
    // The index of the change in the delta: A was posted first and is 0, B is 1.
    EXPECT_EQ(result.errors[0].change, 1);
    EXPECT_TRUE(session.inTransaction());
    // The first change is in the session's transaction, not committed.
    EXPECT_EQ(session.query("select DES_PROCESSO from QXS_PROCESSOS where PROCESSO = 'A'").rows[0][0],
              Value("novo A"));
    // The second connection reads only committed data, so the old 'x' shows that the update of A
    // is still pending.
    EXPECT_EQ(other.query("select DES_PROCESSO from QXS_PROCESSOS where PROCESSO = 'A'").rows[0][0],
              Value("x"));
    // Undoing A with the session's own rollback proves that the update ran inside that
    // transaction.
    session.rollback();
    EXPECT_EQ(session.query("select DES_PROCESSO from QXS_PROCESSOS where PROCESSO = 'A'").rows[0][0],
              Value("x"));
}

// The same delta is applied twice and only the error limit differs: 0 undoes all of it, -1 keeps
// the changes that worked.
TEST(ResolverDb, OwnTransactionCommitsUnderTheLimitAndRollsBackBeyondIt) {
    qxs::schema::testing::TestDatabase database;
    auto c = database.connect();
    c.execute("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('A', 'x')");
    Delta delta;
    delta.fields = processes(c).fields;
    Change good;
    good.kind = ChangeKind::Insert;
    good.cells = {DeltaCell{false, Value("N1")}, DeltaCell{false, Value("n")}};
    Change duplicate = good;
    // The key 'A' is taken by the row inserted above, so the database itself refuses this insert.
    duplicate.cells[0] = DeltaCell{false, Value("A")};
    // The good insert goes first, so that there is something to undo when the second one fails.
    delta.changes = {good, duplicate};

    const auto refused = resolveDelta(c, delta, "QXS_PROCESSOS", {}, 0);
    EXPECT_EQ(refused.errorCount, 1);
    EXPECT_NE(refused.errors[0].code, 0);  // the database's own error code
    EXPECT_FALSE(c.inTransaction());
    // Only the original row is left: N1 went in and was rolled back with the failed duplicate.
    // That also leaves its key free for the second run.
    EXPECT_EQ(c.query("select count(*) from QXS_PROCESSOS").rows[0][0], Value(1));

    const auto accepted = resolveDelta(c, delta, "QXS_PROCESSOS", {}, -1);
    EXPECT_EQ(accepted.errorCount, 1);
    EXPECT_FALSE(c.inTransaction());
    // The row A plus N1 make 2; the refused duplicate left nothing behind and did not undo its
    // neighbour.
    EXPECT_EQ(c.query("select count(*) from QXS_PROCESSOS").rows[0][0], Value(2));
}

TEST(ResolverDb, ProvidersPrepareTheirStatementAndTakeTheCallersTable) {
    qxs::schema::testing::TestDatabase database;
    auto c = database.connect();
    for (const char *key : {"A", "B"})
        c.execute("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values (?, 'x')", Params{Value(key)});

    // A fixed provider whose statement is rebuilt at every open: the client's text is not used.
    int prepared = 0;
    Provider fixed({"select * from QXS_PROCESSOS",
                    false,
                    {},
                    [&](StatementText &text) {
                        ++prepared;
                        // The text arrives holding the fixed statement, and the condition is added
                        // to it for this open only.
                        text.sql += " where PROCESSO = :PROCESSO";
                        text.params.set("PROCESSO", Value("B"));
                    },
                    [&]() -> qxs::db::Connection & { return c; },
                    {}});
    // Had the client's text been run, the table would be empty; the count of 2 below shows that it
    // was not.
    const Packet packet = decodePacket(fixed.openPacket(QString("delete from QXS_PROCESSOS"), {}));
    EXPECT_EQ(prepared, 1);
    ASSERT_EQ(packet.rows.size(), 1u);
    EXPECT_EQ(packet.rows[0][0], Value("B"));
    EXPECT_EQ(fixed.lastStatement(), "select * from QXS_PROCESSOS where PROCESSO = :PROCESSO");
    EXPECT_EQ(c.query("select count(*) from QXS_PROCESSOS").rows[0][0], Value(2));

    // The table of the caller wins over the statement's.
    QString table = "QXS_PROCESSOS";
    // The callbacks capture by reference, so the connection and the table name are declared before
    // the provider and outlive it.
    Provider grava({"select 1 from GER_DBVERSAO where 1 = 0",
                    false,
                    {},
                    {},
                    [&]() -> qxs::db::Connection & { return c; },
                    [&] { return table; }});
    EXPECT_EQ(grava.updateTable(), "QXS_PROCESSOS");
    // The callback is asked again at each call, and an empty answer falls back to the table named
    // in the provider's statement.
    table.clear();
    EXPECT_EQ(grava.updateTable(), "GER_DBVERSAO");
    // Set back before the delta is applied, which would otherwise be aimed at GER_DBVERSAO.
    table = "QXS_PROCESSOS";
    ClientDataSet set;
    set.loadPacket(packet);
    set.edit();
    set.field("DES_PROCESSO").setValue(Value("pelo provedor"));
    set.post();
    EXPECT_EQ(grava.applyDelta(set.deltaData(), 0).errorCount, 0);
    EXPECT_EQ(c.query("select DES_PROCESSO from QXS_PROCESSOS where PROCESSO = 'B'").rows[0][0],
              Value("pelo provedor"));
}
