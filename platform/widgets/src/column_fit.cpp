#include "widgets/column_fit.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPointer>
#include <QSet>
#include <QStyle>
#include <QTableView>
#include <QToolTip>
#include <QTreeView>
#include <algorithm>

namespace qxs::widgets {

namespace {

const char kFitterName[] = "qxsColumnFitter";

// One per view, its child: follows the view's model and header, and answers the viewport's tooltip requests.
class ColumnFitter : public QObject {
public:
    explicit ColumnFitter(QAbstractItemView &view) : QObject(&view), view_(view) {
        setObjectName(QLatin1String(kFitterName));
        QHeaderView *header = columnHeader(view_);
        connect(header, &QHeaderView::sectionResized, this, [this](int column) {
            if (!fitting_) kept_.insert(column);  // the user's or the program's width
        });
        connect(header, &QHeaderView::sectionCountChanged, this, [this] {
            kept_.clear();
            if (view_.model() != model_) follow();
            schedule();
        });
        view_.installEventFilter(this);
        viewport_ = view_.viewport();
        viewport_->installEventFilter(this);
    }

    // Listens to the view's current model; a column kept by someone else is fitted again under another model.
    void follow() {
        if (following_ && view_.model() == model_) return;
        following_ = true;
        for (const QMetaObject::Connection &c : std::as_const(connections_)) disconnect(c);
        connections_.clear();
        kept_.clear();
        model_ = view_.model();
        if (!model_) return;
        const auto changed = [this] { schedule(); };
        connections_ = {
            connect(model_, &QAbstractItemModel::modelReset, this, changed),
            connect(model_, &QAbstractItemModel::layoutChanged, this, changed),
            connect(model_, &QAbstractItemModel::rowsInserted, this, changed),
            connect(model_, &QAbstractItemModel::rowsRemoved, this, changed),
            connect(model_, &QAbstractItemModel::columnsInserted, this, changed),
            connect(model_, &QAbstractItemModel::columnsRemoved, this, changed),
            connect(model_, &QAbstractItemModel::dataChanged, this, changed),
            connect(model_, &QAbstractItemModel::headerDataChanged, this, changed),
        };
    }

    void fit() {
        scheduled_ = false;
        QHeaderView *header = columnHeader(view_);
        if (!view_.model()) return;
        const int limit = maxColumnWidth(view_);
        fitting_ = true;
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column) || kept_.contains(column)) continue;
            const int wanted = std::max(view_.sizeHintForColumn(column), header->sectionSizeHint(column));
            const int width = whole_.contains(column) || wanted <= limit
                                  ? wanted
                                  : std::min(wanted, std::max(limit, widestShortValue(column)));
            header->resizeSection(column, width);
        }
        fitting_ = false;
    }

    void keepWhole(int column) {
        whole_.insert(column);
        kept_.remove(column);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == &view_ && event->type() == QEvent::Show) fit();
        if (watched == viewport_ && event->type() == QEvent::ToolTip)
            return showWholeValue(*static_cast<QHelpEvent *>(event));
        return false;
    }

private:
    // The room of the column's widest value of at most kMaxColumnChars characters (upper-case letters and
    // wide glyphs may need more than the limit), over the rows that the view measures for its own hint.
    int widestShortValue(int column) const {
        const QAbstractItemModel *model = view_.model();
        const QModelIndex root = view_.rootIndex();
        const int rows = std::min(model->rowCount(root), kMeasuredRows);
        const auto *table = qobject_cast<const QTableView *>(&view_);
        const int gridLine = table && table->showGrid() ? 1 : 0;
        int widest = 0;
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = model->index(row, column, root);
            if (index.data(Qt::DisplayRole).toString().size() > kMaxColumnChars) continue;
            widest = std::max(widest, view_.sizeHintForIndex(index).width() + gridLine);
        }
        return widest;
    }

    static constexpr int kMeasuredRows = 1000;  // as Qt's own measure of a column's contents

    void schedule() {
        if (scheduled_) return;
        scheduled_ = true;
        QMetaObject::invokeMethod(this, [this] { if (scheduled_) fit(); }, Qt::QueuedConnection);
    }

    // A value its column cuts shows whole as the tooltip, unless the model gives a tooltip of its own.
    bool showWholeValue(const QHelpEvent &help) {
        const QModelIndex index = view_.indexAt(help.pos());
        if (!index.isValid() || index.data(Qt::ToolTipRole).isValid()) return false;
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect cell = view_.visualRect(index);
        const QVariant ownFont = index.data(Qt::FontRole);
        const QFontMetrics metrics(ownFont.isValid() ? ownFont.value<QFont>() : view_.font());
        const bool cut = text.contains(QLatin1Char('\n')) ||
                         metrics.horizontalAdvance(text) + 2 * cellTextMargin(view_) > cell.width();
        if (!cut) return false;
        QToolTip::showText(help.globalPos(), text, view_.viewport(), cell);
        return true;
    }

    QAbstractItemView &view_;
    QWidget *viewport_;  // kept: the view may be half destroyed when its events still pass here
    QPointer<QAbstractItemModel> model_;
    QList<QMetaObject::Connection> connections_;
    QSet<int> kept_;   // columns resized by someone else
    QSet<int> whole_;  // columns sized without the limit
    bool following_ = false;
    bool fitting_ = false;
    bool scheduled_ = false;
};

}  // namespace

int cellTextMargin(const QAbstractItemView &view) {
    return view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
}

QHeaderView *columnHeader(const QAbstractItemView &view) {
    if (const auto *table = qobject_cast<const QTableView *>(&view)) return table->horizontalHeader();
    if (const auto *tree = qobject_cast<const QTreeView *>(&view)) return tree->header();
    return nullptr;
}

int maxColumnWidth(const QAbstractItemView &view) {
    return view.fontMetrics().averageCharWidth() * kMaxColumnChars + 2 * cellTextMargin(view) + 1;
}

namespace {

ColumnFitter *fitterOf(QAbstractItemView &view) {
    auto *fitter = dynamic_cast<ColumnFitter *>(
        view.findChild<QObject *>(QLatin1String(kFitterName), Qt::FindDirectChildrenOnly));
    return fitter ? fitter : new ColumnFitter(view);
}

}  // namespace

void fitColumnsToContents(QAbstractItemView &view) {
    if (!columnHeader(view)) return;
    ColumnFitter *fitter = fitterOf(view);
    fitter->follow();
    fitter->fit();
}

void fitColumnWhole(QAbstractItemView &view, int column) {
    if (!columnHeader(view)) return;
    ColumnFitter *fitter = fitterOf(view);
    fitter->keepWhole(column);
    fitter->follow();
    fitter->fit();
}

}  // namespace qxs::widgets
