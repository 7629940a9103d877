#pragma once

// The pocket calculator behind the calculator dialog and the calculator edit's popup: digits, the decimal
// separator, the four operations, "=", backspace and clear. A division by zero shows "Error" until the
// next digit, operation or clear starts again from zero. Numbers are read and written with the process's
// format settings.

#include <QChar>
#include <QString>

namespace qxs::widgets {

class CalculatorEngine {
public:
    // The display after a division by zero.
    static QString errorText() { return QStringLiteral("Error"); }

    const QString &display() const { return display_; }
    bool hasError() const { return error_; }
    // The number on the display; 0 after an error.
    double value() const;
    // Puts a number on the display, as a number just typed (a following operation takes it).
    void setValue(double value);

    void clear();
    void digit(int digit);
    void decimalSeparator();
    void backspace();
    // "+", "-", "*" or "/": what was pending is worked out first.
    void operation(QChar op);
    void equals();
    // One typed character: a digit, "," or ".", an operation, "=" ; false when it means nothing here.
    bool key(QChar c);

private:
    void show(double value);
    void apply();

    QString display_ = QStringLiteral("0");
    double accumulator_ = 0;
    QChar pending_;
    bool typing_ = false;  // the display is a number being typed
    bool error_ = false;
};

}  // namespace qxs::widgets
