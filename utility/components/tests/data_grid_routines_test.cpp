// DLL_OrdenaGrid and DLL_GridZebrado on a shown DataGrid over a client data set.
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTest>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <stdexcept>

#include "dataset/data_source.h"
#include "rtl/errors.h"
#include "testsupport/screenshot.h"
#include "utility/components/grid_routines.h"
#include "widgets/data_grid.h"

using namespace qxs::utility;
using namespace qxs::dataset;
using namespace qxs::widgets;

namespace {

FieldDef def(const QString &name, FieldType type = FieldType::String) {
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = 20;
    return f;
}

// A shown grid over a client data set with three rows. The members are destroyed in reverse order,
// so the grid goes before its source and the source before the set it points to.
class Grid : public ::testing::Test {
protected:
    void SetUp() override {
        FieldDef calc = def("TOTAL", FieldType::Integer);
        calc.calculated = true;
        Packet p;
        // CIDADE_ORD and _ORDEMLINHA are in the data but are not grid columns. The values of
        // CIDADE_ORD differ from the alphabetical order of the cities: they give Bruno, Carla,
        // Ana, where the names of the cities would give Bruno, Ana, Carla.
        p.fields = {def("NOME"), def("CIDADE"), def("CIDADE_ORD", FieldType::Integer),
                    def("_ORDEMLINHA", FieldType::Integer), calc};
        p.rows = {{"Carla", "Recife", 2, 3, 1}, {"Ana", "Natal", 3, 1, 2}, {"Bruno", "Belém", 1, 2, 3}};
        set.loadPacket(p);
        grid.setDataSource(&source);
        grid.setColumns({{"NOME", "Nome"}, {"CIDADE", "Cidade"}, {"TOTAL", "Total"}});
        grid.resize(400, 200);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    // Where a click on grid cell (column, row) lands, in the grid's coordinates.
    QPoint title(int column) {
        // Columns count from 1 here and from 0 in the view, hence the subtraction; the 5 pixels
        // keep the point inside the column, off its border.
        const QRect header = grid.horizontalHeader()->geometry();
        return {header.left() + grid.columnViewportPosition(column - 1) + 5, header.center().y()};
    }
    QPoint cell(int column, int row) {
        const QRect cells = grid.viewport()->geometry();
        return {cells.left() + grid.columnViewportPosition(column - 1) + 5,
                cells.top() + grid.rowViewportPosition(row - 1) + 5};
    }
    // Calls the routine directly with the coordinates; no mouse event is sent.
    void click(QPoint at) { ordenaGrid(grid, at.x(), at.y()); }
    QString titles() {
        QStringList t;
        for (int i = 0; i < grid.columnCount(); ++i) t << grid.columnTitle(i);
        return t.join('|');
    }
    // Reads the first column from the model from top to bottom, so the result shows the order in
    // which the rows now stand.
    QString names() {
        QStringList n;
        for (int row = 0; row < grid.model()->rowCount(); ++row) n << grid.model()->index(row, 0).data().toString();
        return n.join(',');
    }

    ClientDataSet set;
    DataSource source{&set};
    DataGrid grid;
};

}  // namespace

TEST_F(Grid, ATitleClickSortsByThePreferredOrderAndMarksTheColumn) {
    click(title(1));
    EXPECT_EQ(set.indexFieldNames(), "_ORDEMLINHA;NOME");
    EXPECT_EQ(titles(), "Nome[*]|Cidade|Total");
    EXPECT_EQ(names(), "Ana,Bruno,Carla");
    click(title(2));
    EXPECT_EQ(set.indexFieldNames(), "CIDADE_ORD");
    EXPECT_EQ(titles(), "Nome|Cidade[*]|Total");
    EXPECT_EQ(names(), "Bruno,Carla,Ana");
    // A repeated click keeps the single mark and must not add a second one to the title.
    click(title(2));
    EXPECT_EQ(titles(), "Nome|Cidade[*]|Total");
}

TEST_F(Grid, WithoutTheOrderFieldsTheColumnsOwnFieldSorts) {
    // A packet without the two order fields leaves only CIDADE itself to sort by, which puts Natal
    // before Recife.
    Packet p;
    p.fields = {def("NOME"), def("CIDADE")};
    p.rows = {{"Carla", "Recife"}, {"Ana", "Natal"}};
    set.loadPacket(p);
    click(title(2));
    EXPECT_EQ(set.indexFieldNames(), "CIDADE");
    EXPECT_EQ(names(), "Ana,Carla");
}

TEST_F(Grid, ClicksOutsideTheTitlesAndOnACalculatedFieldLeaveTheOrder) {
    click(title(1));
    // The corner above the row headers: level with the titles but left of the first column, so
    // height alone does not make a click a title click.
    const QPoint indicator(grid.verticalHeader()->geometry().center().x(), title(1).y());
    for (QPoint at : {cell(1, 1), cell(2, 3), indicator, QPoint(grid.verticalHeader()->geometry().center().x(),
                                                                cell(1, 2).y())}) {
        click(at);
        EXPECT_EQ(set.indexFieldNames(), "_ORDEMLINHA;NOME");
        EXPECT_EQ(titles(), "Nome[*]|Cidade|Total");
    }
    // A calculated field cannot be sorted by, so the index stays, yet the mark is taken off the
    // previous column and is not given to this one.
    click(title(3));
    EXPECT_EQ(set.indexFieldNames(), "_ORDEMLINHA;NOME");
    EXPECT_EQ(titles(), "Nome|Cidade|Total");
}

TEST_F(Grid, AnotherClassIsAnInvalidCast) {
    // A table widget is not a DataGrid, and both routines must refuse it instead of working on the
    // wrong class.
    QTableWidget plain(2, 2);
    EXPECT_THROW(ordenaGrid(plain, 1, 1), qxs::rtl::EInvalidCast);
    EXPECT_THROW(gridZebrado(set, plain, QRect(0, 0, 5, 5), 0, 0, 0), qxs::rtl::EInvalidCast);
}

TEST_F(Grid, EvenRecordsArePaintedInTheStripeColour) {
    Packet p;
    p.fields = {def("NOME")};
    for (int i = 0; i < 4; ++i) p.rows.push_back({qxs::db::Value(QString("Linha %1").arg(i + 1))});
    set.loadPacket(p);
    grid.setColumns({});
    grid.OnDrawColumnCell = [&](const QRect &rect, int dataColumn, int column, int state) {
        gridZebrado(set, grid, rect, dataColumn, column, state);
    };
    // Rows count from 0, so this selects record 4: an even record that would have the stripe if it
    // were not selected.
    grid.selectRow(3);
    QApplication::processEvents();
    const QString file = qxs::testing::saveScreenshot("grid_zebrado", grid);
    ASSERT_FALSE(file.isEmpty());
    const QImage shot(file);
    const QColor stripe(223, 239, 255);
    // Row positions are relative to the viewport while the screenshot shows the whole grid, hence
    // the mapping. The sample lies 3 pixels below the row's top at the column's middle, to keep
    // clear of the text.
    const auto colourOfRow = [&](int row) {
        const int middle = grid.columnViewportPosition(0) + grid.columnWidth(0) / 2;
        const QPoint at = grid.viewport()->mapTo(&grid, QPoint(middle, grid.rowViewportPosition(row) + 3));
        return shot.pixelColor(at * shot.devicePixelRatio());
    };
    EXPECT_EQ(colourOfRow(1), stripe);  // record 2
    EXPECT_NE(colourOfRow(0), stripe);  // record 1
    EXPECT_NE(colourOfRow(2), stripe);  // record 3
    EXPECT_NE(colourOfRow(3), stripe);  // record 4, selected
}

TEST_F(Grid, AnErrorInTheDrawingEventStaysInsideThePainting) {
    int calls = 0;
    grid.OnDrawColumnCell = [&](const QRect &, int, int, int) {
        ++calls;
        throw std::runtime_error("falha ao desenhar");
    };
    // The grab paints at once, so an exception leaving the paint code would surface here. The call
    // count proves that the handler ran and threw; without it the test could pass with nothing
    // drawn.
    const QImage shot = grid.viewport()->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_GT(calls, 0);
}
