/*
 * A four-function calculator as a state machine without widgets. The accumulator and the pending
 * operator hold the left side, while the display text is both what is shown and the right operand;
 * typing_ tells whether a digit extends the display or starts a new number. Operations run left to
 * right without precedence, so 2 + 3 * 4 = gives 20. Division by zero sets an error state, which
 * the next digit, separator or operator clears.
 */
#include "widgets/calculator_engine.h"

#include "rtl/convert.h"
#include "rtl/float_format.h"

namespace qxs::widgets {

double CalculatorEngine::value() const {
    double v = 0;
    if (error_ || !rtl::tryStrToFloat(display_, v)) return 0;
    return v;
}

void CalculatorEngine::show(double value) {
    display_ = rtl::floatToStr(value);
}

void CalculatorEngine::setValue(double value) {
    error_ = false;
    show(value);
    typing_ = false;
}

void CalculatorEngine::clear() {
    display_ = QStringLiteral("0");
    accumulator_ = 0;
    pending_ = QChar();
    typing_ = false;
    error_ = false;
}

void CalculatorEngine::digit(int digit) {
    if (error_) clear();
    // A lone zero is replaced, so 0 and then 5 shows 5, not 05.
    if (!typing_ || display_ == u"0") display_.clear();
    if (!typing_) typing_ = true;
    display_ += QChar(u'0' + digit);
}

void CalculatorEngine::decimalSeparator() {
    if (error_) clear();
    const QChar sep = rtl::formatSettings().decimalSeparator;
    if (!typing_) {
        display_ = QStringLiteral("0");
        typing_ = true;
    }
    if (!display_.contains(sep)) display_ += sep;
}

void CalculatorEngine::backspace() {
    // Only a number being typed can be shortened; a result stays whole.
    if (error_ || !typing_) return;
    display_.chop(1);
    if (display_.isEmpty() || display_ == u"-") display_ = QStringLiteral("0");
}

void CalculatorEngine::apply() {
    const double operand = value();
    double result = operand;
    switch (pending_.unicode()) {
        case '+': result = accumulator_ + operand; break;
        case '-': result = accumulator_ - operand; break;
        case '*': result = accumulator_ * operand; break;
        case '/':
            if (operand == 0) {
                display_ = errorText();
                error_ = true;
                pending_ = QChar();
                typing_ = false;
                return;
            }
            result = accumulator_ / operand;
            break;
        default: break;
    }
    show(result);
    pending_ = QChar();
}

void CalculatorEngine::operation(QChar op) {
    if (error_) clear();
    // Without a newly typed operand the new operator just replaces the pending one: 2 + * 3 =
    // gives 6.
    if (!pending_.isNull() && typing_) apply();
    if (error_) return;
    accumulator_ = value();
    pending_ = op;
    typing_ = false;
}

void CalculatorEngine::equals() {
    if (error_) return;
    // A missing right operand is the number on display, so 5 + = gives 10.
    if (!pending_.isNull()) apply();
    typing_ = false;
}

bool CalculatorEngine::key(QChar c) {
    if (c.isDigit() && c.unicode() < 128) {
        digit(c.unicode() - u'0');
    } else if (c == u',' || c == u'.') {
        decimalSeparator();
    } else if (c == u'+' || c == u'-' || c == u'*' || c == u'/') {
        operation(c);
    } else if (c == u'=') {
        equals();
    } else {
        return false;
    }
    return true;
}

}  // namespace qxs::widgets
