// Grids sized to what they hold: titles and values shown whole up to the limit, a longer value elided with
// its whole text as the tooltip, a column kept whole past the limit, a width set by the user or the program
// kept, the columns sized again when the rows change; the same for a plain table widget of a form. The window
// checks catch a cut text and an English button text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include "dataset/data_source.h"
#include "testsupport/screenshot.h"
#include "testsupport/window_checks.h"
#include "widgets/column_fit.h"
#include "widgets/data_grid.h"

using namespace qxs::dataset;
using namespace qxs::widgets;
using qxs::testing::noElidedGridText;
using qxs::testing::noEnglishButtons;

namespace {

// Far beyond the 40 characters of the limit, so a column sized in the usual way has to cut it.
const QString kLongDescription = QStringLiteral(
    "Consulta os dados cadastrais do parceiro comercial pelo CNPJ ou CPF informado pela montadora");

// A shown, read-only grid over two records. Row 0 holds the long description that gets cut, row 1
// a short one that fits, and the tests edit row 0 to see the columns follow.
class GridOfTheLog : public ::testing::Test {
protected:
    void SetUp() override {
        Packet p;
        FieldDef usuario;
        usuario.name = "NOME_USUARIO";
        usuario.type = FieldType::String;
        usuario.size = 60;
        FieldDef processo = usuario;
        processo.name = "DES_PROCESSO";
        processo.size = 200;
        FieldDef status = usuario;
        status.name = "ULTIMO_STATUS";
        status.size = 1;
        p.fields = {usuario, processo, status};
        p.rows = {{qxs::db::Value("Administrador do Sistema"), qxs::db::Value(kLongDescription), qxs::db::Value("S")},
                  {qxs::db::Value("Operador"), qxs::db::Value("Envio de ordem de serviço"), qxs::db::Value("E")}};
        set.loadPacket(std::move(p));
        auto *layout = new QVBoxLayout(&window);
        grid = new DataGrid(&window);
        grid->setObjectName("grdLog");
        grid->setReadOnly(true);
        grid->setColumns({{"NOME_USUARIO", "Nome Usuário"},
                          {"DES_PROCESSO", "Descrição do Processo"},
                          {"ULTIMO_STATUS", "Último Status"}});
        grid->setDataSource(&source);
        layout->addWidget(grid);
        window.resize(900, 250);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    int width(int column) const { return grid->horizontalHeader()->sectionSize(column); }
    // The bare width of the text without the cell's margins. The tests therefore ask for a column
    // strictly wider than this, as an equal width would still cut the text.
    int neededFor(const QString &text) const {
        return grid->fontMetrics().horizontalAdvance(text);
    }
    // Sends the viewport the event that a resting mouse would cause over the cell's centre. An
    // empty string means no tooltip is up; one still visible from an earlier call would be
    // returned as well.
    QString toolTipAt(int row, int column) {
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QHelpEvent help(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(grid->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    // Members go in reverse order: the window with its grid first, then the source, then the set,
    // so none outlives what it points to.
    ClientDataSet set;
    DataSource source{&set};
    QWidget window;
    DataGrid *grid = nullptr;
};

TEST_F(GridOfTheLog, TitlesAndValuesShowWholeUpToTheLimit) {
    EXPECT_FALSE(qxs::testing::saveScreenshot("data_grid_columns", window).isEmpty());
    // Passes although the description is cut: this check accepts a value beyond the character
    // limit in a column that has its full permitted width.
    EXPECT_TRUE(noElidedGridText(window));
    EXPECT_GT(width(0), neededFor("Administrador do Sistema"));
    EXPECT_GT(width(2), neededFor("Último Status"));
    EXPECT_EQ(width(1), maxColumnWidth(*grid));
    // Makes sure the description really needs more than the limit; otherwise the width found above
    // would prove little.
    EXPECT_LT(maxColumnWidth(*grid), neededFor(kLongDescription));
}

// The limit has two measures. Up to 40 characters a value gets the pixels it needs, even past
// maxColumnWidth; from 41 characters on the column stops at maxColumnWidth.
TEST_F(GridOfTheLog, AValueOfAtMostTheLimitsCharactersShowsWholeEvenWhenWider) {
    // Upper-case texts need more than the limit's average characters; only a longer text is cut at the limit.
    struct Case {
        QString text;
        bool whole;
    };
    const QString forty = QStringLiteral("WARRANTYPROCESSING.SETCLAIMSTATUS.WMWMWM");
    // Ties the sample to the constant: with another limit the cases below would no longer lie on
    // its two sides.
    ASSERT_EQ(forty.size(), kMaxColumnChars);
    const Case cases[] = {
        {forty, true},
        {QString(kMaxColumnChars, QLatin1Char('W')), true},
        {forty + QLatin1Char('W'), false},
        {kLongDescription, false},
    };
    for (const Case &c : cases) {
        set.first();
        set.edit();
        set.field("DES_PROCESSO").setAsString(c.text);
        set.post();
        // Lets pending events run before the column is measured.
        QApplication::processEvents();
        // Every case is wider than the pixel limit, so the number of characters alone decides the
        // outcome.
        ASSERT_GT(neededFor(c.text), maxColumnWidth(*grid)) << c.text.toStdString();
        if (c.whole)
            EXPECT_GT(width(1), neededFor(c.text)) << c.text.toStdString();
        else
            EXPECT_EQ(width(1), maxColumnWidth(*grid)) << c.text.toStdString();
        EXPECT_TRUE(noElidedGridText(window)) << c.text.toStdString();
        // wholeGridText is the stricter check: it also reports a cut that the limit permits, while
        // noElidedGridText passes in all four cases.
        EXPECT_EQ(bool(qxs::testing::wholeGridText(window)), c.whole) << c.text.toStdString();
    }
    // The checks see such a value cut by a column held at the limit.
    set.first();
    set.edit();
    set.field("DES_PROCESSO").setAsString(forty);
    set.post();
    QApplication::processEvents();
    // Forces the 40-character value into the pixel limit. It is short enough to have a right to
    // its full width, so the check must now fail.
    grid->setColumnWidth(1, maxColumnWidth(*grid));
    EXPECT_FALSE(noElidedGridText(window));
}

TEST_F(GridOfTheLog, TheGridAsksForTheWidthOfAllItsColumns) {
    // At the size the window itself asks for, no column may need scrolling.
    window.resize(window.sizeHint());
    QApplication::processEvents();
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0)
        << "every column is in sight at the window's own size";
    EXPECT_GE(grid->sizeHint().width(), grid->horizontalHeader()->length() + grid->verticalHeader()->width());
    // A value that widens a column widens the grid's hint.
    const int before = grid->sizeHint().width();
    set.first();
    set.edit();
    // At 38 characters the new name is longer than the old one but within the limit, so it widens
    // the column instead of being cut.
    set.field("NOME_USUARIO").setAsString("Administrador do Sistema de Integração");
    set.post();
    QApplication::processEvents();
    EXPECT_GT(grid->sizeHint().width(), before);
}

TEST_F(GridOfTheLog, ACutValueShowsWholeAsItsTooltip) {
    // Values shown whole have no tooltip (asked first: a tooltip shown goes only after a delay).
    EXPECT_EQ(toolTipAt(1, 1), QString());
    EXPECT_EQ(toolTipAt(0, 0), QString());
    // The one cell asked here whose value is cut, so the tooltip has to carry the text in full.
    EXPECT_EQ(toolTipAt(0, 1), kLongDescription);
}

// An edit posted to the set is enough to widen the column; the test calls no fit of its own.
TEST_F(GridOfTheLog, TheColumnsFollowTheRows) {
    set.first();
    set.edit();
    set.field("NOME_USUARIO").setAsString("Administrador do Sistema de Integração");
    set.post();
    QApplication::processEvents();
    EXPECT_GT(width(0), neededFor("Administrador do Sistema de Integração"));
    EXPECT_TRUE(noElidedGridText(window));
}

TEST_F(GridOfTheLog, AColumnKeptWholeShowsItsLongestValueWhole) {
    // Lifts the limit for this column alone. The request has to outlast the set being taken away
    // and given back below, since it is not repeated.
    fitColumnWhole(*grid, 1);
    EXPECT_GT(width(1), neededFor(kLongDescription));
    // Still whole when the grid shows the set again (a form's list read anew).
    source.setDataSet(nullptr);
    source.setDataSet(&set);
    QApplication::processEvents();
    EXPECT_GT(width(1), neededFor(kLongDescription));
    EXPECT_LT(width(0), maxColumnWidth(*grid)) << "the other columns keep their own widths";
    // With the value shown whole, the tooltip that the cut cell had is gone too.
    EXPECT_EQ(toolTipAt(0, 1), QString());
}

TEST_F(GridOfTheLog, AWidthSetByTheUserOrTheProgramIsKept) {
    grid->setColumnWidth(0, 60);  // as a form applies a width it keeps
    set.first();
    set.edit();
    // The edit is in another column on purpose: a posted change must not bring column 0 back to
    // its fitted width.
    set.field("ULTIMO_STATUS").setAsString("E");
    set.post();
    QApplication::processEvents();
    EXPECT_EQ(width(0), 60);
    EXPECT_FALSE(noElidedGridText(window)) << "the check sees the value cut by the kept width";
}

TEST(TableWidgetOfAForm, FollowsItsItems) {
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *table = new QTableWidget(2, 2, &window);
    table->setObjectName("grdEntrada");
    table->setHorizontalHeaderLabels({"Caminho XML", "Atributo à buscar"});
    table->setItem(0, 0, new QTableWidgetItem("/MESSAGE/BODY/BusinessPartnerData/Request/CNPJ"));
    layout->addWidget(table);
    window.resize(700, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Asking again for a table that is already fitted must do no harm.
    fitColumnsToContents(*table);  // as a form may ask (the start-up did it when the table was shown)
    EXPECT_TRUE(noElidedGridText(window));
    // Fills a cell that was empty, in the other column, after the fit: the table has to follow a
    // later item without another call.
    table->setItem(1, 1, new QTableWidgetItem("CODIGO_CONCESSIONARIA_MONTADORA"));
    QApplication::processEvents();
    EXPECT_TRUE(noElidedGridText(window));
}

// Whole words count, not beginnings: "Nome" starts with "No" and "Cancelar" with "Cancel", yet
// both pass. The "&" of a shortcut and trailing dots do not hide a word, and one English word in a
// longer text is enough, as in "Save All".
TEST(WindowChecks, EnglishButtonTextsAreFoundAsWords) {
    struct Case {
        const char *text;
        bool english;
    };
    const Case cases[] = {
        {"&Close", true},     {"Cancel", true},   {"Save All", true}, {"No", true},       {"&Open...", true},
        {"Cancelar", false},  {"Nome", false},    {"&Fechar", false}, {"Salvar", false},  {"Aplicar", false},
        {"Não", false},       {"Sim", false},     {"Apply", true},    {"Yes", true},      {"Abrir", false},
    };
    for (const Case &c : cases) {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // A Portuguese button comes first, so the check has to look past it to find the one under
        // test.
        layout->addWidget(new QPushButton("Atualiza", &window));
        layout->addWidget(new QPushButton(QString::fromUtf8(c.text), &window));
        EXPECT_EQ(bool(noEnglishButtons(window)), !c.english) << c.text;
    }
}

TEST(WindowChecks, AButtonWhoseTextIsTheProgramsOwnPasses) {
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QPushButton("Open", &window));
    EXPECT_FALSE(noEnglishButtons(window));
    // The exception goes by the button's text. It does not switch the check off: "Close", added
    // next, is still reported with the same list.
    EXPECT_TRUE(noEnglishButtons(window, {"Open"}));
    layout->addWidget(new QPushButton("Close", &window));
    EXPECT_FALSE(noEnglishButtons(window, {"Open"}));
}

// The window is never shown, here or in the two tests before, and their buttons are still found.
// What exempts a button is its own hide(), not being off the screen.
TEST(WindowChecks, HiddenButtonsAreNotShown) {
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *close = new QPushButton("Close", &window);
    layout->addWidget(close);
    close->hide();
    EXPECT_TRUE(noEnglishButtons(window));
}

}  // namespace
