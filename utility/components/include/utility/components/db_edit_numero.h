#pragma once

// TDBEditNumero: the data-aware twin of TEditNumero, a data-aware edit whose field is a number shaped by a
// mask. It filters typed keys against the mask, guards its own rewrites with sem_eventos, shows the number
// without thousands separators once left, makes the mask the numeric field's display format while it does
// not hold the focus, opens the calculator on a double Ctrl, and replaces a fully selected value when a digit
// is typed in a browsing set.

#include "utility/components/number_mask.h"
#include "widgets/data_edit.h"

namespace qxs::utility {

class TDBEditNumero : public widgets::DataEdit {
    Q_OBJECT
    Q_PROPERTY(QString MascaraEdicao MEMBER StMascara)
    Q_PROPERTY(uint DecimalPlaces MEMBER FDecimalPlaces)
    Q_PROPERTY(bool DecimalPlacesAlwaysShown MEMBER FDecimalPlacesAlwaysShown)
    Q_PROPERTY(QString DisplayFormat MEMBER FDisplayFormat)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(bool ShowButton MEMBER FShowButton)
    Q_PROPERTY(double Value READ Value WRITE SetValue)

public:
    explicit TDBEditNumero(QWidget *parent = nullptr);

    double MaxValue() const { return double(FMaxValue); }
    void SetMaxValue(double value) { FMaxValue = value; }
    double Value() const { return double(FValue); }
    void SetValue(double value) { FValue = value; }

protected:
    void change() override;
    void doEnter() override;
    void doExit() override;
    void reportEventError(const std::exception &error) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void changeHandling();
    bool editing() const;
    void rewrite(const QString &text);

    QString StMascara;
    QString ult_texto;
    bool sem_eventos = false;
    bool limpar = false;
    bool FDecimalPlacesAlwaysShown = false;
    uint FDecimalPlaces = 0;
    QString FDisplayFormat;
    long double FMaxValue = 0;
    bool FShowButton = false;
    ContaCtrl iPvQtdVezesTeclaCtrl;
    long double FValue = 0;
};

}  // namespace qxs::utility
