// A grid and a navigator bound, as a form binds them at construction, to a source that has no data set yet:
// they show and drive the set put into the source later, follow it when it is replaced, and let go of a set
// taken away and of a source that goes. Driven by clicks and keys.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "dataset/data_source.h"
#include "widgets/data_grid.h"
#include "widgets/data_navigator.h"

using namespace qxs::dataset;
using namespace qxs::widgets;

namespace {

// Fills a set with one row per pair, in the order given. The second field starts as a copy of the
// first, so both are strings of size 50 and differ in name alone.
void loadServices(ClientDataSet &set, const QList<QPair<QString, QString>> &rows) {
    Packet p;
    FieldDef servico;
    servico.name = "NOME_SERVICO";
    servico.type = FieldType::String;
    servico.size = 50;
    FieldDef metodo = servico;
    metodo.name = "NOME_METODO";
    p.fields = {servico, metodo};
    for (const auto &[s, m] : rows) p.rows.push_back({qxs::db::Value(s), qxs::db::Value(m)});
    set.loadPacket(std::move(p));
}

class BoundBeforeItsSetIsRead : public ::testing::Test {
protected:
    // Both sets are loaded, but neither is put into the source: the grid and navigator are bound
    // while it is still empty, and a test chooses when a set arrives.
    void SetUp() override {
        loadServices(services, {{"BusinessPartnerData", "AliveTest"},
                                {"CustomerVehicleData", "ConsultaVeiculo"},
                                {"WorkshopOrder", "CalculaOrdemServico"}});
        loadServices(others, {{"ClaimProcessing", "Notification"}, {"ShopData", "ConsultaLoja"}});
        auto *layout = new QVBoxLayout(&window);
        grid = new DataGrid(&window);
        grid->setColumns({{"NOME_SERVICO", "Nome do Serviço"}, {"NOME_METODO", "Método"}});
        navigator = new DataNavigator(&window);
        layout->addWidget(grid);
        layout->addWidget(navigator);
        grid->setDataSource(source.get());
        navigator->setDataSource(source.get());
        window.resize(600, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
    // grid. The grid needs a model, and the row must be in view, which the window size set above
    // allows for.
    void clickRow(int row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QString shown(int row, int column) const { return grid->model()->index(row, column).data().toString(); }

    ClientDataSet services;
    ClientDataSet others;
    // Held by pointer so that a test can destroy the source while the controls still exist.
    // Declared before the window, it otherwise outlives them.
    std::unique_ptr<DataSource> source = std::make_unique<DataSource>();
    QWidget window;
    DataGrid *grid = nullptr;
    DataNavigator *navigator = nullptr;
};

TEST_F(BoundBeforeItsSetIsRead, TheSetPutInLaterIsShownAndDriven) {
    EXPECT_FALSE(navigator->button(DataNavigator::nbNext)->isEnabled());
    source->setDataSet(&services);

    // An ASSERT, because the lines below dereference the model and must not run on null.
    ASSERT_NE(grid->model(), nullptr);
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "Nome do Serviço");
    EXPECT_EQ(shown(2, 0), "WorkshopOrder");
    EXPECT_EQ(grid->dataSet(), &services);

    QTest::mouseClick(navigator->button(DataNavigator::nbNext), Qt::LeftButton);
    EXPECT_EQ(services.recNo(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 1);

    // Grid rows count from 0 and record numbers from 1, so row 2 is record 3, the last of three,
    // and there is no next record to offer.
    clickRow(2);
    EXPECT_EQ(services.recNo(), 3);
    EXPECT_FALSE(navigator->button(DataNavigator::nbNext)->isEnabled());

    grid->setFocus();
    // The key moves the grid's row, the row moves the cursor, and the cursor turns the Next button
    // on again.
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(services.recNo(), 2);
    EXPECT_TRUE(navigator->button(DataNavigator::nbNext)->isEnabled());
}

TEST_F(BoundBeforeItsSetIsRead, AReplacedSetIsFollowedAndTheOldOneLetGo) {
    source->setDataSet(&services);
    // Leaves the first set on record 2 of 3. If the Last button still drove it after the
    // replacement, it would stand on 3.
    clickRow(1);
    source->setDataSet(&others);

    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(shown(0, 0), "ClaimProcessing");
    QTest::mouseClick(navigator->button(DataNavigator::nbLast), Qt::LeftButton);
    EXPECT_EQ(others.recNo(), 2);
    EXPECT_EQ(services.recNo(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 1);

    // If the grid still followed this set, its move to the first record would pull the selection
    // from row 1 to row 0.
    services.first();  // the set let go moves nothing on the form
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_FALSE(navigator->button(DataNavigator::nbLast)->isEnabled());

    source->setDataSet(nullptr);
    EXPECT_EQ(grid->dataSet(), nullptr);
    EXPECT_EQ(grid->model(), nullptr);
    for (int b = 0; b < DataNavigator::kButtonCount; ++b)
        EXPECT_FALSE(navigator->button(DataNavigator::NavigateBtn(b))->isEnabled()) << b;
    // A click on a disabled button does nothing, so the set just taken away stays on record 2.
    QTest::mouseClick(navigator->button(DataNavigator::nbFirst), Qt::LeftButton);
    EXPECT_EQ(others.recNo(), 2);
}

TEST_F(BoundBeforeItsSetIsRead, ASourceThatGoesIsLetGo) {
    source->setDataSet(&services);
    // The source dies while both controls point at it and the set lives on. They must end with
    // null pointers, not dangling ones.
    source.reset();
    EXPECT_EQ(grid->dataSource(), nullptr);
    EXPECT_EQ(navigator->dataSource(), nullptr);
    EXPECT_EQ(grid->dataSet(), nullptr);
    services.last();  // neither control listens to the set any more
    EXPECT_FALSE(navigator->button(DataNavigator::nbFirst)->isEnabled());
    // Unbinding after the source has gone must work without reaching for the destroyed object.
    grid->setDataSource(nullptr);
    navigator->setDataSource(nullptr);
}

}  // namespace
