#pragma once

// A calculator's face: its display and its keys over one CalculatorEngine. The calculator dialog and the
// calculator edit's popup are built on it. Typed characters and the Backspace, Delete and Esc keys act as
// its keys; Enter and Esc are left to the window that holds it.

#include <QWidget>

#include "widgets/calculator_engine.h"

class QLineEdit;

namespace qxs::widgets {

class CalculatorPanel : public QWidget {
    Q_OBJECT
public:
    explicit CalculatorPanel(QWidget *parent = nullptr);

    CalculatorEngine &engine() { return engine_; }
    QString display() const { return engine_.display(); }
    // Puts a number on the display.
    void setValue(double value);
    // Works out what is pending ("=").
    void equals();
    // One character as if typed; false when it is no key of the calculator.
    bool press(QChar key);
    // Handles a key event of the panel or of the window that holds it; false when it is none of its keys.
    bool handleKey(QKeyEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    CalculatorEngine engine_;
    QLineEdit *screen_;
};

}  // namespace qxs::widgets
