#pragma once

// TcxMoedaEdit: an edit for amounts in reais that works like a cash register. Digits enter at the right and
// the last two are the cents; Backspace takes the last digit away; Esc and Delete set the amount to 0; "."
// changes the sign when AceitaNegativo is set; "+", "-", "*" and "/" open the popup calculator with that
// operation started. Negative amounts are drawn red when NegativoVermelho is set. Its properties object,
// TcxCurrencyCalcProperties, writes the display text and validates the text before the edit takes it (its
// OnValidate); a text that fails is shown as an error dialog.

#include "widgets/calc_edit.h"

namespace qxs::utility {

class TcxCurrencyCalcProperties : public widgets::CalcEditProperties {
    Q_OBJECT
public:
    // The display format starts as the currency format of the format settings (symbol, its place, the
    // negative form and the decimals), never the process locale's.
    explicit TcxCurrencyCalcProperties(QObject *parent = nullptr);
    QString PrepareDisplayValue(const QVariant &editValue) const override;
    // Clears the error flag, then the base validation (OnValidate), which may set it again.
    void ValidateDisplayValue(QVariant &displayValue, QString &errorText, bool &error, QObject *edit) const override;
};

class TcxMoedaEdit : public widgets::CalcEdit {
    Q_OBJECT
    Q_PROPERTY(qxs::utility::TcxCurrencyCalcProperties *Properties READ Properties WRITE SetProperties)
    Q_PROPERTY(bool MostrarSimboloMoeda READ MostrarSimboloMoeda WRITE SetSimboloMoeda)
    Q_PROPERTY(bool NegativoVermelho READ NegativoVermelho WRITE SetNegativoVermelho)
    Q_PROPERTY(bool AceitaNegativo MEMBER fAceitaNegativo)
    Q_PROPERTY(QObject *TabelaORM MEMBER FTabelaORM)
    Q_PROPERTY(QString NomeCampo MEMBER FNomeCampo)

public:
    explicit TcxMoedaEdit(QWidget *parent = nullptr);

    TcxCurrencyCalcProperties *Properties() const;
    // Copies the given object's settings.
    void SetProperties(TcxCurrencyCalcProperties *properties) { setProperties(*properties); }
    bool MostrarSimboloMoeda() const { return fMostrarSimboloMoeda; }
    void SetSimboloMoeda(bool on);
    bool NegativoVermelho() const { return fNegativoVermelho; }
    void SetNegativoVermelho(bool on);
    // The display and edit formats of the symbol setting: ",0.00;-,0.00" or "R$ ,0.00;R$ -,0.00".
    Q_INVOKABLE void FormataParametros();

protected:
    void editValueChanged() override;
    void popupClosed() override;
    bool keyDown(QKeyEvent *event) override;
    void keyPress(QChar &key) override;
    void reportValidationError(const QString &errorText) override;

private:
    void zera();
    void paintSign();

    bool fMostrarSimboloMoeda = false;
    bool fNegativoVermelho = true;
    bool fAceitaNegativo = false;
    QObject *FTabelaORM = nullptr;
    QString FNomeCampo;
};

}  // namespace qxs::utility
