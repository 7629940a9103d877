#pragma once

// The library's routines over a form's controls: editing a string grid row by row, finding a combo entry,
// sorting a data grid by a title click and painting every second record, clearing, testing and locking the
// filter controls of a panel. Controls are recognised by class name, as a library built with its own copy of
// the component set must; the library's own classes are used through their Qt properties and invokable
// methods. All run on the widgets' thread.

#include <QRect>
#include <QString>

class QComboBox;
class QObject;
class QTableView;
class QTableWidget;
class QWidget;

namespace qxs::dataset {
class ClientDataSet;
}

namespace qxs::utility {

// ---- String grid (QTableWidget): every row and column is a cell, counted from 0. A row or column outside
// the grid raises std::invalid_argument and leaves the grid unchanged.
void limpaGrid(QTableWidget &grade);
void insereLinhaGrid(QTableWidget &grade, int linha);
void insereColunaGrid(QTableWidget &grade, int coluna);
void removeLinha(QTableWidget &grade, int linha);
void removeColuna(QTableWidget &grade, int coluna);
void trocaLinhasGrid(QTableWidget &grade, int linhaA, int linhaB);
// Every column 84 pixels wide.
void redimensionaColunas(QTableWidget &grade);

// The index of the last item equal to the text (case counts); −1 when none.
int comboFind(const QComboBox &combo, const QString &texto);

// ---- Data grid (the platform's DataGrid; another class raises rtl::EInvalidCast).
// Sorts the grid's set by the column whose title was clicked at (x, y), the grid's own coordinates.
void ordenaGrid(QTableView &grade, int x, int y);
// From the grid's cell-drawing event: fills the cells of even records with (223, 239, 255) and draws them.
void gridZebrado(dataset::ClientDataSet &conjunto, QTableView &grade, const QRect &retangulo, int colunaDados,
                 int coluna, int estado);

// ---- Filter panels: the owner's controls whose parent is the container (nested group boxes and panels
// walked with the same owner).
void limpaControlesFiltro(QWidget &container, const QObject &dono);
bool testaControlesFiltro(QWidget &container, const QObject &dono);
void bloqueiaControles(QWidget &container, const QObject &dono, bool bloqueia);

}  // namespace qxs::utility
