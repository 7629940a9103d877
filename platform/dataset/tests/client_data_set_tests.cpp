// The client data set as a cursor over rows: field access, edit states, events, index and filter.
#include <gtest/gtest.h>

#include <QStringList>

#include "dataset/client_data_set.h"
#include "test_fields.h"

using namespace qxs::dataset;
using namespace qxs::dataset::testing;
using qxs::db::Value;

namespace {

// Visits the rows in index order and through the filter, if these are set. It moves the cursor and
// leaves it at eof, on the last row.
QStringList column(ClientDataSet &ds, const QString &name) {
    QStringList values;
    ds.first();
    while (!ds.eof()) {
        values << ds.field(name).asString();
        ds.next();
    }
    return values;
}

}  // namespace

TEST(ClientDataSet, WalksRowsAndReadsFieldsByNameIgnoringCase) {
    ClientDataSet ds;
    ds.loadPacket(processPacket());
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.field("processo").asString(), "OSVAT");
    EXPECT_EQ(column(ds, "PROCESSO"), QStringList({"OSVAT", "OSVSD", "WAPSC"}));
    EXPECT_TRUE(ds.eof());
    // The walk in column() has just run past the end, and the record number still names row 3.
    // That is why prior() lands on row 2.
    EXPECT_EQ(ds.recNo(), 3);  // eof stays on the last row
    ds.prior();
    EXPECT_EQ(ds.field("PROCESSO").asString(), "OSVSD");
    EXPECT_TRUE(ds.field("PRIORIDADE").isNull());
    // NULL reads as 0 through asInteger, so isNull is what tells a missing priority from a real
    // zero.
    EXPECT_EQ(ds.field("PRIORIDADE").asInteger(), 0);
    // field() throws for an unknown name, while findField() answers with an empty optional for
    // callers that want to test first.
    EXPECT_THROW(ds.field("NAO_EXISTE"), DataSetError);
    EXPECT_FALSE(ds.findField("NAO_EXISTE").has_value());

    // The text "3" finds the integer 3, so the key need not have the field's type.
    EXPECT_TRUE(ds.locate("PRIORIDADE", Value("3")));
    EXPECT_EQ(ds.field("PROCESSO").asString(), "WAPSC");
    EXPECT_FALSE(ds.locate("PROCESSO", Value("XXXXX")));
    // A search that finds nothing leaves the cursor where it was.
    EXPECT_EQ(ds.field("PROCESSO").asString(), "WAPSC");
    // Field names are separated by semicolons and paired with the cells in the same order. A null
    // key matches a NULL field.
    EXPECT_TRUE(ds.locate("PRIORIDADE;PROCESSO", Cells{Value(), Value("OSVSD")}));
    EXPECT_EQ(ds.recNo(), 2);
    // Every pair has to match: no row has priority 1 together with OSVSD.
    EXPECT_FALSE(ds.locate("PRIORIDADE;PROCESSO", Cells{Value(1), Value("OSVSD")}));
    // Two names with a single value is an error, not a search by the first name.
    EXPECT_THROW(ds.locate("PRIORIDADE;PROCESSO", Cells{Value(1)}), DataSetError);
}

TEST(ClientDataSet, WritesOnlyWhileEditingAndConvertsToTheFieldType) {
    ClientDataSet ds;
    ds.loadPacket(processPacket());
    // The set is in Browse here, and a field can be written only after edit() or append().
    EXPECT_THROW(ds.field("DES_PROCESSO").setValue(Value("x")), DataSetError);
    ds.edit();
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    ds.field("PRIORIDADE").setAsString("42");
    EXPECT_EQ(ds.field("PRIORIDADE").value(), Value(42));
    // Text that is no number is refused at the write, before any post.
    EXPECT_THROW(ds.field("PRIORIDADE").setAsString("quarenta"), DataSetError);
    // An empty text clears an integer field to NULL; it does not become 0.
    ds.field("PRIORIDADE").setAsString("");
    EXPECT_TRUE(ds.field("PRIORIDADE").isNull());
    ds.post();
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_TRUE(ds.field("PRIORIDADE").isNull());
}

