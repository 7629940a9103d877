// What a data set tells its listeners, the read-only switch, and the field data link of a control over a
// data source: showing the field, edit state, the modified mark and the write at the post.
#include <gtest/gtest.h>

#include <QStringList>

#include "dataset/data_source.h"
#include "dataset/field_data_link.h"
#include "test_fields.h"

using namespace qxs::dataset;
using namespace qxs::dataset::testing;

namespace {

// A negative field index means the record as a whole. With an index the event is about one column,
// so PRIORIDADE, the third field, gives "field 2".
QString eventName(DataEvent event, int field) {
    switch (event) {
        case DataEvent::RecordChanged:
            return field < 0 ? QStringLiteral("record") : QStringLiteral("field %1").arg(field);
        case DataEvent::StateChanged:
            return QStringLiteral("state");
        case DataEvent::UpdateRecord:
            return QStringLiteral("update");
    }
    return {};
}

// A control's side of a link: the text it shows and what the link asked of it.
struct FakeControl {
    FieldDataLink link;
    QString text;
    QStringList calls;

    // The callbacks are set before the link gets its source and field, so what binding triggers is
    // already recorded. They capture this, so a FakeControl must stay where it was built.
    explicit FakeControl(DataSource &source, const QString &field) {
        link.onDataChange = [this] {
            calls << "show";
            // The link has no field while the set is closed or the name is unknown; the control
            // then shows nothing.
            text = link.field() ? link.field()->asString() : QString();
        };
        link.onUpdateData = [this] {
            calls << "write";
            link.field()->setAsString(text);
        };
        link.onEditingChange = [this] { calls << (link.editing() ? "editing" : "browsing"); };
        link.setDataSource(&source);
        link.setFieldName(field);
    }
};

}  // namespace

TEST(DataListener, IsToldOfMovesStatesBufferWritesAndThePostInItsOrder) {
    ClientDataSet ds;
    QStringList heard;
    // The listener and the beforePost handler below append to the same list, which is what makes
    // their relative order testable.
    ds.addDataListener([&](DataEvent e, int f) { heard << eventName(e, f); });
    ds.loadPacket(processPacket());
    EXPECT_TRUE(heard.contains("state"));
    // The record event comes last, so a listener that shows the row does so once loading has
    // finished.
    EXPECT_EQ(heard.last(), "record");

    const auto hear = [&](auto action) {
        heard.clear();
        action();
        return heard;
    };
    EXPECT_EQ(hear([&] { ds.next(); }), QStringList({"record"}));
    // The next() above already moved to row 2.
    EXPECT_EQ(hear([&] { ds.setRecNo(2); }), QStringList());  // no move
    // One event for two calls: last() moves from row 2 to row 3, and next() finds nowhere to go.
    EXPECT_EQ(hear([&] { ds.last(); ds.next(); }), QStringList({"record"}));  // next at the end: no move
    EXPECT_EQ(hear([&] { ds.edit(); }), QStringList({"state"}));
    EXPECT_EQ(hear([&] { ds.field("PRIORIDADE").setAsString("7"); }), QStringList({"field 2"}));
    ds.beforePost = [&](ClientDataSet &) -> std::optional<QString> {
        heard << "beforePost";
        return std::nullopt;
    };
    // "update" comes before "beforePost" so that controls can hand over their text before the
    // handler examines the row.
    EXPECT_EQ(hear([&] { ds.post(); }), QStringList({"update", "beforePost", "state", "record"}));
    EXPECT_EQ(hear([&] { ds.append(); }), QStringList({"state", "record"}));
    EXPECT_EQ(hear([&] { ds.cancel(); }), QStringList({"state", "record"}));
    EXPECT_EQ(hear([&] { ds.close(); }), QStringList({"state", "record"}));
}

TEST(DataListener, ReadOnlySetRefusesEveryChangeButStillMoves) {
    ClientDataSet ds;
    ds.loadPacket(processPacket());
    ds.setReadOnly(true);
    EXPECT_THROW(ds.edit(), DataSetError);
    EXPECT_THROW(ds.append(), DataSetError);
    EXPECT_THROW(ds.insert(), DataSetError);
    // The delete has to be refused by itself, as it does not pass through the edit state.
    EXPECT_THROW(ds.deleteRecord(), DataSetError);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.recordCount(), 3);
    ds.next();
    EXPECT_EQ(ds.recNo(), 2);
    ds.setReadOnly(false);
    // The switch can be undone without loading the data again.
    ds.edit();
    EXPECT_EQ(ds.state(), DataSetState::Edit);
}

