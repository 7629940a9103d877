#pragma once

// The link of a data-aware control to one field of a data source's set: it finds the field by name, puts
// the set into edit state for the control, keeps the control's "modified" mark, and calls the control back
// when the field's value is to be shown (onDataChange) or the control's text is to be written into the field
// (onUpdateData, at the set's post or when the control asks for it).

#include <QString>
#include <functional>
#include <optional>

#include "dataset/client_data_set.h"

class QObject;

namespace qxs::dataset {

class DataSource;

class FieldDataLink {
public:
    explicit FieldDataLink(QObject *control = nullptr);
    ~FieldDataLink();
    FieldDataLink(const FieldDataLink &) = delete;
    FieldDataLink &operator=(const FieldDataLink &) = delete;

    // The bound control (not owned).
    QObject *control() const { return control_; }

    DataSource *dataSource() const { return source_; }
    void setDataSource(DataSource *source);
    const QString &fieldName() const { return fieldName_; }
    void setFieldName(const QString &name);

    // A source whose set is open.
    bool active() const;
    // The field of that name in the open set; none when inactive or when the set has no such field.
    std::optional<Field> field() const;
    // The field when the set has a current record to show (an empty set in browse state has none).
    std::optional<Field> shownField() const;
    // The field can be written: active, a field found, and the set not read-only.
    bool canModify() const;
    // The set is in edit or insert state and the field can be written.
    bool editing() const;
    // Puts the source into edit state when the field can be written; returns editing().
    bool edit();

    // The control's text differs from the field.
    void modified() { modified_ = true; }
    bool isModified() const { return modified_; }
    // Drops the control's change: the control shows the field again and the mark is cleared.
    void reset();
    // When modified: onUpdateData writes the control's text into the field (the write is not shown back to the
    // control while it runs); the mark is cleared.
    void updateRecord();

    // Called when the field's value is to be shown (cursor move, a write of this field, a post, a cancel,
    // opening, a reset); the mark is cleared after it.
    std::function<void()> onDataChange;
    std::function<void()> onUpdateData;
    // The set entered or left edit state for this link.
    std::function<void()> onEditingChange;

private:
    friend class DataSource;
    void dataEvent(DataEvent event, int field);
    void recordChanged();
    void stateChanged();

    QObject *control_;
    DataSource *source_ = nullptr;
    QString fieldName_;
    bool modified_ = false;
    bool editing_ = false;
    bool wasActive_ = false;
    bool updating_ = false;
};

}  // namespace qxs::dataset