TEST(ClientDataSet, TextsFollowTheFormatSettings) {
    FieldDef amount = fieldOf("VALOR", FieldType::Decimal);
    amount.precision = 15;
    amount.scale = 2;
    ClientDataSet ds;
    ds.setFieldDefs({fieldOf("DATA", FieldType::Date), fieldOf("HORA", FieldType::DateTime), amount,
                     fieldOf("TAXA", FieldType::Float), fieldOf("ATIVO", FieldType::Boolean)});
    ds.createDataSet();
    ds.append();
    ds.field("DATA").setAsString("05/03/2024");
    ds.field("HORA").setAsString("05/03/2024 07:08:09");
    // The comma is the decimal separator. The field's scale of 2 turns "2,5" into 250 with two
    // decimal places, and asString drops the trailing zero again.
    ds.field("VALOR").setAsString("2,5");
    ds.field("TAXA").setValue(Value(0.25));
    ds.field("ATIVO").setValue(Value(1));
    ds.post();
    EXPECT_EQ(ds.field("DATA").value(), Value(QDate(2024, 3, 5)));
    EXPECT_EQ(ds.field("DATA").asString(), "05/03/2024");
    EXPECT_EQ(ds.field("HORA").asString(), "05/03/2024 07:08:09");
    EXPECT_EQ(ds.field("VALOR").value(), Value(qxs::db::Decimal{250, 2}));
    EXPECT_EQ(ds.field("VALOR").asString(), "2,5");
    EXPECT_EQ(ds.field("TAXA").asString(), "0,25");
    EXPECT_EQ(ds.field("ATIVO").asString(), "True");
    // A date without a time gives a whole number of days: 5 March 2024 lies 45356 days after 30
    // December 1899.
    EXPECT_DOUBLE_EQ(ds.field("DATA").asDateTime(), 45356.0);

    // In this format "nn" stands for the minutes. It shapes displayText, and 07:08:09 drops the
    // date that asString showed above.
    ds.setDisplayFormat("HORA", "HH:nn:ss");
    EXPECT_EQ(ds.field("HORA").displayText(), "07:08:09");
}

TEST(ClientDataSet, EventsFireInOrderAndARefusingBeforePostKeepsTheRowInEdit) {
    ClientDataSet ds;
    QStringList events;
    ds.afterOpen = [&](ClientDataSet &) { events << "afterOpen"; };
    // Runs while the new row is already open for writing, so the handler can fill in starting
    // values.
    ds.onNewRecord = [&](ClientDataSet &d) {
        events << "newRecord";
        d.field("DES_PROCESSO").setValue(Value("novo"));
    };
    // A returned text refuses the post and nullopt lets it go on. Refusing in the Edit state alone
    // lets the appended row through and stops the later edit.
    ds.beforePost = [&](ClientDataSet &d) -> std::optional<QString> {
        events << "beforePost";
        if (d.state() == DataSetState::Edit)
            return QString("Para alterar um agendamento, exclua e inclua novamente!");
        return std::nullopt;
    };
    ds.afterPost = [&](ClientDataSet &) { events << "afterPost"; };
    ds.afterDelete = [&](ClientDataSet &) { events << "afterDelete"; };
    ds.afterCancel = [&](ClientDataSet &) { events << "afterCancel"; };

    ds.loadPacket(processPacket());
    ds.append();
    EXPECT_EQ(ds.field("DES_PROCESSO").asString(), "novo");
    ds.field("PROCESSO").setValue(Value("NOVO1"));
    ds.post();
    EXPECT_EQ(ds.field("PROCESSO").asString(), "NOVO1");

    ds.first();
    ds.edit();
    ds.field("DES_PROCESSO").setValue(Value("mudado"));
    // Caught by hand because the text inside the exception is checked too; FAIL covers a post that
    // goes through.
    try {
        ds.post();
        FAIL() << "the post was not refused";
    } catch (const PostRefused &e) {
        EXPECT_EQ(e.text(), "Para alterar um agendamento, exclua e inclua novamente!");
    }
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    // The refused post loses nothing that was written. The cancel below is what brings the loaded
    // text back.
    EXPECT_EQ(ds.field("DES_PROCESSO").asString(), "mudado");
    ds.cancel();
    EXPECT_EQ(ds.field("DES_PROCESSO").asString(), "Ordens abertas");
    ds.deleteRecord();

    // The second "beforePost" has no "afterPost" behind it because that post was refused. Moving
    // the cursor and entering edit add nothing to the list.
    EXPECT_EQ(events, QStringList({"afterOpen", "newRecord", "beforePost", "afterPost", "beforePost",
                                   "afterCancel", "afterDelete"}));
}

