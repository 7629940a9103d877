/*
 * Reads and sets the selection of a data-bound combo box by stored value instead of by position.
 */
#include "utility/components/db_combo_box_vesk.h"

#include <stdexcept>

namespace qxs::utility {

namespace {

// Covers a value list shorter than the items; callers rule out a negative index beforehand.
const QString &valueAt(const QStringList &values, int index) {
    if (index >= values.size())
        throw std::out_of_range("Índice da lista fora dos limites (" + std::to_string(index) + ")");
    return values[index];
}

}  // namespace

TDBComboBoxVesk::TDBComboBoxVesk(QWidget *parent) : DataComboBox(parent) {}

QString TDBComboBoxVesk::Value() const {
    return currentIndex() < 0 ? QString() : valueAt(values(), currentIndex());
}

// Setting the present value again does nothing. Otherwise the first match wins, and an unknown
// value clears the selection with -1.
void TDBComboBoxVesk::SetValue(const QString &v) {
    if (currentIndex() >= 0 && valueAt(values(), currentIndex()) == v) return;
    int found = -1;
    for (int i = 0; i < count() && found < 0; ++i)
        if (itemValue(i) == v) found = i;
    {
        // Silences the index change so that change() reports it; the inner block ends the silence
        // before that call.
        const QSignalBlocker quiet(this);
        setCurrentIndex(found);
    }
    change();
}

}  // namespace qxs::utility
