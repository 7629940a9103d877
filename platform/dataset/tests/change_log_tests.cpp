// The change log: deltas of inserts, modifications and deletes, merge, cancel, revert and reconcile.
#include <gtest/gtest.h>

#include "dataset/client_data_set.h"
#include "test_fields.h"

using namespace qxs::dataset;
using namespace qxs::dataset::testing;
using qxs::db::Value;

namespace {

// A default DeltaCell marks a column that the change did not write. It must differ from
// set(Value()), a column written with NULL, or the comparisons below could not tell the two apart.
DeltaCell unchanged() {
    return {};
}
DeltaCell set(const Value &v) {
    return {false, v};
}

// OSVAT modified (description set to NULL), OSVSD deleted, NOVO1 inserted (priority written, description
// not): the log in that order.
void makeThreeChanges(ClientDataSet &ds) {
    ds.loadPacket(processPacket());
    ds.edit();
    ds.field("DES_PROCESSO").clear();
    ds.post();
    // The cursor is still on OSVAT after the post, so one step reaches OSVSD.
    ds.next();
    ds.deleteRecord();
    ds.append();
    ds.field("PROCESSO").setValue(Value("NOVO1"));
    ds.field("PRIORIDADE").setValue(Value(5));
    // The log positions are now 0 for the modification, 1 for the delete and 2 for the insert. The
    // reconcile tests name changes by these numbers.
    ds.post();
}

// Walks the visible rows, so a row with a pending delete is missing from the result. The walk
// leaves the cursor at the end; callers go back with first() before they read a field.
QStringList keys(ClientDataSet &ds) {
    QStringList result;
    for (ds.first(); !ds.eof(); ds.next()) result << ds.field("PROCESSO").asString();
    return result;
}

}  // namespace

TEST(ChangeLog, DeltaHoldsEachChangeWithUnchangedCellsDistinctFromNulls) {
    ClientDataSet ds;
    makeThreeChanges(ds);
    EXPECT_EQ(ds.changeCount(), 3);
    const Delta delta = ds.deltaData();
    // ASSERT stops the test here on a wrong size, before the indexing below could run past the
    // vector.
    ASSERT_EQ(delta.changes.size(), 3u);

    const Change &modify = delta.changes[0];
    EXPECT_EQ(modify.kind, ChangeKind::Modify);
    // The original is the whole row as loaded, not just the column that changed, and it still has
    // the old description.
    EXPECT_EQ(modify.original, processPacket().rows[0]);
    // Cells stand in field order: PROCESSO, DES_PROCESSO, PRIORIDADE.
    EXPECT_EQ(modify.cells, (std::vector<DeltaCell>{unchanged(), set(Value()), unchanged()}));

    const Change &remove = delta.changes[1];
    EXPECT_EQ(remove.kind, ChangeKind::Delete);
    EXPECT_EQ(remove.original, processPacket().rows[1]);
    // A delete is described by its original row alone, and an insert by its cells alone.
    EXPECT_TRUE(remove.cells.empty());

    const Change &insert = delta.changes[2];
    EXPECT_EQ(insert.kind, ChangeKind::Insert);
    EXPECT_TRUE(insert.original.empty());
    // DES_PROCESSO was not touched after append, so it stays unwritten instead of counting as
    // NULL.
    EXPECT_EQ(insert.cells, (std::vector<DeltaCell>{set(Value("NOVO1")), unchanged(), set(Value(5))}));

    // The encoded delta reads back the same.
    const Delta back = decodeDelta(ds.delta());
    ASSERT_EQ(back.changes.size(), 3u);
    EXPECT_EQ(back.changes[0].cells, modify.cells);
    EXPECT_EQ(back.changes[1].original, remove.original);
    EXPECT_EQ(back.changes[2].cells, insert.cells);
}

TEST(ChangeLog, AnInsertedCellWrittenWithNullIsNotAnUnwrittenCell) {
    ClientDataSet ds;
    ds.loadPacket(processPacket());
    ds.append();
    ds.field("PROCESSO").setValue(Value("NOVO2"));
    ds.field("PRIORIDADE").clear();  // NULL on purpose: the database's default must not apply
    ds.post();
    ds.edit();  // a later edit of the pending insert keeps what was written
    ds.field("DES_PROCESSO").setValue(Value("depois"));
    ds.post();
    const Delta delta = ds.deltaData();
    // The edit is folded into the pending insert: one change, not an insert followed by a
    // modification.
    ASSERT_EQ(delta.changes.size(), 1u);
    EXPECT_EQ(delta.changes[0].cells,
              (std::vector<DeltaCell>{set(Value("NOVO2")), set(Value("depois")), set(Value())}));
}

