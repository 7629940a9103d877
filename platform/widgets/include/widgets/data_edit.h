#pragma once

// A masked edit bound to one field of a data source (the platform's data-aware edit). It shows the field's
// display text while it does not hold the focus and its edit text while it does. A typed key puts the set
// into edit state (a key is refused when the field cannot be written) and every change marks the link
// modified. Leaving the edit, or the set's post, writes the text into the field; Esc shows the field again.
// The data source must outlive the edit or be unset first.

#include <exception>

#include "dataset/field_data_link.h"
#include "widgets/mask_edit.h"

namespace qxs::dataset {
class DataSource;
}

namespace qxs::widgets {

class DataEdit : public MaskEdit {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)

public:
    explicit DataEdit(QWidget *parent = nullptr);

    dataset::DataSource *dataSource() const { return link_.dataSource(); }
    void setDataSource(dataset::DataSource *source) { link_.setDataSource(source); }
    QString dataField() const { return link_.fieldName(); }
    void setDataField(const QString &name) { link_.setFieldName(name); }
    dataset::FieldDataLink &dataLink() { return link_; }
    const dataset::FieldDataLink &dataLink() const { return link_; }

    // Drops what was typed: the field is shown again, all selected.
    void reset();

signals:
    void entered();  // OnEnter
    void exited();   // OnExit

protected:
    // The link is told of the modification, then changed() is emitted.
    void change() override;
    // After the edit took the focus and shows the edit text (OnEnter).
    virtual void doEnter();
    // After the edit wrote its text into the field and shows the display text (OnExit); not after a write
    // that failed.
    virtual void doExit();
    // An error caught at one of the edit's event handlers (a field that refuses the text): written to the
    // log here; a library of controls shows it to the user.
    virtual void reportEventError(const std::exception &error);

    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void dataChange();
    void updateData();

    dataset::FieldDataLink link_;
};

}  // namespace qxs::widgets
