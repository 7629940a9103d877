/*
 * Lets the user pick a date that is not bound to a data set field. FDate holds the day without a
 * time, and SetDate keeps it and the editor's text in step. Typed text reaches FDate through
 * Valida, a calendar choice through FechaPopup.
 */
#include "utility/components/date_picker.h"

#include "rtl/clock.h"
#include "rtl/convert.h"
#include "rtl/errors.h"

namespace qxs::utility {

namespace {

const QString kMascara = QStringLiteral("!99\\/99\\/9999;1");
const QString kVazia = QStringLiteral("  /  /    ");

}  // namespace

TDatePicker::TDatePicker(QWidget *parent) : DatePickerBase(parent, kMascara, QStringLiteral("DATEPICKER")) {
    SetDate(rtl::now());
    showGlyph();
}

void TDatePicker::SetDate(rtl::DateTime value) {
    FDate = rtl::dateOf(value);
    FEdit->setText(textoDaData(FDate));
}

// An unreadable text leaves FDate as it was. The text passed in is written last, so it replaces
// the form SetDate has just written.
void TDatePicker::SetText(const QString &text) {
    rtl::DateTime date = 0;
    if (text.isEmpty())
        Clear();
    else if (rtl::tryStrToDate(text, date))
        SetDate(date);
    FEdit->setText(text);
}

void TDatePicker::FechaPopup(QObject *, double data) {
    FDroppedDown = false;
    SetDate(data);
    FEdit->setFocus();
}

void TDatePicker::SetFocus() {
    setFocus();
    if (FEnabled && FEdit->isEnabled()) FEdit->setFocus();
}

// A blank mask counts as no date and stores 0. Unreadable text goes to dataIlegivel from inside
// the catch block, as that method requires.
void TDatePicker::Valida(bool notify) {
    const QString text = FEdit->text();
    if (text.isEmpty() || text == kVazia) {
        FDate = 0;
    } else {
        try {
            FDate = rtl::strToDate(text);
        } catch (const rtl::EConvertError &) {
            dataIlegivel(text, false);
        }
    }
    if (notify) Change();
}

void TDatePicker::editDoubleClicked() {
    SetDate(rtl::now());
}

void TDatePicker::resizeEvent(QResizeEvent *event) {
    DatePickerBase::resizeEvent(event);
    showGlyph();
}

}  // namespace qxs::utility