TEST(FieldDataLink, ShowsItsFieldOnMovesAndOnWritesOfThatFieldOnly) {
    ClientDataSet ds;
    DataSource source(&ds);
    // The name is in lower case on purpose: the link finds the field regardless of case. The set
    // is still closed, so there is no field yet.
    FakeControl control(source, "des_processo");
    EXPECT_FALSE(control.link.active());
    EXPECT_FALSE(control.link.field().has_value());
    EXPECT_FALSE(control.link.canModify());

    ds.loadPacket(processPacket());
    EXPECT_TRUE(control.link.active());
    EXPECT_EQ(control.text, "Ordens abertas");
    ds.next();
    EXPECT_EQ(control.text, "Ordens enviadas");

    control.calls.clear();
    ds.edit();
    ds.field("PRIORIDADE").setAsString("5");
    // The field event names column 2, and this link shows column 1, so the write to PRIORIDADE
    // adds no "show".
    EXPECT_EQ(control.calls, QStringList({"editing"}));  // another field: not shown again
    ds.field("DES_PROCESSO").setAsString("Outra");
    EXPECT_EQ(control.text, "Outra");
    ds.cancel();
    // The cancel restores the buffer, and the record event that follows makes the control show the
    // old text again.
    EXPECT_EQ(control.text, "Ordens enviadas");

    control.link.setFieldName("NAO_EXISTE");
    // The link is active because the set is open; whether its field exists is a separate question.
    EXPECT_TRUE(control.link.active());
    EXPECT_FALSE(control.link.field().has_value());
    EXPECT_EQ(control.text, "");
    // Without a field, edit() returns false instead of throwing, and the set is not put into edit
    // mode.
    EXPECT_FALSE(control.link.edit());
    EXPECT_EQ(ds.state(), DataSetState::Browse);
}

TEST(FieldDataLink, EditsWritesModifiedTextAtThePostAndResets) {
    ClientDataSet ds;
    ds.loadPacket(processPacket());
    DataSource source(&ds);
    FakeControl control(source, "DES_PROCESSO");
    FakeControl other(source, "PRIORIDADE");

    EXPECT_TRUE(control.link.edit());
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    // The edit state belongs to the data set, so a second link on the same source sees it too.
    EXPECT_TRUE(other.link.editing());
    control.text = "Digitado";
    // Typing alone does not mark the link. Without this call the post would not write the text, as
    // the other control shows.
    control.link.modified();
    // This handler stays in place for the second post below, where it also proves that the
    // discarded text was not written.
    ds.beforePost = [&](ClientDataSet &d) -> std::optional<QString> {
        EXPECT_EQ(d.field("DES_PROCESSO").asString(), "Digitado");  // written before beforePost
        return std::nullopt;
    };
    other.calls.clear();
    ds.post();
    EXPECT_FALSE(other.calls.contains("write"));  // not modified: not written
    EXPECT_FALSE(control.link.isModified());
    EXPECT_EQ(ds.field("DES_PROCESSO").asString(), "Digitado");
    EXPECT_EQ(ds.changeCount(), 1);

    control.link.edit();
    control.text = "Descartado";
    control.link.modified();
    // Shows the field's value again and drops the modified mark, so the post that follows writes
    // nothing from this control.
    control.link.reset();
    EXPECT_EQ(control.text, "Digitado");
    EXPECT_FALSE(control.link.isModified());
    ds.post();
    EXPECT_EQ(ds.field("DES_PROCESSO").asString(), "Digitado");
}

TEST(FieldDataLink, CannotModifyAReadOnlyOrClosedSetAndOutlivesItsSource) {
    ClientDataSet ds;
    ds.loadPacket(processPacket());
    // Held by pointer so that the source can be destroyed while the link is still alive.
    auto source = std::make_unique<DataSource>(&ds);
    FakeControl control(*source, "PROCESSO");
    ds.setReadOnly(true);
    // Read-only blocks changes, not reading: the field is still there to be shown.
    EXPECT_TRUE(control.link.field().has_value());
    EXPECT_FALSE(control.link.canModify());
    EXPECT_FALSE(control.link.edit());
    ds.setReadOnly(false);
    EXPECT_TRUE(control.link.canModify());
    ds.close();
    EXPECT_FALSE(control.link.canModify());
    EXPECT_EQ(control.text, "");

    ds.loadPacket(processPacket());
    // The link survives a close and picks up its field again by name when the set reopens.
    EXPECT_EQ(control.text, "OSVAT");
    source.reset();
    // Destroying the source clears the pointer in the link, so the link does not keep a dangling
    // one.
    EXPECT_EQ(control.link.dataSource(), nullptr);
    EXPECT_FALSE(control.link.active());
    ds.next();  // the set no longer reaches the link
    // The cursor is now on another row; a link still connected would show that row's key.
    EXPECT_EQ(control.text, "");
}
