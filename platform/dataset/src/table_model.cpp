#include "dataset/table_model.h"

#include "field_text.h"

namespace qxs::dataset {

namespace {

int defaultAlignment(const FieldDef &field) {
    switch (field.type) {
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::Float:
        case FieldType::Decimal:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
}

}  // namespace

TableModel::TableModel(ClientDataSet &dataSet, QObject *parent)
    : QAbstractTableModel(parent), dataSet_(dataSet) {
    observer_ = dataSet_.addObserver([this] {
        beginResetModel();
        rebuildColumns();
        endResetModel();
    });
    rebuildColumns();
}

TableModel::~TableModel() {
    dataSet_.removeObserver(observer_);
}

void TableModel::setColumns(const QList<GridColumn> &columns) {
    beginResetModel();
    requested_ = columns;
    rebuildColumns();
    endResetModel();
}

void TableModel::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
}

void TableModel::rebuildColumns() {
    shown_.clear();
    const FieldDefs &fields = dataSet_.fieldDefs();
    if (requested_.isEmpty()) {
        for (qsizetype i = 0; i < fields.size(); ++i)
            if (!fields[i].flags.hidden) shown_.append({int(i), fields[i].name, 0});
        return;
    }
    for (const GridColumn &c : requested_) {
        const int f = fieldIndex(fields, c.field);
        if (f < 0) continue;  // the set does not have it (yet)
        shown_.append({f, c.caption.isEmpty() ? fields[f].name : c.caption, c.alignment});
    }
}

int TableModel::fieldOf(int column) const {
    return column >= 0 && column < shown_.size() ? shown_[column].field : -1;
}

int TableModel::rowCount(const QModelIndex &parent) const {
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

Qt::ItemFlags TableModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (!readOnly_ && fieldOf(index.column()) >= 0) result |= Qt::ItemIsEditable;
    return result;
}

bool TableModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    const int f = fieldOf(index.column());
    if (readOnly_ || role != Qt::EditRole || f < 0 || index.row() >= rowCount()) return false;
    if (dataSet_.state() != DataSetState::Browse) return false;  // someone else is editing the set
    dataSet_.setRecNo(index.row() + 1);
    dataSet_.edit();
    try {
        dataSet_.field(f).setAsString(value.toString());
        dataSet_.post();
        return true;
    } catch (const DataSetError &) {
        dataSet_.cancel();
        return false;
    }
}

}  // namespace qxs::dataset
