#pragma once

// The calculator dialog: modal, "OK" (or Enter) accepts the display's number, "Cancelar" (or Esc) does not.

#include <QDialog>

#include "widgets/calculator.h"

namespace qxs::widgets {

class CalculatorPanel;

class CalculatorDialog : public QDialog, public Calculator {
    Q_OBJECT
public:
    explicit CalculatorDialog(QWidget *parent = nullptr);
    CalculatorPanel *panel() const { return panel_; }
    double display() const;
    bool execute(double &display) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    CalculatorPanel *panel_;
};

}  // namespace qxs::widgets
