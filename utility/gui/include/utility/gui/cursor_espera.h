#pragma once

#include <QGuiApplication>

namespace qxs::utility::gui {

// The hourglass pointer while an action of a window runs; the pointer before it again when the action ends,
// also when it ends with an error.
class CursorEspera {
public:
    CursorEspera() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QGuiApplication::restoreOverrideCursor(); }
    CursorEspera(const CursorEspera &) = delete;
    CursorEspera &operator=(const CursorEspera &) = delete;
};

}  // namespace qxs::utility::gui
