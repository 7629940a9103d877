/*
 * Shows a list of texts as radio buttons in a group box, with the button's id in the group equal
 * to its item's index. That lets itemIndex read the checked id directly, -1 when none is checked.
 * New items start with none chosen.
 */
#include "widgets/radio_group.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qxs::widgets {

RadioGroup::RadioGroup(QWidget *parent) : QGroupBox(parent), buttons_(new QButtonGroup(this)) {
    new QVBoxLayout(this);
}

void RadioGroup::setItems(const QStringList &items) {
    for (QAbstractButton *b : buttons_->buttons()) delete b;
    items_ = items;
    for (int i = 0; i < items_.size(); ++i) {
        auto *b = new QRadioButton(items_[i], this);
        buttons_->addButton(b, i);
        layout()->addWidget(b);
    }
}

int RadioGroup::itemIndex() const {
    return buttons_->checkedId();
}

void RadioGroup::setItemIndex(int index) {
    // An index without a button, such as -1, gives nullptr here and so clears the choice.
    if (QAbstractButton *b = buttons_->button(index)) {
        b->setChecked(true);
        return;
    }
    // None checked: an exclusive group keeps one, so it lets go for the moment.
    buttons_->setExclusive(false);
    for (QAbstractButton *b : buttons_->buttons()) b->setChecked(false);
    buttons_->setExclusive(true);
}

}  // namespace qxs::widgets
