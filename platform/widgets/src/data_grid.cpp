/*
 * A table view over the dataset behind a data source. bind() builds a model for the current set
 * and starts listening to it; it runs again when the source is replaced or the follower calls
 * back. The cursor is kept in step both ways: showCursor() moves the view to the set's record,
 * moveCursor() moves the set to the view's row, and syncing_ stops one from setting off the other.
 * View rows count from 0 and record numbers from 1, hence the ones added and subtracted.
 */
#include "widgets/data_grid.h"

#include <QDebug>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

#include "dataset/data_source.h"
#include "rtl/errors.h"
#include "source_follower.h"
#include "widgets/column_fit.h"

namespace qxs::widgets {

// Paints each cell as the view does, then hands it to the grid's drawing event.
class DataGrid::CellDrawer : public QStyledItemDelegate {
public:
    explicit CellDrawer(DataGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        if (!grid_->OnDrawColumnCell) return;
        int state = 0;
        if (option.state & QStyle::State_Selected) state |= gdSelected;
        if (option.state & QStyle::State_HasFocus) state |= gdFocused;
        // The handler may change pen, font or clipping; restoring the painter keeps that from
        // reaching the next cell.
        painter->save();
        // The canvas and drawing row are set only around the handler, and DefaultDrawColumnCell()
        // does nothing without them. They are cleared after the catch, so a failing handler leaves
        // no stale painter behind.
        grid_->canvas_ = painter;
        grid_->drawingRow_ = index.row();
        grid_->drawingRecNo_ = index.row() + 1;
        try {
            grid_->OnDrawColumnCell(option.rect, index.column(), index.column(), state);
        } catch (const std::exception &e) {
            qWarning().noquote() << rtl::errorText(e);  // no error leaves the paint event
        }
        grid_->canvas_ = nullptr;
        grid_->drawingRow_ = -1;
        grid_->drawingRecNo_ = 0;
        painter->restore();
    }

private:
    DataGrid *grid_;
};

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent), source_(std::make_unique<SourceFollower>(this, [this] { bind(); })) {
    setItemDelegate(new CellDrawer(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The layouts ask again for the grid's width whenever its columns change.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { updateGeometry(); });
    connect(horizontalHeader(), &QHeaderView::sectionCountChanged, this, [this] { updateGeometry(); });
    fitColumnsToContents(*this);
}

QSize DataGrid::sizeHint() const {
    QSize hint = QTableView::sizeHint();
    const int indicator = verticalHeader()->isHidden() ? 0 : verticalHeader()->sizeHint().width();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Room for every column without horizontal scrolling, and never less than Qt's own hint: a
    // frame of 1, an indicator of 20, columns of 300 and a bar of 16 give 2 + 20 + 300 + 16 = 338.
    hint.setWidth(std::max(hint.width(), 2 * frameWidth() + indicator + horizontalHeader()->length() + bar));
    return hint;
}

DataGrid::~DataGrid() {
    // The listener captures this grid, and the model is a member that goes before the QTableView
    // base; both are detached while the grid is still whole.
    stopFollowing();
    setModel(nullptr);
}

dataset::DataSource *DataGrid::dataSource() const {
    return source_->dataSource();
}

void DataGrid::setDataSource(dataset::DataSource *source) {
    source_->setDataSource(source);
    bind();
}

void DataGrid::bind() {
    stopFollowing();
    // The view has to let go of the model before reset() deletes it.
    setModel(nullptr);
    model_.reset();
    dataset::ClientDataSet *set = source_->dataSet();
    if (set) {
        model_ = std::make_unique<dataset::TableModel>(*set);
        model_->setColumns(columns_);
        model_->setReadOnly(readOnly_);
        setModel(model_.get());
    }
    fitColumnsToContents(*this);
    if (!set) return;
    followed_ = set;
    cursorListener_ = followed_->addDataListener([this](dataset::DataEvent event, int field) {
        // Events that name a field leave the view's cursor alone.
        if (event == dataset::DataEvent::RecordChanged && field < 0) showCursor();
    });
    // setModel() gives the view a new selection model, so this connection has to be made on each
    // bind.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { moveCursor(current.row()); });
    showCursor();
}

void DataGrid::stopFollowing() {
    if (followed_) followed_->removeDataListener(cursorListener_);
    followed_ = nullptr;
    cursorListener_ = 0;
}

void DataGrid::showCursor() {
    if (syncing_ || !followed_ || !model_) return;
    syncing_ = true;
    const int row = followed_->recNo() - 1;
    // A record number of 0 gives row -1 and leaves the view as it is. The current column is kept
    // when the row changes.
    if (row >= 0 && row < model_->rowCount() && currentIndex().row() != row)
        setCurrentIndex(model_->index(row, std::max(currentIndex().column(), 0)));
    syncing_ = false;
}

void DataGrid::moveCursor(int row) {
    // Also stops when the set is already on that record, so a click within the current row does
    // not post an edit.
    if (syncing_ || !followed_ || row < 0 || row + 1 == followed_->recNo()) return;
    syncing_ = true;
    try {
        // Leaving a row that is being edited posts it, as a move of the set's cursor does in the platform's grid.
        if (followed_->state() == dataset::DataSetState::Edit || followed_->state() == dataset::DataSetState::Insert)
            followed_->post();
        followed_->setRecNo(row + 1);
    } catch (const std::exception &e) {
        qWarning().noquote() << rtl::errorText(e);
    }
    syncing_ = false;
    // If post() throws, the set has not moved, and this takes the view back to its record. It has
    // to follow the clearing of syncing_, or showCursor() would return at once.
    showCursor();
}

dataset::ClientDataSet *DataGrid::dataSet() const {
    return source_->dataSet();
}

void DataGrid::setColumns(const QList<dataset::GridColumn> &columns) {
    // Kept in the grid as well, because each bind() creates a new model that needs them; the
    // read-only flag is kept for the same reason.
    columns_ = columns;
    if (model_) model_->setColumns(columns_);
}

int DataGrid::columnCount() const {
    return model_ ? model_->columnCount() : 0;
}

// A column's position need not be its field's number, so the model translates it; no model or no
// field gives an empty name.
QString DataGrid::columnField(int index) const {
    const int f = model_ ? model_->fieldOf(index) : -1;
    return f < 0 ? QString() : dataSet()->fieldDefs()[f].name;
}

QString DataGrid::columnTitle(int index) const {
    return model_ ? model_->headerData(index, Qt::Horizontal).toString() : QString();
}

void DataGrid::setColumnTitle(int index, const QString &title) {
    if (model_) model_->setHeaderData(index, Qt::Horizontal, title);
}

void DataGrid::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    if (model_) model_->setReadOnly(readOnly);
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
}

// Takes a point in the grid's coordinates and counts the title row and the indicator column as 0,
// so the first data cell is (1, 1). A miss in either direction makes the whole result (-1, -1).
QPoint DataGrid::mouseCoord(int x, int y) const {
    const QRect titles = horizontalHeader()->geometry();
    const QRect indicators = verticalHeader()->geometry();
    const QRect cells = viewport()->geometry();
    int column = -1;
    int row = -1;
    if (x >= indicators.left() && x <= indicators.right()) {
        column = 0;
    } else if (x >= cells.left() && x <= cells.right()) {
        // columnAt() wants viewport coordinates: with the cells starting at 20, x = 25 asks for 5,
        // and a hit on column 0 becomes 1.
        const int shown = columnAt(x - cells.left());
        if (shown >= 0) column = shown + 1;
    }
    if (y >= titles.top() && y <= titles.bottom()) {
        row = 0;
    } else if (y >= cells.top() && y <= cells.bottom()) {
        const int shown = rowAt(y - cells.top());
        if (shown >= 0) row = shown + 1;
    }
    if (column < 0 || row < 0) return {-1, -1};
    return {column, row};
}

// For use inside the OnDrawColumnCell handler: draws the text of the current row's cell over what
// is already painted, inset by 2 pixels at each side, and leaves the background alone.
void DataGrid::DefaultDrawColumnCell(const QRect &rect, int dataColumn, int, int state) {
    if (!canvas_ || !model_ || drawingRow_ < 0) return;
    const QModelIndex index = model_->index(drawingRow_, dataColumn);
    const int alignment = model_->data(index, Qt::TextAlignmentRole).toInt();
    canvas_->setPen(palette().color((state & gdSelected) ? QPalette::HighlightedText : QPalette::Text));
    canvas_->drawText(rect.adjusted(2, 0, -2, 0), alignment, model_->data(index).toString());
}

}  // namespace qxs::widgets