TEST(ChangeLog, ChangesThatCancelOutLeaveNothingInTheLog) {
    ClientDataSet ds;
    ds.loadPacket(processPacket());
    ds.append();
    ds.field("PROCESSO").setValue(Value("TEMP"));
    ds.post();
    // The cursor stays on the appended row after its post, so this deletes TEMP.
    ds.deleteRecord();  // an inserted row that is deleted was never there
    EXPECT_EQ(ds.changeCount(), 0);

    ds.first();
    ds.edit();
    ds.field("PRIORIDADE").setValue(Value(2));
    ds.post();
    // The priority was loaded as 1 and is now 2, which counts as one change.
    EXPECT_EQ(ds.changeCount(), 1);
    ds.edit();
    ds.field("PRIORIDADE").setValue(Value(1));  // back to the value it was read with
    ds.post();
    // A posted row is compared with its original, so going 1, 2, 1 removes the log entry instead
    // of adding a second one.
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(ds.rowState(), RowState::Unmodified);

    ds.edit();
    ds.post();  // a post that changed nothing
    EXPECT_EQ(ds.changeCount(), 0);
}

TEST(ChangeLog, MergeMakesChangesBaseDataAndCancelUndoesThem) {
    ClientDataSet merged;
    makeThreeChanges(merged);
    merged.mergeChangeLog();
    EXPECT_EQ(merged.changeCount(), 0);
    // OSVSD is gone for good, and the inserted row is now ordinary data.
    EXPECT_EQ(keys(merged), QStringList({"OSVAT", "WAPSC", "NOVO1"}));
    merged.first();
    EXPECT_TRUE(merged.field("DES_PROCESSO").isNull());
    // A later change starts from the merged values.
    merged.edit();
    merged.field("DES_PROCESSO").setValue(Value("outra"));
    merged.post();
    // Column 1 is the description. Its original is the merged NULL, not the "Ordens abertas" that
    // was loaded before the merge.
    EXPECT_TRUE(merged.deltaData().changes[0].original[1].isNull());

    ClientDataSet cancelled;
    makeThreeChanges(cancelled);
    cancelled.cancelUpdates();
    EXPECT_EQ(cancelled.changeCount(), 0);
    // The deleted row comes back in its old place between the other two, and NOVO1 disappears.
    EXPECT_EQ(keys(cancelled), QStringList({"OSVAT", "OSVSD", "WAPSC"}));
    cancelled.first();
    EXPECT_EQ(cancelled.field("DES_PROCESSO").asString(), "Ordens abertas");
}

TEST(ChangeLog, RevertRecordUndoesOnlyTheCurrentRow) {
    ClientDataSet ds;
    makeThreeChanges(ds);
    ds.first();
    // Takes the modification out of the log and leaves the delete and the insert, hence 2.
    ds.revertRecord();
    EXPECT_EQ(ds.field("DES_PROCESSO").asString(), "Ordens abertas");
    EXPECT_EQ(ds.changeCount(), 2);
    ASSERT_TRUE(ds.locate("PROCESSO", Value("NOVO1")));
    // Reverting an inserted row removes the row itself. The delete of OSVSD is still pending, so
    // one change is left and that row stays hidden.
    ds.revertRecord();
    EXPECT_EQ(ds.changeCount(), 1);
    EXPECT_EQ(keys(ds), QStringList({"OSVAT", "WAPSC"}));
}

TEST(ChangeLog, ReconcileMergesSuccessesAndKeepsFailedChanges) {
    ClientDataSet ds;
    makeThreeChanges(ds);
    std::vector<ReconcileError> seen;
    // The handler runs inside reconcile, once for the single error; copies are kept so that the
    // checks can run afterwards.
    ds.onReconcileError = [&](ClientDataSet &, const ReconcileError &e) {
        seen.push_back(e);
        return ReconcileAction::Skip;
    };
    qxs::rpc::ApplyResult result;
    result.errorCount = 1;
    // The first number is the position in the delta, here 1, the delete of OSVSD.
    result.errors = {{1, 335544466, "violação de chave estrangeira"}};
    // With -1 as the limit, one error does not keep the other two changes from counting as
    // applied. The return value is the number of errors.
    EXPECT_EQ(ds.reconcile(result, -1), 1);

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].change, 1);
    EXPECT_EQ(seen[0].kind, ChangeKind::Delete);
    EXPECT_EQ(seen[0].code, 335544466);
    EXPECT_EQ(seen[0].message, "violação de chave estrangeira");
    // The kind and the original row come from the data set's own log, since the server's answer
    // carries just position, code and message.
    EXPECT_EQ(seen[0].original, processPacket().rows[1]);

    // Only the failed delete stays, and it is the whole delta now.
    EXPECT_EQ(ds.changeCount(), 1);
    const Delta rest = ds.deltaData();
    ASSERT_EQ(rest.changes.size(), 1u);
    EXPECT_EQ(rest.changes[0].kind, ChangeKind::Delete);
    // OSVSD stays hidden because its delete is still pending.
    EXPECT_EQ(keys(ds), QStringList({"OSVAT", "WAPSC", "NOVO1"}));
}