TEST(ClientDataSet, RequiredFieldsMustHaveAValue) {
    ClientDataSet ds;
    ds.loadPacket(processPacket());
    ds.append();
    ds.field("DES_PROCESSO").setValue(Value("sem chave"));
    EXPECT_THROW(ds.post(), DataSetError);
    // The failed post leaves the row open, so the missing key can be filled in and the same row
    // posted again.
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    ds.field("PROCESSO").setValue(Value("CHAVE"));
    ds.post();
    EXPECT_EQ(ds.recordCount(), 4);
}

TEST(ClientDataSet, InMemoryTableKeepsItsIndexAndFilterAcrossPacketLoads) {
    ClientDataSet users;
    users.setFieldDefs(usersFields());
    // Index, filter and logging are set once, before the set is created, and have to hold for both
    // packets loaded below.
    users.setLogChanges(false);
    users.setIndexFieldNames("ID");
    users.setFilter([](const RecordView &r) { return r.asString("USER_NAME") != ""; });
    users.setFiltered(true);
    users.createDataSet();

    Packet first;
    first.fields = usersFields();
    first.rows = {userRow(7, "Ajustor"), userRow(3, ""), userRow(5, "Vigilo")};
    users.loadPacket(first);
    // Loaded as 7, 3, 5: the filter drops 3 and the index puts 5 before 7.
    EXPECT_EQ(column(users, "ID"), QStringList({"5", "7"}));

    // A new row goes to its place in the index; without a change log nothing is pending.
    users.append();
    users.field("ID").setValue(Value(6));
    users.field("USER_NAME").setValue(Value("Guardio"));
    users.post();
    EXPECT_EQ(users.field("ID").asInteger(), 6);
    // ID 6 goes between 5 and 7, the second visible position, and the cursor follows the row
    // there.
    EXPECT_EQ(users.recNo(), 2);
    EXPECT_EQ(users.changeCount(), 0);

    Packet second;
    second.fields = usersFields();
    second.rows = {userRow(9, "Envidor"), userRow(1, "Escutor"), userRow(4, "")};
    users.loadPacket(second);
    // The same index and filter apply to the second packet, loaded as 9, 1, 4. The rows of the
    // first one are gone.
    EXPECT_EQ(column(users, "ID"), QStringList({"1", "9"}));

    users.setFiltered(false);
    // Switching the filter off brings back row 4 while the index still sorts.
    EXPECT_EQ(column(users, "ID"), QStringList({"1", "4", "9"}));
    users.setIndexFieldNames("");
    // Without an index the rows stand in the order they were loaded.
    EXPECT_EQ(column(users, "ID"), QStringList({"9", "1", "4"}));
    EXPECT_THROW(users.setIndexFieldNames("NAO_EXISTE"), DataSetError);
    // The refused name leaves the previous index setting in place.
    EXPECT_EQ(users.indexFieldNames(), "");
}

TEST(ClientDataSet, ObserversHearDataChangesNotCursorMoves) {
    ClientDataSet ds;
    ds.loadPacket(processPacket());
    int heard = 0;
    const int id = ds.addObserver([&] { ++heard; });
    ds.next();
    ds.last();
    // Neither next() nor last() changes data, so observers are not called.
    EXPECT_EQ(heard, 0);
    ds.edit();
    ds.field("PRIORIDADE").setValue(Value(9));
    // A write during an edit is still provisional and could be cancelled; observers hear of it at
    // the post.
    EXPECT_EQ(heard, 0);
    ds.post();
    EXPECT_EQ(heard, 1);
    ds.removeObserver(id);
    ds.deleteRecord();
    // The delete is a data change, but the observer has been removed, so the count stays at 1.
    EXPECT_EQ(heard, 1);
}
