// The wait pointer of a window's action: on while the action runs, the pointer before it again afterwards,
// also after an error and when actions nest.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <stdexcept>

#include "utility/gui/cursor_espera.h"

namespace qxs::utility::gui {
namespace {

Qt::CursorShape forma() {
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::BitmapCursor;  // BitmapCursor: no pointer set by an action
}

TEST(CursorEspera, OnWhileTheActionRunsAndOffAfterItAlsoAfterAnError) {
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        const CursorEspera espera;
        EXPECT_EQ(forma(), Qt::WaitCursor);
        {
            const CursorEspera dentro;
            EXPECT_EQ(forma(), Qt::WaitCursor);
        }
        EXPECT_EQ(forma(), Qt::WaitCursor);  // the outer action still runs
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    try {
        const CursorEspera espera;
        throw std::runtime_error("falhou");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace qxs::utility::gui
