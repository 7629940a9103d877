#pragma once

// A drop-down list bound to one field of a data source (the platform's data-aware combo with a value list):
// Items are the texts shown, Values the values stored in the field, in parallel. The field's value selects
// the entry whose item value equals it; a choice of the user writes that entry's item value into the field
// (when the set posts or the combo is left). The data source must outlive the combo or be unset first.

#include <QComboBox>
#include <QStringList>

#include "dataset/field_data_link.h"

namespace qxs::dataset {
class DataSource;
}

namespace qxs::widgets {

class DataComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ items WRITE setItems)
    Q_PROPERTY(QStringList Values READ values WRITE setValues)
    Q_PROPERTY(int ItemIndex READ currentIndex WRITE setCurrentIndex)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)

public:
    explicit DataComboBox(QWidget *parent = nullptr);

    QStringList items() const;
    void setItems(const QStringList &items);
    const QStringList &values() const { return values_; }
    void setValues(const QStringList &values);
    // Values[i] when it exists and is not empty, else Items[i] when it exists, else the empty text.
    QString itemValue(int index) const;

    dataset::DataSource *dataSource() const { return link_.dataSource(); }
    void setDataSource(dataset::DataSource *source) { link_.setDataSource(source); }
    QString dataField() const { return link_.fieldName(); }
    void setDataField(const QString &name) { link_.setFieldName(name); }
    dataset::FieldDataLink &dataLink() { return link_; }

signals:
    void changed();  // OnChange

protected:
    // The change handling: the link goes into edit state, OnChange fires and the field is marked modified.
    virtual void change();
    void focusOutEvent(QFocusEvent *event) override;

private:
    void dataChange();
    void chosen(int index);

    QStringList values_;
    dataset::FieldDataLink link_;
    bool changing_ = false;  // the change handling runs: the field's echo of the edit state is not shown
};

}  // namespace qxs::widgets
