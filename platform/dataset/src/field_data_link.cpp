/*
 * Ties one control to one named field of the data set behind a DataSource. Data set events arrive
 * in dataEvent and leave as callbacks: onDataChange to show the value, onUpdateData to write the
 * control's pending input, onEditingChange when editing starts or ends. The last active and
 * editing states are remembered, so stateChanged reports just the transitions.
 */
#include "dataset/field_data_link.h"

#include "dataset/data_source.h"

namespace qxs::dataset {

FieldDataLink::FieldDataLink(QObject *control) : control_(control) {}

FieldDataLink::~FieldDataLink() {
    if (source_) source_->detach(this);
}

void FieldDataLink::setDataSource(DataSource *source) {
    if (source == source_) return;
    if (source_) source_->detach(this);
    source_ = source;
    if (source_) source_->attach(this);
    // stateChanged refreshes the control on a change of activity alone, so recordChanged follows
    // to cover a move between two active sources.
    stateChanged();
    recordChanged();
}

void FieldDataLink::setFieldName(const QString &name) {
    if (name == fieldName_) return;
    fieldName_ = name;
    stateChanged();
    recordChanged();
}

bool FieldDataLink::active() const {
    return source_ && source_->dataSet() && source_->dataSet()->isActive();
}

std::optional<Field> FieldDataLink::field() const {
    if (!active() || fieldName_.isEmpty()) return std::nullopt;
    return source_->dataSet()->findField(fieldName_);
}

std::optional<Field> FieldDataLink::shownField() const {
    if (!active()) return std::nullopt;
    const ClientDataSet &cds = *source_->dataSet();
    // An empty set in Browse has no record to show, while one in Insert still yields the field for
    // the new record.
    if (cds.isEmpty() && cds.state() == DataSetState::Browse) return std::nullopt;
    return field();
}

bool FieldDataLink::canModify() const {
    return field().has_value() && !source_->dataSet()->readOnly();
}

bool FieldDataLink::editing() const {
    const DataSetState state = source_ ? source_->state() : DataSetState::Inactive;
    return (state == DataSetState::Edit || state == DataSetState::Insert) && canModify();
}

bool FieldDataLink::edit() {
    // canModify holds only with an active data set, so source_ is set here. The answer comes from
    // the state afterwards, because DataSource::edit does nothing outside Browse.
    if (canModify()) source_->edit();
    return editing();
}

void FieldDataLink::reset() {
    recordChanged();
}

void FieldDataLink::updateRecord() {
    if (!modified_) return;
    // The control's own write is not shown back to it.
    updating_ = true;
    try {
        if (field() && onUpdateData) onUpdateData();
    } catch (...) {
        // Left set, the flag would swallow later record events. modified_ stays true, so the next
        // UpdateRecord tries the write again.
        updating_ = false;
        throw;
    }
    updating_ = false;
    modified_ = false;
}

void FieldDataLink::dataEvent(DataEvent event, int field) {
    switch (event) {
        case DataEvent::RecordChanged:
            if (updating_) {
                break;
            } else if (field < 0) {
                recordChanged();
            } else if (const auto mine = this->field(); mine && mine->index() == field) {
                recordChanged();
            }
            break;
        case DataEvent::StateChanged:
            stateChanged();
            break;
        case DataEvent::UpdateRecord:
            updateRecord();
            break;
    }
}

void FieldDataLink::recordChanged() {
    if (onDataChange) onDataChange();
    // Cleared after the callback, so a mark set while the control shows the value does not count
    // as user input.
    modified_ = false;
}

void FieldDataLink::stateChanged() {
    const bool isActive = active();
    if (isActive != wasActive_) {
        wasActive_ = isActive;
        recordChanged();
    }
    const bool nowEditing = editing();
    if (nowEditing == editing_) return;
    // Stored before the callback, so a nested state event does not report the same change twice.
    editing_ = nowEditing;
    modified_ = false;
    if (onEditingChange) onEditingChange();
}

}  // namespace qxs::dataset
