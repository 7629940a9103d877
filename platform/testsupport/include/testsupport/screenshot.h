#pragma once

#include <QString>
#include <initializer_list>

class QWidget;

namespace qxs::testing {

// Saves what the widgets show as "<name>.png" in the build folder's screenshots/ (made when missing), so that
// a person can look at what a window or a control shows. Several widgets (a control and its open popup, each
// its own window) are drawn into one picture at their places on the screen. Returns the file's path, or an
// empty text when the picture could not be written.
QString saveScreenshot(const QString &name, std::initializer_list<const QWidget *> widgets);
inline QString saveScreenshot(const QString &name, const QWidget &widget) {
    return saveScreenshot(name, {&widget});
}

// The folder the pictures go to.
QString screenshotFolder();

}  // namespace qxs::testing
