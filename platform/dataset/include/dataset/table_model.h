#pragma once

// A Qt table model over a client data set, for the grids of the GUI programs: one row per visible row
// of the set (filter and index applied), one column per chosen field with its caption. The model follows
// the set's changes; edits through the model post at once. The set must outlive the model.

#include <QAbstractTableModel>
#include <QList>
#include <QMap>
#include <QString>

#include "dataset/client_data_set.h"

namespace qxs::dataset {

struct GridColumn {
    QString field;
    QString caption = {};  // empty: the field's display name
    int alignment = 0;  // Qt::Alignment; 0: the field's own, else by type
    bool readOnly = false;  // the column's cells are shown only, not edited in the grid
};

class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TableModel(ClientDataSet &dataSet, QObject *parent = nullptr);
    ~TableModel() override;

    // The columns shown; empty list: every field that is not hidden, captioned by its name.
    void setColumns(const QList<GridColumn> &columns);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }
    // The field index of a model column; -1 when out of range.
    int fieldOf(int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A column's caption (horizontal, display or edit role); it stays the column's caption while the set
    // changes, until the columns are set again.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Moves the set to the row, edits the field from the text and posts; false when the set refuses the
    // value or the post (the edit is then cancelled) or is being edited already.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    struct Shown {
        int field;
        QString caption;
        int alignment;
        bool readOnly = false;
    };
    void rebuildColumns();

    ClientDataSet &dataSet_;
    QList<GridColumn> requested_;
    QMap<QString, QString> captions_;  // captions written through setHeaderData, by upper-case field name
    QList<Shown> shown_;
    bool readOnly_ = false;
    int observer_ = 0;
};

}  // namespace qxs::dataset
