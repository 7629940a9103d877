#pragma once

// The platform's lookup combo: a drop-down list of the rows of a list data source, showing the list field and
// keyed by the key field. KeyValue is the chosen row's key, null for none. The list source must outlive the
// combo or be unset first.

#include <QComboBox>
#include <QVariant>

namespace qxs::dataset {
class DataSource;
}

namespace qxs::widgets {

class LookupComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QString KeyField READ keyField WRITE setKeyField)
    Q_PROPERTY(QString ListField READ listField WRITE setListField)
    Q_PROPERTY(QVariant KeyValue READ keyValue WRITE setKeyValue)

public:
    explicit LookupComboBox(QWidget *parent = nullptr);

    dataset::DataSource *listSource() const { return listSource_; }
    void setListSource(dataset::DataSource *source);
    const QString &keyField() const { return keyField_; }
    void setKeyField(const QString &name);
    const QString &listField() const { return listField_; }
    void setListField(const QString &name);
    // Reads the list's rows again.
    void refreshList();

    QVariant keyValue() const;
    void setKeyValue(const QVariant &value);

private:
    dataset::DataSource *listSource_ = nullptr;
    QString keyField_;
    QString listField_;
};

}  // namespace qxs::widgets
