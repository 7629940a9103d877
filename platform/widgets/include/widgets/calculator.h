#pragma once

// The calculator a control opens for the user: modal, it says whether the user accepted and gives the
// number on its display. Controls take it from the process's factory, which a test replaces with one that
// answers at once.

#include <functional>
#include <memory>

class QWidget;

namespace qxs::widgets {

class Calculator {
public:
    virtual ~Calculator() = default;
    // Shows the calculator and waits; true when the user accepted, with the display's number.
    virtual bool execute(double &display) = 0;
};

using CalculatorFactory = std::function<std::unique_ptr<Calculator>(QWidget *owner)>;

// A calculator from the installed factory; by default the calculator dialog.
std::unique_ptr<Calculator> makeCalculator(QWidget *owner);

// Installs a factory for the life of the object (tests), then puts the previous one back.
class ScopedCalculatorFactory {
public:
    explicit ScopedCalculatorFactory(CalculatorFactory factory);
    ~ScopedCalculatorFactory();
    ScopedCalculatorFactory(const ScopedCalculatorFactory &) = delete;
    ScopedCalculatorFactory &operator=(const ScopedCalculatorFactory &) = delete;

private:
    CalculatorFactory previous_;
};

}  // namespace qxs::widgets
