/*
 * Draws widgets into one pixmap, placed as they are on the screen, and saves it as a PNG.
 */
#include "testsupport/screenshot.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace qxs::testing {

QString screenshotFolder() {
    return QStringLiteral(QXS_SCREENSHOT_DIR);
}

QString saveScreenshot(const QString &name, std::initializer_list<const QWidget *> widgets) {
    QRect area;
    // A control of 200x30 at (100,50) and its popup of 200x150 at (100,80) give an area of
    // 200x180, with the popup drawn at (0,30).
    for (const QWidget *w : widgets) area |= QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    if (area.isEmpty()) return {};
    QPixmap picture(area.size());
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        for (const QWidget *w : widgets)
            painter.drawPixmap(w->mapToGlobal(QPoint(0, 0)) - area.topLeft(), const_cast<QWidget *>(w)->grab());
    }
    const QString folder = screenshotFolder();
    if (!QDir().mkpath(folder)) return {};
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    return picture.save(path) ? path : QString();
}

}  // namespace qxs::testing
