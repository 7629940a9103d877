// The data grid's current row and the set's cursor: a row chosen moves the cursor (posting an edit first), a
// move of the cursor selects its row, and the rows read again keep the cursor's row selected.
#include <gtest/gtest.h>

#include <QTest>

#include "dataset/data_source.h"
#include "widgets/data_grid.h"

using namespace qxs::dataset;
using namespace qxs::widgets;

namespace {

class DataGridCursor : public ::testing::Test {
protected:
    void SetUp() override {
        Packet p;
        FieldDef nome;
        nome.name = "NOME";
        nome.type = FieldType::String;
        nome.size = 10;
        p.fields = {nome};
        p.rows = {{qxs::db::Value("a")}, {qxs::db::Value("b")}, {qxs::db::Value("c")}};
        set.loadPacket(std::move(p));
        grid.setDataSource(&source);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    ClientDataSet set;
    DataSource source{&set};
    DataGrid grid;
};

TEST_F(DataGridCursor, TheChosenRowIsTheCurrentRecordBothWays) {
    EXPECT_EQ(grid.currentIndex().row(), 0);
    grid.setCurrentIndex(grid.model()->index(2, 0));
    EXPECT_EQ(set.recNo(), 3);
    set.prior();
    EXPECT_EQ(grid.currentIndex().row(), 1);
    set.first();
    EXPECT_EQ(grid.currentIndex().row(), 0);
}

TEST_F(DataGridCursor, LeavingAnEditedRowPostsIt) {
    set.edit();
    set.field("NOME").setAsString("x");
    grid.setCurrentIndex(grid.model()->index(1, 0));
    EXPECT_EQ(set.state(), DataSetState::Browse);
    EXPECT_EQ(set.recNo(), 2);
    EXPECT_EQ(set.valueAt(0, 0).toString(), "x");
}

TEST_F(DataGridCursor, ARowAppendedIsSelectedWhenPosted) {
    set.append();
    set.field("NOME").setAsString("d");
    set.post();
    EXPECT_EQ(grid.model()->rowCount(), 4);
    EXPECT_EQ(grid.currentIndex().row(), set.recNo() - 1);
    grid.setDataSource(nullptr);
    set.first();  // a grid let go of its source follows nothing
    EXPECT_EQ(grid.model(), nullptr);
}

}  // namespace
