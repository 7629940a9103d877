/*
 * Fills a combo box with one row per record of the list source's set: the list field is shown, the
 * key field is kept as the item's data. Keys are stored and looked up as text, so a key 7 is found
 * as "7"; a null or unknown key chooses nothing.
 */
#include "widgets/lookup_combo_box.h"

#include "dataset/data_source.h"

namespace qxs::widgets {

LookupComboBox::LookupComboBox(QWidget *parent) : QComboBox(parent) {}

void LookupComboBox::setListSource(dataset::DataSource *source) {
    listSource_ = source;
    refreshList();
}

void LookupComboBox::setKeyField(const QString &name) {
    keyField_ = name;
    refreshList();
}

void LookupComboBox::setListField(const QString &name) {
    listField_ = name;
    refreshList();
}

void LookupComboBox::refreshList() {
    // The key is read before clear() drops the items, then chosen again by value, since its row
    // may have moved.
    const QVariant kept = keyValue();
    const QSignalBlocker quiet(this);
    clear();
    dataset::ClientDataSet *set = listSource_ ? listSource_->dataSet() : nullptr;
    if (!set || !set->isActive()) return;
    const int key = dataset::fieldIndex(set->fieldDefs(), keyField_);
    const int shown = dataset::fieldIndex(set->fieldDefs(), listField_);
    if (key < 0 || shown < 0) return;
    for (int row = 0; row < set->recordCount(); ++row)
        addItem(set->valueAt(row, shown).toString(), set->valueAt(row, key).toString());
    setKeyValue(kept);
}

QVariant LookupComboBox::keyValue() const {
    return currentIndex() < 0 ? QVariant() : itemData(currentIndex());
}

void LookupComboBox::setKeyValue(const QVariant &value) {
    setCurrentIndex(value.isNull() ? -1 : findData(value.toString()));
}

}  // namespace qxs::widgets
