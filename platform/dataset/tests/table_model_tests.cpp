// The table model shows a data set's rows in a grid (offscreen) and follows its changes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

#include "dataset/table_model.h"
#include "test_fields.h"

using namespace qxs::dataset;
using namespace qxs::dataset::testing;
using qxs::db::Value;

namespace {

// Reads the default display role, so the tests compare the formatted texts a user would see, in
// the order of the model's rows.
QStringList shownColumn(const QTableView &view, int column) {
    QStringList texts;
    const QAbstractItemModel *model = view.model();
    for (int row = 0; row < model->rowCount(); ++row) texts << model->index(row, column).data().toString();
    return texts;
}

}  // namespace

TEST(TableModel, AGridShowsTheVisibleRowsWithCaptionsAndFormats) {
    ClientDataSet users;
    users.setFieldDefs(usersFields());
    users.setLogChanges(false);
    // The order comes from the set, not from the grid: of the IDs loaded as 12, 3, 5 the filter
    // drops 3 for its empty name, and the index leaves 5 before 12.
    users.setIndexFieldNames("ID");
    users.setFilter([](const RecordView &r) { return r.asString("USER_NAME") != ""; });
    users.setFiltered(true);
    Packet packet;
    packet.fields = usersFields();
    packet.rows = {userRow(12, "Ajustor"), userRow(3, ""), userRow(5, "Vigilo")};
    users.loadPacket(packet);

    // Set, model and view are declared in this order so that they are destroyed in reverse, each
    // before what it reads from.
    TableModel model(users);
    model.setColumns({{"ID", "Id"}, {"USER_NAME", "Nome Usuário"}, {"COMPUTER_NAME", "Nome Computador"}});
    model.setReadOnly(true);
    QTableView view;
    view.setModel(&model);
    view.resize(600, 200);
    view.show();
    // Lets the window be shown and laid out before the test asks for the rectangle of a cell.
    QApplication::processEvents();

    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Nome Usuário");
    EXPECT_EQ(shownColumn(view, 0), QStringList({"5", "12"}));
    EXPECT_EQ(shownColumn(view, 1), QStringList({"Vigilo", "Ajustor"}));
    // An integer field is aligned to the right.
    EXPECT_EQ(model.index(0, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_FALSE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(view.visualRect(model.index(1, 1)).isValid());

    // A refresh that replaces the rows shows up in the grid.
    packet.rows = {userRow(1, "Envidor")};
    // Only the set is touched: the model has to notice by itself that two visible rows became one.
    users.loadPacket(packet);
    QApplication::processEvents();
    EXPECT_EQ(shownColumn(view, 1), QStringList({"Envidor"}));
}

TEST(TableModel, EditsThroughTheGridPostToTheSet) {
    ClientDataSet ds;
    FieldDef when = fieldOf("HORA_INICIAL", FieldType::DateTime);
    // The grid shows the time alone, while the edit role gives the full text, so that opening the
    // editor does not lose the date.
    when.displayFormat = "HH:nn:ss";
    ds.setFieldDefs({fieldOf("PROCESSO", FieldType::String, 15), when});
    ds.createDataSet();
    ds.append();
    ds.field("PROCESSO").setValue(Value("OSVAT"));
    ds.field("HORA_INICIAL").setAsString("05/03/2024 07:08:09");
    ds.post();
    // Clears the log of the appended row, so that the count of 1 below comes from the grid's edit
    // alone.
    ds.mergeChangeLog();

    TableModel model(ds);
    // Without setColumns() the model shows a column for each field of the set.
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.index(0, 1).data().toString(), "07:08:09");
    EXPECT_EQ(model.index(0, 1).data(Qt::EditRole).toString(), "05/03/2024 07:08:09");

    // One call edits and posts: the change is already in the log when it returns.
    EXPECT_TRUE(model.setData(model.index(0, 0), "OSVSD"));
    EXPECT_EQ(ds.field("PROCESSO").asString(), "OSVSD");
    EXPECT_EQ(ds.changeCount(), 1);
    EXPECT_EQ(model.index(0, 0).data().toString(), "OSVSD");

    // A value that does not convert is refused and the row stays as it was.
    EXPECT_FALSE(model.setData(model.index(0, 1), "amanhã"));
    // Browse shows that the failed edit was not left open on the row.
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(model.index(0, 1).data().toString(), "07:08:09");
}

TEST(TableModel, AReadOnlyColumnIsNotEditedInTheGrid) {
    ClientDataSet ds;
    ds.setFieldDefs({fieldOf("ENDERECOWEB", FieldType::String, 50), fieldOf("TESTE", FieldType::String, 10)});
    ds.createDataSet();
    ds.append();
    ds.field("ENDERECOWEB").setValue(Value("http://a"));
    ds.field("TESTE").setValue(Value("OK"));
    ds.post();

    TableModel model(ds);
    // The last value marks TESTE as read only; ENDERECOWEB leaves it out and stays editable. The
    // model as a whole is not set to read only here.
    model.setColumns({{"ENDERECOWEB"}, {"TESTE", {}, 0, true}});
    EXPECT_TRUE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsEditable));
    // The model refuses the value itself, so code that writes without asking for the flags is held
    // back too.
    EXPECT_FALSE(model.setData(model.index(0, 1), "PENDENTE"));
    EXPECT_EQ(ds.field("TESTE").asString(), "OK");
    EXPECT_TRUE(model.setData(model.index(0, 0), "http://b"));
    EXPECT_EQ(ds.field("ENDERECOWEB").asString(), "http://b");
}