TEST(ChangeLog, ReconcileActionsDecideWhatBecomesOfEachFailedChange) {
    struct Case {
        ReconcileAction action;
        int changesLeft;
        QStringList rows;
        const char *firstDescription;
    };
    // With three failed changes, Skip and Correct keep the log and the edited rows, Cancel and
    // Refresh go back to the loaded rows, and Merge keeps the edited rows but empties the log.
    const Case cases[] = {
        {ReconcileAction::Skip, 3, {"OSVAT", "WAPSC", "NOVO1"}, ""},
        {ReconcileAction::Correct, 3, {"OSVAT", "WAPSC", "NOVO1"}, ""},
        {ReconcileAction::Cancel, 0, {"OSVAT", "OSVSD", "WAPSC"}, "Ordens abertas"},
        {ReconcileAction::Refresh, 0, {"OSVAT", "OSVSD", "WAPSC"}, "Ordens abertas"},
        {ReconcileAction::Merge, 0, {"OSVAT", "WAPSC", "NOVO1"}, ""},
    };
    for (const Case &c : cases) {
        // Each case needs a fresh set, because reconcile alters the log and the rows.
        ClientDataSet ds;
        makeThreeChanges(ds);
        int calls = 0;
        ds.onReconcileError = [&](ClientDataSet &, const ReconcileError &) {
            ++calls;
            return c.action;
        };
        qxs::rpc::ApplyResult result;
        result.errorCount = 3;
        result.errors = {{0, 0, "a"}, {1, 0, "b"}, {2, 0, "c"}};
        ds.reconcile(result, -1);
        EXPECT_EQ(calls, 3);
        EXPECT_EQ(ds.changeCount(), c.changesLeft) << int(c.action);
        EXPECT_EQ(keys(ds), c.rows) << int(c.action);
        ds.first();
        // Reads OSVAT's description, the one column that shows whether the modification survived
        // or was undone.
        EXPECT_EQ(ds.field("DES_PROCESSO").asString(), c.firstDescription) << int(c.action);
    }

    // Abort: the handler is not asked again and every failed change stays.
    ClientDataSet aborted;
    makeThreeChanges(aborted);
    int calls = 0;
    aborted.onReconcileError = [&](ClientDataSet &, const ReconcileError &) {
        ++calls;
        return ReconcileAction::Abort;
    };
    qxs::rpc::ApplyResult result;
    result.errorCount = 2;
    // Change 1 has no error here, so it counts as applied and leaves the log.
    result.errors = {{0, 0, "a"}, {2, 0, "c"}};
    aborted.reconcile(result, -1);
    EXPECT_EQ(calls, 1);
    // Three changes less the applied delete; the insert stays although the handler never saw its
    // error.
    EXPECT_EQ(aborted.changeCount(), 2);
}

TEST(ChangeLog, ErrorsBeyondTheLimitMeanNothingWasAppliedSoTheWholeLogStays) {
    ClientDataSet ds;
    makeThreeChanges(ds);
    qxs::rpc::ApplyResult result;
    result.errorCount = 1;
    result.errors = {{2, 0, "conflito"}};
    // One error exceeds a limit of 0, so not even the two changes without an error leave the log.
    EXPECT_EQ(ds.reconcile(result, 0), 1);
    EXPECT_EQ(ds.changeCount(), 3);

    // The same answer under a limit of 1: the two others are applied.
    EXPECT_EQ(ds.reconcile(result, 1), 1);
    EXPECT_EQ(ds.changeCount(), 1);
    EXPECT_EQ(ds.deltaData().changes[0].kind, ChangeKind::Insert);
}

TEST(ChangeLog, EditAfterAFailedApplyChangesThePendingRow) {
    // The editors' pattern: a post that the server refused goes back into edit mode on the same row.
    ClientDataSet ds;
    ds.loadPacket(processPacket());
    ds.edit();
    ds.field("PRIORIDADE").setValue(Value(7));
    ds.post();
    qxs::rpc::ApplyResult refused;
    refused.errorCount = 1;
    refused.errors = {{0, 0, "erro"}};
    // No handler is set, so the refused modification stays in the log and the row keeps its 7.
    ds.reconcile(refused, -1);
    ds.edit();
    EXPECT_EQ(ds.field("PRIORIDADE").asInteger(), 7);
    ds.field("PRIORIDADE").setValue(Value(8));
    ds.post();
    ASSERT_EQ(ds.changeCount(), 1);
    const Change c = ds.deltaData().changes[0];
    // The original is still the 1 that was loaded, not the refused 7: both edits count as one
    // change from 1 to 8.
    EXPECT_EQ(c.original[2], Value(1));
    EXPECT_EQ(c.cells[2], set(Value(8)));
}
