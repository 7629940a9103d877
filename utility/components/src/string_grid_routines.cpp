// The string-grid and combo routines of the library.
#include <QComboBox>
#include <QTableWidget>
#include <stdexcept>
#include <string>

#include "utility/components/grid_routines.h"

namespace qxs::utility {

namespace {

// A cell never filled has no item and reads as empty.
QString texto(const QTableWidget &grade, int linha, int coluna) {
    const QTableWidgetItem *item = grade.item(linha, coluna);
    return item ? item->text() : QString();
}

void defineTexto(QTableWidget &grade, int linha, int coluna, const QString &valor) {
    // An existing item is reused, which keeps its font, colours and flags. An empty text creates
    // no item, so clearing or shifting a sparse grid does not fill it with blank ones.
    if (QTableWidgetItem *item = grade.item(linha, coluna))
        item->setText(valor);
    else if (!valor.isEmpty())
        grade.setItem(linha, coluna, new QTableWidgetItem(valor));
}

void exigeLinha(const QTableWidget &grade, int linha) {
    if (linha < 0 || linha >= grade.rowCount())
        throw std::invalid_argument("Linha " + std::to_string(linha) + " fora da grade de " +
                                    std::to_string(grade.rowCount()) + " linhas");
}

void exigeColuna(const QTableWidget &grade, int coluna) {
    if (coluna < 0 || coluna >= grade.columnCount())
        throw std::invalid_argument("Coluna " + std::to_string(coluna) + " fora da grade de " +
                                    std::to_string(grade.columnCount()) + " colunas");
}

}  // namespace

// Empties the texts but keeps the size, the headers and the items' formatting.
void limpaGrid(QTableWidget &grade) {
    for (int l = 0; l < grade.rowCount(); ++l)
        for (int c = 0; c < grade.columnCount(); ++c) defineTexto(grade, l, c, QString());
}

void insereLinhaGrid(QTableWidget &grade, int linha) {
    // The row must already exist, so this cannot append after the last row or insert into a grid
    // without rows; both throw before the grid changes.
    exigeLinha(grade, linha);
    grade.setRowCount(grade.rowCount() + 1);
    for (int c = 0; c < grade.columnCount(); ++c) {
        // Runs from the bottom up, since top-down would copy the same text into every row below.
        // Inserting at 1 in A, B, C gives A, blank, B, C. Only texts move; formatting stays with
        // its row.
        for (int l = grade.rowCount() - 1; l > linha; --l) defineTexto(grade, l, c, texto(grade, l - 1, c));
        defineTexto(grade, linha, c, QString());
    }
}

void insereColunaGrid(QTableWidget &grade, int coluna) {
    exigeColuna(grade, coluna);
    grade.setColumnCount(grade.columnCount() + 1);
    for (int l = 0; l < grade.rowCount(); ++l) {
        // Runs from right to left for the same reason as in insereLinhaGrid.
        for (int c = grade.columnCount() - 1; c > coluna; --c) defineTexto(grade, l, c, texto(grade, l, c - 1));
        defineTexto(grade, l, coluna, QString());
    }
}

void removeLinha(QTableWidget &grade, int linha) {
    exigeLinha(grade, linha);
    // Rows below move up one by one, top first, and the spare last row is then cut off. For the
    // last row nothing moves.
    for (int l = linha; l < grade.rowCount() - 1; ++l)
        for (int c = 0; c < grade.columnCount(); ++c) defineTexto(grade, l, c, texto(grade, l + 1, c));
    grade.setRowCount(grade.rowCount() - 1);
}

void removeColuna(QTableWidget &grade, int coluna) {
    exigeColuna(grade, coluna);
    // The last column is cut off after the shift, so its header goes, not that of the removed
    // column.
    for (int l = 0; l < grade.rowCount(); ++l)
        for (int c = coluna; c < grade.columnCount() - 1; ++c) defineTexto(grade, l, c, texto(grade, l, c + 1));
    grade.setColumnCount(grade.columnCount() - 1);
}

void trocaLinhasGrid(QTableWidget &grade, int linhaA, int linhaB) {
    // Both rows are checked before a text moves, so a bad index leaves the grid as it was.
    exigeLinha(grade, linhaA);
    exigeLinha(grade, linhaB);
    for (int c = 0; c < grade.columnCount(); ++c) {
        const QString a = texto(grade, linhaA, c);
        defineTexto(grade, linhaA, c, texto(grade, linhaB, c));
        defineTexto(grade, linhaB, c, a);
    }
}

void redimensionaColunas(QTableWidget &grade) {
    for (int c = 0; c < grade.columnCount(); ++c) grade.setColumnWidth(c, 84);
}

int comboFind(const QComboBox &combo, const QString &texto) {
    // Searches from the end, so among equal texts the last one is found. The match is exact and
    // case-sensitive; -1 means not found, which setCurrentIndex takes as no selection.
    for (int i = combo.count() - 1; i >= 0; --i)
        if (combo.itemText(i) == texto) return i;
    return -1;
}

}  // namespace qxs::utility
