#pragma once

// TDBComboBoxVesk: the data-aware combo with a value list whose Value reads and selects the entry by its
// stored value.

#include "widgets/data_combo_box.h"

namespace qxs::utility {

class TDBComboBoxVesk : public widgets::DataComboBox {
    Q_OBJECT
    Q_PROPERTY(QString Value READ Value WRITE SetValue)

public:
    explicit TDBComboBoxVesk(QWidget *parent = nullptr);

    // Values[ItemIndex]; empty without a selection. std::out_of_range when Values is shorter than the
    // selected position.
    QString Value() const;
    // Nothing when the selected entry's Values text is v; else the first entry whose item value is v is
    // selected (none: −1) and the change handling runs. std::out_of_range as Value().
    void SetValue(const QString &v);
};

}  // namespace qxs::utility
