#pragma once

// Checks of what a window shows, for the window tests (call them beside the screenshot, on the window as the
// operator sees it; let the events posted by the last action run first, e.g. QCoreApplication::processEvents(),
// since grids size their columns once those events have run):
//
//   EXPECT_TRUE(qxs::testing::noElidedGridText(window));   // or wholeGridText(window)
//   EXPECT_TRUE(qxs::testing::noEnglishButtons(window));
//   EXPECT_TRUE(qxs::testing::noClippedText(window));
//
// Each looks at the window and every widget in it (child dialogs and message boxes included) that is visible
// or would be when the window is shown, and on failure names the widget (its object name), the column or
// button and the text.

#include <gtest/gtest.h>

#include <QFont>
#include <QStringList>

class QWidget;

namespace qxs::testing {

// Fails when a grid (any table or tree view, QTableWidget and the data grid included) shows a column title or
// a value of a visible row cut short (elided or wrapped); only a value longer than the grids' limit of
// widgets::kMaxColumnChars characters may be cut, by a column at the limit (widgets::maxColumnWidth).
// Measured with the widget's own font (column titles in bold, as the header draws a highlighted section) and
// its style's margins; the first line of a value with line breaks is measured.
::testing::AssertionResult noElidedGridText(const QWidget &window);

// The same for a window whose grids must show every text whole, long values too (a view of a few rows that
// the operator reads in full): fails when any title or value of a visible row is cut.
::testing::AssertionResult wholeGridText(const QWidget &window);

// Fails when a visible button (push, tool, check and radio buttons, those of button boxes and message boxes)
// has an English standard-button word as a word of its text: Close, Cancel, Yes, No, Open, Save, Apply
// (letter case as Qt writes them, the "&" of a shortcut ignored). A button whose whole text is one of
// ownTexts (a caption that the program's own language gives it, such as the free query's "Open") passes.
::testing::AssertionResult noEnglishButtons(const QWidget &window, const QStringList &ownTexts = {});

// Fails when a progress bar that shows its text, a label (one that does not wrap its lines) or a line edit
// (one with a frame, as a form's field) has a text wider than the room it gives it: its contents rect, less a
// label's margins and indent or a line edit's frame and text margins; measured with the widget's own font
// metrics, each line of a label on its own. Rich-text labels are not measured.
::testing::AssertionResult noClippedText(const QWidget &window);

// While it lives, the application's font has the given size in points (0: the font is left as it is), as a
// display with a larger font gives it (the VNC server's is 12 points); windows made meanwhile take it.
class ApplicationFont {
public:
    explicit ApplicationFont(int points);
    ~ApplicationFont();
    ApplicationFont(const ApplicationFont &) = delete;
    ApplicationFont &operator=(const ApplicationFont &) = delete;

private:
    QFont before_;
};

}  // namespace qxs::testing
