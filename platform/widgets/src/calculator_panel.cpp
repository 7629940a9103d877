/*
 * The face of the calculator: a read-only screen above a grid of buttons, with one engine behind
 * them. Digits, operators and the separator take the same path whether clicked or typed, through
 * press() into the engine, and refresh() then copies the engine's display to the screen. Neither
 * buttons nor screen take focus, so the keyboard stays with the panel.
 */
#include "widgets/calculator_panel.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "rtl/format_settings.h"

namespace qxs::widgets {

CalculatorPanel::CalculatorPanel(QWidget *parent) : QWidget(parent), screen_(new QLineEdit(this)) {
    setFocusPolicy(Qt::StrongFocus);
    screen_->setObjectName(QStringLiteral("Display"));
    screen_->setReadOnly(true);
    screen_->setAlignment(Qt::AlignRight);
    screen_->setFocusPolicy(Qt::NoFocus);
    auto *keys = new QGridLayout;
    keys->setSpacing(2);
    // Read once, when the panel is built. The engine accepts both comma and point and inserts the
    // separator then in force.
    const QString decimal = QString(rtl::formatSettings().decimalSeparator);
    const QStringList rows[] = {{"C", "<", "/", "*"}, {"7", "8", "9", "-"}, {"4", "5", "6", "+"},
                                {"1", "2", "3", "="}, {"0", decimal}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString face = rows[r][c];
            auto *button = new QToolButton(this);
            button->setText(face);
            button->setObjectName(QStringLiteral("Key") + face);
            button->setFocusPolicy(Qt::NoFocus);
            button->setMinimumSize(28, 24);
            connect(button, &QToolButton::clicked, this, [this, face] {
                // The engine's key() knows neither "C" nor "<", so they call it directly and need
                // the refresh below; press() does its own.
                if (face == u"C") {
                    engine_.clear();
                } else if (face == u"<") {
                    engine_.backspace();
                } else {
                    press(face[0]);
                    return;
                }
                refresh();
            });
            // The last row has two buttons for four columns: "0" covers columns 0 and 1, the
            // separator sits in column 2, and column 3 stays empty.
            if (r == 4)  // "0" takes two places
                keys->addWidget(button, r, c == 0 ? 0 : 2, 1, c == 0 ? 2 : 1);
            else
                keys->addWidget(button, r, c);
        }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(screen_);
    layout->addLayout(keys);
    refresh();
}

void CalculatorPanel::refresh() {
    screen_->setText(engine_.display());
}

void CalculatorPanel::setValue(double value) {
    engine_.setValue(value);
    refresh();
}

void CalculatorPanel::equals() {
    engine_.equals();
    refresh();
}

// False means that the engine has no use for the character and nothing changed.
bool CalculatorPanel::press(QChar key) {
    if (!engine_.key(key)) return false;
    refresh();
    return true;
}

bool CalculatorPanel::handleKey(QKeyEvent *event) {
    switch (event->key()) {
        case Qt::Key_Backspace:
            engine_.backspace();
            refresh();
            return true;
        case Qt::Key_Delete:
            engine_.clear();
            refresh();
            return true;
        default:
            break;
    }
    const QString typed = event->text();
    return typed.size() == 1 && press(typed[0]);
}

void CalculatorPanel::keyPressEvent(QKeyEvent *event) {
    // The base class ignores the event, which passes it on to the parent; this is how Enter
    // reaches a surrounding dialog.
    if (!handleKey(event)) QWidget::keyPressEvent(event);
}

}  // namespace qxs::widgets
