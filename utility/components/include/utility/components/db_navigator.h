#pragma once

// The library's TDBNavigator: the platform's navigator whose 12 buttons are drawn opaque.

#include "widgets/data_navigator.h"

namespace qxs::utility {

class TDBNavigator : public widgets::DataNavigator {
    Q_OBJECT

public:
    explicit TDBNavigator(QWidget *parent = nullptr);
};

}  // namespace qxs::utility
