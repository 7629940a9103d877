#pragma once

// TDatePicker: a date field (dd/mm/yyyy) made of a masked edit, a button and the popup calendar TDropDown.
// `Date` holds whole days (0: no date); `Text` reads the date and takes any text, a date or not; Enter and
// leaving the picker read the edit's text into `Date`, and an unreadable text goes to OnDateConvertError,
// which keeps the previous date unless it asks for the error. A double-click in the edit gives today. It
// takes part in the form-to-object binding through TabelaORM and NomeCampo.

#include "utility/components/date_picker_base.h"

namespace qxs::utility {

class TDatePicker : public DatePickerBase {
    Q_OBJECT
    Q_PROPERTY(bool Checked MEMBER FChecked)
    Q_PROPERTY(bool AllowNoDate MEMBER FAllowNoDate)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString EditText READ EditText WRITE SetEditText)
    Q_PROPERTY(QObject *TabelaORM MEMBER FTabelaORM)
    Q_PROPERTY(QString NomeCampo MEMBER FNomeCampo)

public:
    explicit TDatePicker(QWidget *parent = nullptr);

    // Keeps the whole days only.
    void SetDate(rtl::DateTime value) override;
    Q_INVOKABLE void Clear() { SetDate(0); }
    QString Text() const { return textoDaData(FDate); }
    // Empty: Clear; a date: Date; in every case the edit shows the text as given.
    void SetText(const QString &text);
    QString EditText() const { return FEdit->text(); }
    void SetEditText(const QString &text) { FEdit->setText(text); }
    void FechaPopup(QObject *sender, double data) override;
    // The focus to the edit when the picker and its edit are enabled.
    Q_INVOKABLE void SetFocus();
    // Reads the edit's text into Date (raising the conversion error when OnDateConvertError asks for it),
    // then fires OnChange when notify is set.
    void Valida(bool notify);

protected:
    void validate() override { Valida(true); }
    void editDoubleClicked() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool FChecked = false;
    bool FAllowNoDate = false;
    QObject *FTabelaORM = nullptr;
    QString FNomeCampo;
};

}  // namespace qxs::utility
