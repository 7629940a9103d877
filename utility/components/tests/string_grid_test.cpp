// The string-grid routines on a real QTableWidget, and DLL_ComboFind's search.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTableWidget>
#include <functional>
#include <stdexcept>

#include "utility/components/grid_routines.h"

using namespace qxs::utility;

namespace {

// A grid of 3 rows and 2 columns holding "<row><column>": "a0 a1 / b0 b1 / c0 c1".
void fill(QTableWidget &grid) {
    // The size comes first because setItem needs an existing cell. The grid takes ownership of the
    // items.
    grid.setRowCount(3);
    grid.setColumnCount(2);
    const char *rows = "abc";
    // rows[r] is a char, so arg inserts the letter itself, while c is inserted as a number: r = 1,
    // c = 0 gives "b0".
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) grid.setItem(r, c, new QTableWidgetItem(QString("%1%2").arg(rows[r]).arg(c)));
}

// The cells row by row, "/" between rows and " " between cells ("_" for an empty cell).
QString cells(const QTableWidget &grid) {
    QStringList rows;
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid.columnCount(); ++c) {
            // item() returns null for a cell that was never set. Such a cell and one holding an
            // empty text both print as "_", so the tests do not depend on which of the two a
            // routine leaves behind.
            const QString text = grid.item(r, c) ? grid.item(r, c)->text() : QString();
            row << (text.isEmpty() ? "_" : text);
        }
        rows << row.join(' ');
    }
    return rows.join(" / ");
}

}  // namespace

TEST(StringGrid, RoutinesOnAGridOfThreeRowsAndTwoColumns) {
    struct Case {
        const char *name;
        std::function<void(QTableWidget &)> run;
        const char *cells;
    };
    // An insertion puts the blank line at the given index and shifts the old one onwards: row 1 of
    // a, b, c gives a, blank, b, c. Clearing empties the texts but keeps the 3 by 2 shape.
    const Case cases[] = {
        {"insert row 1", [](QTableWidget &g) { insereLinhaGrid(g, 1); }, "a0 a1 / _ _ / b0 b1 / c0 c1"},
        {"insert row 0", [](QTableWidget &g) { insereLinhaGrid(g, 0); }, "_ _ / a0 a1 / b0 b1 / c0 c1"},
        {"insert column 0", [](QTableWidget &g) { insereColunaGrid(g, 0); }, "_ a0 a1 / _ b0 b1 / _ c0 c1"},
        {"insert column 1", [](QTableWidget &g) { insereColunaGrid(g, 1); }, "a0 _ a1 / b0 _ b1 / c0 _ c1"},
        {"remove the last row", [](QTableWidget &g) { removeLinha(g, 2); }, "a0 a1 / b0 b1"},
        {"remove a middle row", [](QTableWidget &g) { removeLinha(g, 1); }, "a0 a1 / c0 c1"},
        {"remove column 0", [](QTableWidget &g) { removeColuna(g, 0); }, "a1 / b1 / c1"},
        {"swap rows 0 and 2", [](QTableWidget &g) { trocaLinhasGrid(g, 0, 2); }, "c0 c1 / b0 b1 / a0 a1"},
        {"swap rows twice",
         [](QTableWidget &g) {
             // The second swap names the rows in the opposite order, so the case also shows that
             // the order of the arguments does not matter.
             trocaLinhasGrid(g, 0, 2);
             trocaLinhasGrid(g, 2, 0);
         },
         "a0 a1 / b0 b1 / c0 c1"},
        {"swap a row with itself", [](QTableWidget &g) { trocaLinhasGrid(g, 1, 1); }, "a0 a1 / b0 b1 / c0 c1"},
        {"clear", [](QTableWidget &g) { limpaGrid(g); }, "_ _ / _ _ / _ _"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTableWidget grid;
        fill(grid);
        c.run(grid);
        EXPECT_EQ(cells(grid), c.cells);
    }
}

// With three columns the removed one has neighbours on both sides: column 0 must stay in place and
// column 2 must move to index 1, which a grid of two columns cannot show.
TEST(StringGrid, RemovingAMiddleColumnOfThree) {
    QTableWidget grid(1, 3);
    for (int c = 0; c < 3; ++c) grid.setItem(0, c, new QTableWidgetItem(QString::number(c)));
    removeColuna(grid, 1);
    EXPECT_EQ(cells(grid), "0 2");
}

TEST(StringGrid, EveryColumnIs84PixelsWide) {
    QTableWidget grid;
    fill(grid);
    // A width other than the expected one is set first, so the test fails if the routine leaves an
    // already sized column alone.
    grid.setColumnWidth(0, 10);
    redimensionaColunas(grid);
    EXPECT_EQ(grid.columnWidth(0), 84);
    EXPECT_EQ(grid.columnWidth(1), 84);
}

// The valid indexes are 0 to 2 for rows and 0 to 1 for columns. The insert routines follow the
// same limits, so inserting at 3 rows or 2 columns, just past the end, is an error and not an
// append. A swap is refused when either index is outside.
TEST(StringGrid, RowsAndColumnsOutsideTheGridAreArgumentErrorsAndChangeNothing) {
    const std::function<void(QTableWidget &)> calls[] = {
        [](QTableWidget &g) { removeLinha(g, 99); },     [](QTableWidget &g) { removeLinha(g, -1); },
        [](QTableWidget &g) { removeLinha(g, 3); },      [](QTableWidget &g) { insereLinhaGrid(g, 3); },
        [](QTableWidget &g) { insereColunaGrid(g, 2); }, [](QTableWidget &g) { removeColuna(g, 2); },
        [](QTableWidget &g) { removeColuna(g, -1); },    [](QTableWidget &g) { trocaLinhasGrid(g, 0, 3); },
        [](QTableWidget &g) { trocaLinhasGrid(g, -1, 0); },
    };
    int i = 0;
    for (const auto &call : calls) {
        SCOPED_TRACE(i++);
        QTableWidget grid;
        fill(grid);
        EXPECT_THROW(call(grid), std::invalid_argument);
        // The unchanged cells show that the index is checked before the grid is touched; a swap
        // must therefore check both rows before it moves anything.
        EXPECT_EQ(cells(grid), "a0 a1 / b0 b1 / c0 c1");
    }
}

TEST(ComboFind, TheLaterIndexOfADoubledTextAndNoneForAnotherLetterCase) {
    // The doubled text sits at 0 and 2 and the search must give 2, unlike QComboBox::findText,
    // which gives the first match. An empty text that is not in the list gives -1 like any other
    // absent text.
    QComboBox combo;
    combo.addItems({"Peças", "Oficina", "Peças", "Veículos"});
    EXPECT_EQ(comboFind(combo, "Peças"), 2);
    EXPECT_EQ(comboFind(combo, "Oficina"), 1);
    EXPECT_EQ(comboFind(combo, "peças"), -1);
    EXPECT_EQ(comboFind(combo, ""), -1);
}
