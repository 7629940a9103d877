/*
 * Gives the navigator's buttons a filled background of their own when it is built.
 */
#include "utility/components/db_navigator.h"

#include <QToolButton>

namespace qxs::utility {

TDBNavigator::TDBNavigator(QWidget *parent) : DataNavigator(parent) {
    for (int i = 0; i < kButtonCount; ++i) button(NavigateBtn(i))->setAutoFillBackground(true);
    update();
}

}  // namespace qxs::utility
