#pragma once

// The platform's data grid: a table view over the set of a data source, with the platform's coordinates and
// its cell-drawing event. Grid column 0 is the indicator column (the vertical header) and grid row 0 the title
// row (the horizontal header), so grid column k shows model column k − 1. Each column has a field and a
// title. OnDrawColumnCell runs after the default drawing of every data cell; while it runs, canvas() is the
// painter and drawingRecNo() the number of the record being drawn (the set's cursor does not move while the
// grid paints). The grid's current row is the set's current record: choosing a row moves the set's cursor (posting
// an edit first) and a move of the cursor selects its row. The grid follows its data source: whenever the
// source gets another data set (or none), the grid shows that set, so a form may bind the grid before its set
// is read. The columns are sized to what they hold (widgets/column_fit.h), and the grid asks for the width of
// all of them side by side, so a form opened at its own size shows every column. A source that goes is let
// go; a set must outlive the source it is set in (or be taken out of it first). What another copy of this
// class (a library built with it) needs is Q_INVOKABLE.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QTableView>
#include <functional>
#include <memory>

#include <QPainter>

#include "dataset/table_model.h"

namespace qxs::dataset {
class DataSource;
}

namespace qxs::widgets {

class SourceFollower;

class DataGrid : public QTableView {
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ readOnly WRITE setReadOnly)

public:
    // Bits of a cell's drawing state.
    enum DrawState { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
    // (rectangle, data column, column index, state bits)
    using DrawColumnCell = std::function<void(const QRect &, int, int, int)>;

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    dataset::DataSource *dataSource() const;
    void setDataSource(dataset::DataSource *source);
    // The data set shown; nullptr without a source.
    Q_INVOKABLE qxs::dataset::ClientDataSet *dataSet() const;
    dataset::TableModel *tableModel() const { return model_.get(); }

    // The columns (field and title); empty: every field that is not hidden.
    void setColumns(const QList<dataset::GridColumn> &columns);
    Q_INVOKABLE int columnCount() const;
    // The field name and the title of column index i (0-based, without the indicator column).
    Q_INVOKABLE QString columnField(int index) const;
    Q_INVOKABLE QString columnTitle(int index) const;
    Q_INVOKABLE void setColumnTitle(int index, const QString &title);

    // The view's own hint, as wide as the indicator column, all columns and a vertical scroll bar.
    QSize sizeHint() const override;

    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly);

    // The grid cell (x: grid column, y: grid row) under a point of the grid's own coordinates, headers
    // included; (-1, -1) where there is none.
    Q_INVOKABLE QPoint mouseCoord(int x, int y) const;

    DrawColumnCell OnDrawColumnCell;
    // Draws the cell's text as the grid does, with the canvas's pen, in the rectangle; only while the event runs.
    Q_INVOKABLE void DefaultDrawColumnCell(const QRect &rect, int dataColumn, int column, int state);
    Q_INVOKABLE QPainter *canvas() const { return canvas_; }
    Q_INVOKABLE int drawingRecNo() const { return drawingRecNo_; }

private:
    class CellDrawer;
    friend class CellDrawer;
    // Shows the source's current set (a new model over it), or nothing.
    void bind();
    // The grid's current row follows the set's cursor and moves it.
    void stopFollowing();
    void showCursor();
    void moveCursor(int row);

    std::unique_ptr<SourceFollower> source_;
    std::unique_ptr<dataset::TableModel> model_;
    QList<dataset::GridColumn> columns_;
    bool readOnly_ = false;
    QPainter *canvas_ = nullptr;
    int drawingRecNo_ = 0;
    int drawingRow_ = -1;
    dataset::ClientDataSet *followed_ = nullptr;
    int cursorListener_ = 0;
    bool syncing_ = false;
};

}  // namespace qxs::widgets
