#pragma once

#include <QApplication>

namespace qxs::config {

// The hourglass pointer while an action runs; the normal pointer again when it ends, also on an error.
class CursorEspera {
public:
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    CursorEspera(const CursorEspera &) = delete;
    CursorEspera &operator=(const CursorEspera &) = delete;
};

}  // namespace qxs::config
