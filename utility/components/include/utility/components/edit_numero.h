#pragma once

// TEditNumero: an edit for a decimal number in Brazilian notation shaped by a number mask ("#,##0.00").
// While it holds the focus it filters what is typed against the mask (a character the mask does not allow is
// taken away by a simulated Backspace); when it is left it shows the number formatted by the mask; two Ctrl
// key-downs in a row open the calculator. It takes part in the form-to-object binding through TabelaORM and
// NomeCampo. Errors that reach its event handlers are shown as error dialogs (event_errors.h); the text
// setter called from code raises the conversion error to its caller.

#include <QLineEdit>

#include "rtl/format_settings.h"
#include "utility/components/number_mask.h"

namespace qxs::utility {

class TEditNumero : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(Qt::Alignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString MascaraEdicao MEMBER StMascara)
    Q_PROPERTY(uint DecimalPlaces MEMBER FDecimalPlaces)
    Q_PROPERTY(bool DecimalPlacesAlwaysShown MEMBER FDecimalPlacesAlwaysShown)
    Q_PROPERTY(QString DisplayFormat MEMBER FDisplayFormat)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(bool ShowButton MEMBER FShowButton)
    Q_PROPERTY(double Value READ ValueAsDouble WRITE SetValueAsDouble)
    Q_PROPERTY(QObject *TabelaORM MEMBER FTabelaORM)
    Q_PROPERTY(QString NomeCampo MEMBER FNomeCampo)

public:
    explicit TEditNumero(QWidget *parent = nullptr);

    Qt::Alignment Alignment() const { return alignment(); }
    void SetAlignment(Qt::Alignment a) { setAlignment(a); }
    // The window text trimmed at both ends.
    QString Text() const { return text().trimmed(); }
    // A numeric text is written with the mask and becomes the value; any other text clears the edit. A text
    // that passes the numeric-text test but does not convert ("1-") raises rtl::EConvertError, the text
    // unchanged.
    void SetText(const QString &text);
    long double Value() const { return FValue; }
    void SetValue(long double value);
    double ValueAsDouble() const { return double(FValue); }
    void SetValueAsDouble(double value) { SetValue(value); }
    double MaxValue() const { return double(FMaxValue); }
    void SetMaxValue(double value) { FMaxValue = value; }
    // The text as a number: "." removed, the first "," as the decimal point; 0 for an empty or bad text.
    Q_INVOKABLE double ValorFloat() const;

signals:
    void OnChange();
    void OnEnter();
    void OnExit();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setTextWith(const QString &text, const rtl::FormatSettings &settings);
    void showText(const QString &text);
    void change();
    void enter();
    void exit();

    QString StMascara;
    bool saindo = false;
    bool editando = false;
    bool naopassou = false;
    bool FDecimalPlacesAlwaysShown = false;
    uint FDecimalPlaces = 0;
    QString FDisplayFormat;
    long double FValue = 0;
    long double FMaxValue = 0;
    bool FShowButton = false;
    ContaCtrl iPvQtdVezesTeclaCtrl;
    QObject *FTabelaORM = nullptr;
    QString FNomeCampo;
};

}  // namespace qxs::utility
