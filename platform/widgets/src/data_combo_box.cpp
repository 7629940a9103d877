/*
 * A combo box bound to a dataset field through a link. When the data changes, the first item whose
 * value equals the field's text is selected, or none if there is no match. A user's choice asks
 * for edit state and marks the link modified; the link's update callback writes the item's value
 * to the field.
 */
#include "widgets/data_combo_box.h"

#include <QDebug>

#include "rtl/errors.h"

namespace qxs::widgets {

DataComboBox::DataComboBox(QWidget *parent) : QComboBox(parent), link_(this) {
    link_.onDataChange = [this] { dataChange(); };
    link_.onUpdateData = [this] { link_.field()->setAsString(itemValue(currentIndex())); };
    connect(this, &QComboBox::activated, this, &DataComboBox::chosen);
}

QStringList DataComboBox::items() const {
    QStringList result;
    for (int i = 0; i < count(); ++i) result << itemText(i);
    return result;
}

void DataComboBox::setItems(const QStringList &items) {
    const QSignalBlocker quiet(this);
    clear();
    addItems(items);
    dataChange();
}

void DataComboBox::setValues(const QStringList &values) {
    values_ = values;
    dataChange();
}

// Values run parallel to the items, and a missing or empty one falls back to the item's text:
// items A, B with the single value 1 give "1" and "B".
QString DataComboBox::itemValue(int index) const {
    if (index < 0) return {};
    if (index < values_.size() && !values_[index].isEmpty()) return values_[index];
    return index < count() ? itemText(index) : QString();
}

void DataComboBox::dataChange() {
    if (changing_) return;
    const auto field = link_.shownField();
    int found = -1;
    if (field) {
        const QString value = field->asString();
        for (int i = 0; i < count() && found < 0; ++i)
            if (itemValue(i) == value) found = i;
    }
    const QSignalBlocker quiet(this);
    setCurrentIndex(found);
}

void DataComboBox::change() {
    // A data change announced while the set enters edit state would select the field's old value
    // and lose the choice.
    changing_ = true;
    try {
        link_.edit();
    } catch (...) {
        changing_ = false;
        throw;
    }
    changing_ = false;
    emit changed();
    link_.modified();
}

void DataComboBox::chosen(int) {
    // Exceptions must not pass through Qt's signal delivery.
    try {
        change();
    } catch (const std::exception &e) {
        qWarning().noquote() << rtl::errorText(e);
    }
}

void DataComboBox::focusOutEvent(QFocusEvent *event) {
    try {
        link_.updateRecord();
    } catch (const std::exception &e) {
        qWarning().noquote() << rtl::errorText(e);
    }
    QComboBox::focusOutEvent(event);
}

}  // namespace qxs::widgets
