#pragma once

// A multi-line text bound to one field of a data source (the platform's data-aware memo): it shows the
// field's text; a change by the user puts the set into edit state (nothing can be typed when the field cannot
// be written) and marks the link modified; leaving the memo, or the set's post, writes the text into the
// field. The data source must outlive the memo or be unset first.

#include <QCheckBox>
#include <QPlainTextEdit>

#include "dataset/field_data_link.h"

namespace qxs::dataset {
class DataSource;
}

namespace qxs::widgets {

class DataMemo : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)

public:
    explicit DataMemo(QWidget *parent = nullptr);

    dataset::DataSource *dataSource() const { return link_.dataSource(); }
    void setDataSource(dataset::DataSource *source) { link_.setDataSource(source); }
    QString dataField() const { return link_.fieldName(); }
    void setDataField(const QString &name) { link_.setFieldName(name); }
    dataset::FieldDataLink &dataLink() { return link_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void dataChange();
    void edited();
    // Puts the set into edit state for a change; false when the field cannot be written.
    bool startEdit();

    dataset::FieldDataLink link_;
    bool changing_ = false;  // the memo itself puts the set into edit: the echo is not shown
    bool showing_ = false;   // the field's text is being shown: not a change of the user
};

// A check box bound to one field of a data source (the platform's data-aware check box): checked when the
// field holds ValueChecked. A click puts the set into edit state and writes ValueChecked or ValueUnchecked
// into the field at once; a click is refused when the field cannot be written.
class DataCheckBox : public QCheckBox {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString ValueChecked READ valueChecked WRITE setValueChecked)
    Q_PROPERTY(QString ValueUnchecked READ valueUnchecked WRITE setValueUnchecked)

public:
    explicit DataCheckBox(QWidget *parent = nullptr);

    dataset::DataSource *dataSource() const { return link_.dataSource(); }
    void setDataSource(dataset::DataSource *source) { link_.setDataSource(source); }
    QString dataField() const { return link_.fieldName(); }
    void setDataField(const QString &name) { link_.setFieldName(name); }
    const QString &valueChecked() const { return checked_; }
    void setValueChecked(const QString &value);
    const QString &valueUnchecked() const { return unchecked_; }
    void setValueUnchecked(const QString &value);

protected:
    void nextCheckState() override;

private:
    void dataChange();

    dataset::FieldDataLink link_;
    QString checked_ = QStringLiteral("True");
    QString unchecked_ = QStringLiteral("False");
    bool changing_ = false;
};

}  // namespace qxs::widgets
