/*
 * Edits a date, a time or both in a field of a data set. The link calls mostraCampo to bring the
 * field into the editor and gravaCampo to store the editor's text, while typing reaches the link
 * through Change. Two flags stop these paths from feeding each other: FTextLocked while the field
 * is being shown, FDatasetLocked while typing puts the set into edit mode. What is stored is the
 * text, not FDate, so the editor must be up to date before gravaCampo runs.
 */
#include "utility/components/db_date_picker.h"

#include <QKeyEvent>
#include <QToolButton>

#include "dataset/errors.h"
#include "rtl/clock.h"
#include "rtl/convert.h"
#include "rtl/datetime_format.h"
#include "rtl/errors.h"

namespace qxs::utility {

namespace {

// "  :  " becomes "00:00", then ":  " becomes ":00": a time left blank is midnight.
QString completaHora(QString text) {
    // The first step handles a wholly blank time, the second a missing last part: "  :  :  "
    // becomes "00:00:  " and then "00:00:00", while "14:  " becomes "14:00".
    text.replace(QStringLiteral("  :  "), QStringLiteral("00:00"));
    text.replace(QStringLiteral(":  "), QStringLiteral(":00"));
    return text;
}

// Sets a flag for the life of the object.
class Trava {
public:
    explicit Trava(bool &flag) : flag_(flag) { flag_ = true; }
    ~Trava() { flag_ = false; }
    // A copy would clear the flag in its destructor while the first object still relies on it.
    Trava(const Trava &) = delete;
    Trava &operator=(const Trava &) = delete;

private:
    bool &flag_;
};

}  // namespace

// What the editor may hold when no date was entered: blanks or underscores, with or without a time
// part, including one already filled with zeros. semValor looks for an exact match, so a new mask
// may need its blank form added.
const QStringList &TDBDatePicker::formasVazias() {
    static const QStringList forms = {
        "  /  /  ",          "  /  /     :  :  ", "  /  /     :  ",   "  /  /   00:00:00",
        "  /  /   00:00",    "  /  /    ",        "  /  /       :  :  ", "  /  /       :  ",
        "  /  /     00:00:00", "  /  /     00:00", "__/__/____"};
    return forms;
}

QString TDBDatePicker::mascara(TDisplayKind kind, TTimeFormat format) {
    switch (kind) {
        case dtkDate:
            return QStringLiteral("!99\\/99\\/9999;1;_");
        case dtkDateTime:
            return format == hhmmss ? QStringLiteral("!99\\/99\\/9999\\ !99:99:99;1;_")
                                    : QStringLiteral("!99\\/99\\/9999\\ !99:99;1;_");
        case dtkTime:
            break;
    }
    return format == hhmmss ? QStringLiteral("99:99:99;1;_") : QStringLiteral("99:99;1;_");
}

QString TDBDatePicker::textoDe(TDisplayKind kind, TTimeFormat format, rtl::DateTime value) {
    switch (kind) {
        case dtkDate:
            return rtl::formatDateTime(QStringLiteral("dd/mm/yyyy"), value);
        case dtkDateTime:
            return rtl::formatDateTime(format == hhmmss ? QStringLiteral("dd/mm/yyyy hh:nn:ss")
                                                        : QStringLiteral("dd/mm/yyyy hh:nn"),
                                       value);
        case dtkTime:
            break;
    }
    const QString time = rtl::formatDateTime(rtl::formatSettings().longTimeFormat, value);
    // Cutting at 5 drops the seconds: 14:35:20 becomes 14:35.
    return format == hhmmss ? time : time.left(5);
}

// Counts the characters of the format patterns, plus one for the blank between them: dd/mm/yyyy
// with hh:nn:ss gives 10 + 1 + 8 = 19.
int TDBDatePicker::tamanhoMaximo(TDisplayKind kind, TTimeFormat format) {
    const rtl::FormatSettings &fs = rtl::formatSettings();
    const qsizetype time = (format == hhmmss ? fs.longTimeFormat : fs.shortTimeFormat).size();
    switch (kind) {
        case dtkDate:
            return int(fs.shortDateFormat.size());
        case dtkDateTime:
            return int(fs.shortDateFormat.size() + 1 + time);
        case dtkTime:
            break;
    }
    return int(time);
}

TDBDatePicker::TDBDatePicker(QWidget *parent)
    : DatePickerBase(parent, mascara(dtkDate, hhmmss), QStringLiteral("DBDATEPICKER")), FDataLink(this) {
    FDataLink.onDataChange = [this] { mostraCampo(); };
    FDataLink.onUpdateData = [this] { gravaCampo(); };
    SetDate(rtl::now());
    SetTabStop(true);
}

bool TDBDatePicker::semValor(const QString &text) {
    return text.isEmpty() || formasVazias().contains(text);
}

// Time alone has no use for a calendar, so its button is hidden.
void TDBDatePicker::ajustaTamanho() {
    FEdit->setEditMask(mascara(FKind, FTimeFormat));
    if (FKind == dtkTime) {
        FButton->hide();
    } else {
        showGlyph();
        FButton->show();
    }
}

void TDBDatePicker::resizeEvent(QResizeEvent *event) {
    DatePickerBase::resizeEvent(event);
    ajustaTamanho();
}

void TDBDatePicker::SetKind(TDisplayKind kind) {
    FKind = kind;
    ajustaTamanho();
    // The mask has just changed, so the date is written again in the form that fits it.
    mostraData();
}

void TDBDatePicker::SetTimeFormat(TTimeFormat format) {
    FTimeFormat = format;
    ajustaTamanho();
    mostraData();
}

void TDBDatePicker::SetTabStop(bool on) {
    FTabStop = on;
    FEdit->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

void TDBDatePicker::mostraData() {
    if (FDate == 0) {
        FEdit->setText(QString());
        return;
    }
    const QString text = textoDe(FKind, FTimeFormat, FDate);
    if (text != FEdit->text()) FEdit->setText(text);
    FEdit->setText(completaHora(FEdit->text()));
}

void TDBDatePicker::SetDate(rtl::DateTime value) {
    if (value == FDate) return;
    FDate = value;
    // The order is needed: gravaCampo stores what the editor shows and would otherwise store the
    // old text.
    mostraData();
    gravaCampo();
}

void TDBDatePicker::Clear() {
    auto field = FDataLink.field();
    if (!field) throw dataset::DataSetError(QStringLiteral("O seletor de datas não tem campo"));
    field->clear();
}

// The calendar supplies the day and the typed text the time: with 12/05/2024 14:30 in the editor,
// choosing the 20th gives 20/05/2024 14:30. Text that does not convert gives midnight.
void TDBDatePicker::FechaPopup(QObject *, double data) {
    rtl::DateTime typed = 0;
    const rtl::DateTime time = rtl::tryStrToDateTime(FEdit->text(), typed) ? rtl::timeOf(typed) : 0;
    FDroppedDown = false;
    SetDate(rtl::dateOf(data) + time);
    FEdit->setFocus();
}

void TDBDatePicker::editDoubleClicked() {
    SetDate(rtl::now());
}

// OnChange goes out in either case; the link is left alone when the text came from the field
// itself.
void TDBDatePicker::Change() {
    DatePickerBase::Change();
    if (FTextLocked) return;
    // Entering edit mode can make the link report a data change, and mostraCampo would then
    // overwrite what was just typed.
    Trava trava(FDatasetLocked);
    FDataLink.edit();
    FDataLink.modified();
}

void TDBDatePicker::editKeyUp(QKeyEvent *event) {
    // Every key: the platform's key codes are all below 4000.
    if (FDataLink.dataSource()) {
        const dataset::DataSetState state = FDataLink.dataSource()->state();
        if (state != dataset::DataSetState::Edit && state != dataset::DataSetState::Insert)
            FDataLink.dataSource()->edit();
    }
    DatePickerBase::editKeyUp(event);
}

void TDBDatePicker::Valida(bool raiseException) {
    QString text = FEdit->text();
    if (semValor(text)) {
        FDate = 0;
        gravaCampo();
        return;
    }
    if (FKind == dtkDateTime) {
        // The date fills positions 0 to 9, so these six characters are the blank and the hours and
        // minutes. If they are untouched, the time becomes midnight: "12/05/2024   :  " turns into
        // "12/05/2024 00:00".
        const QString p = text.mid(10, 6);
        if (p == u" __:__") {
            FEdit->setText(text.replace(u'_', u'0'));
        } else if (p == u"   :  ") {
            FEdit->setText(completaHora(text));
        }
        text = FEdit->text();
    }
    try {
        FDate = FKind == dtkDate       ? rtl::strToDate(text)
                : FKind == dtkDateTime ? rtl::strToDateTime(text)
                                       : rtl::strToTime(text);
        // Inside the try, so a conversion error raised while storing is handled like one from the
        // parsing above.
        gravaCampo();
    } catch (const rtl::EConvertError &) {
        dataIlegivel(text, raiseException);
    }
}

// Without a field there is nothing to store. A blank text clears the field to null; any other has
// its time completed first, so the field gets a full value.
void TDBDatePicker::gravaCampo() {
    auto field = FDataLink.field();
    if (!field) return;
    FDataLink.dataSource()->edit();
    if (semValor(FEdit->text())) {
        field->clear();
    } else {
        FEdit->setText(completaHora(FEdit->text()));
        field->setAsString(FEdit->text());
    }
    FEdit->setModified(true);
}

void TDBDatePicker::mostraCampo() {
    if (FDatasetLocked) return;
    // Held while the texts below are set, so the Change they cause does not put the data set into
    // edit mode.
    Trava trava(FTextLocked);
    auto field = FDataLink.field();
    if (field) FEdit->setMaxLength(tamanhoMaximo(FKind, FTimeFormat));
    // Text equal to the field's is left alone, which avoids rewriting the editor for nothing.
    if (field && FDataLink.canModify() && FEdit->text() != field->asString()) {
        FDate = field->asDateTime();
        if (FDate == 0) {
            FEdit->setText(QString());
        } else if (FKind == dtkDate) {
            FEdit->setText(rtl::dateToStr(FDate));
        } else if (FKind == dtkDateTime) {
            const QString text = rtl::dateTimeToStr(FDate);
            // 16 characters are the date, a blank and hh:nn, so the seconds fall away.
            FEdit->setText(FTimeFormat == hhmm ? text.left(16) : text);
        } else {
            const QString text = rtl::timeToStr(FDate);
            FEdit->setText(FTimeFormat == hhmm ? text.left(5) : text);
        }
    }
    // What is shown came from the data, not from the user.
    FEdit->setModified(false);
}

}  // namespace qxs::utility
