/*
 * Presents a client data set as a Qt table model, one row per record and one column per shown
 * field. Cells are read from the data set on demand; the model itself keeps only the column layout
 * and captions. A data set notification resets the model and rebuilds that layout from the current
 * fields. Edits go back through the data set's own edit and post cycle.
 */
#include "dataset/table_model.h"

#include "field_text.h"

namespace qxs::dataset {

namespace {

int defaultAlignment(const FieldDef &field) {
    return int((isNumericType(field.type) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

}  // namespace

TableModel::TableModel(ClientDataSet &dataSet, QObject *parent)
    : QAbstractTableModel(parent), dataSet_(dataSet) {
    observer_ = dataSet_.addObserver([this] {
        beginResetModel();
        rebuildColumns();
        endResetModel();
    });
    // Fills the columns for the fields present now, without waiting for a first notification.
    rebuildColumns();
}

TableModel::~TableModel() {
    // The callback holds a pointer to this model, so it must be removed before the model goes. The
    // data set therefore has to outlive the model.
    dataSet_.removeObserver(observer_);
}

void TableModel::setColumns(const QList<GridColumn> &columns) {
    beginResetModel();
    requested_ = columns;
    // A new layout discards captions set through setHeaderData; otherwise they would override the
    // ones requested here.
    captions_.clear();
    rebuildColumns();
    endResetModel();
}

void TableModel::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
}

// Callers on a live model wrap this in a model reset, because the number and order of columns can
// change.
void TableModel::rebuildColumns() {
    shown_.clear();
    const FieldDefs &fields = dataSet_.fieldDefs();
    // A caption set through setHeaderData comes first, then the requested one, then the field's
    // display name. Lookup is by upper-case field name, so a caption survives rebuilds even if the
    // field moves.
    const auto caption = [&](int f, const QString &requested) {
        const auto written = captions_.constFind(fields[f].name.toUpper());
        if (written != captions_.constEnd()) return *written;
        return requested.isEmpty() ? displayName(fields[f]) : requested;
    };
    // With no requested columns, all fields that are not hidden are shown in data set order. The 0
    // means no alignment of the column's own.
    if (requested_.isEmpty()) {
        for (qsizetype i = 0; i < fields.size(); ++i)
            if (!fields[i].flags.hidden) shown_.append({int(i), caption(int(i), {}), 0});
        return;
    }
    for (const GridColumn &c : requested_) {
        const int f = fieldIndex(fields, c.field);
        if (f < 0) continue;  // the set does not have it (yet)
        shown_.append({f, caption(f, c.caption), c.alignment, c.readOnly});
    }
}

// Maps a view column to a field index. The two differ once fields are hidden or reordered; -1
// stands for a column out of range.
int TableModel::fieldOf(int column) const {
    return column >= 0 && column < shown_.size() ? shown_[column].field : -1;
}

int TableModel::rowCount(const QModelIndex &parent) const {
    // Cells have no children in a table, so a valid parent gives 0 rows; so does a data set that
    // is not open.
    return parent.isValid() || !dataSet_.isActive() ? 0 : dataSet_.recordCount();
}

int TableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(shown_.size());
}

QVariant TableModel::data(const QModelIndex &index, int role) const {
    const int f = fieldOf(index.column());
    if (f < 0 || index.row() < 0 || index.row() >= rowCount()) return {};
    const FieldDef &field = dataSet_.fieldDefs()[f];
    switch (role) {
        case Qt::DisplayRole:
            return detail::displayText(dataSet_.valueAt(index.row(), f), field);
        case Qt::EditRole:
            return detail::valueText(dataSet_.valueAt(index.row(), f), field);
        case Qt::TextAlignmentRole: {
            const int own = shown_[index.column()].alignment;
            // Zero means unset at each level: the column's alignment wins, then the field's, then
            // the default for its type.
            return own ? own : field.alignment ? field.alignment : defaultAlignment(field);
        }
        default:
            return {};
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= shown_.size()) return {};
    if (role == Qt::DisplayRole) return shown_[section].caption;
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
}

bool TableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= shown_.size()) return false;
    if (role != Qt::EditRole && role != Qt::DisplayRole) return false;
    shown_[section].caption = value.toString();
    // shown_ serves the current layout, while captions_ brings the text back after the next
    // rebuild.
    captions_.insert(dataSet_.fieldDefs()[shown_[section].field].name.toUpper(), shown_[section].caption);
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags TableModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (!readOnly_ && fieldOf(index.column()) >= 0 && !shown_[index.column()].readOnly) result |= Qt::ItemIsEditable;
    return result;
}

bool TableModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    const int f = fieldOf(index.column());
    // Repeats the conditions of flags, since setData can be called directly without asking for
    // them.
    if (readOnly_ || role != Qt::EditRole || f < 0 || shown_[index.column()].readOnly || index.row() >= rowCount())
        return false;
    if (dataSet_.state() != DataSetState::Browse) return false;  // someone else is editing the set
    // Record numbers start at 1 and model rows at 0, so row 0 is record 1. The data set's current
    // record moves to the edited row.
    dataSet_.setRecNo(index.row() + 1);
    dataSet_.edit();
    try {
        dataSet_.field(f).setAsString(value.toString());
        dataSet_.post();
        return true;
    } catch (const DataSetError &) {
        // If the text does not convert or the post is refused, cancelling drops the pending edit;
        // otherwise the set could stay out of Browse state and later edits would be turned away
        // above.
        dataSet_.cancel();
        return false;
    }
}

}  // namespace qxs::dataset
