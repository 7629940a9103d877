/*
 * Keeps a currency amount in a calculator edit that fills from the right, the last two digits
 * being the cents. keyPress takes the shown text, adds or drops a digit, moves the comma, converts
 * the result and hands the number to setValue, so typed characters do not enter the text directly.
 * That round trip depends on FormataParametros giving display and editing the same two-decimal
 * format. Value changes pass through editValueChanged, which repaints the sign colour, and
 * popupClosed applies the sign rule to the calculator's result. The properties class can also
 * format numbers when no display format is set.
 */
#include "utility/components/currency_calc_edit.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "rtl/convert.h"
#include "rtl/float_format.h"
#include "utility/dialogs.h"

namespace qxs::utility {

namespace {

// Positive and negative sections, separated by ";". Both formats show two decimals, which keyPress
// relies on when it takes the last two digits as cents.
const QString kFormato = QStringLiteral(",0.00;-,0.00");
const QString kFormatoComSimbolo = QStringLiteral("R$ ,0.00;R$ -,0.00");

// The currency format of the settings in the float-format notation: the symbol quoted, at its place in the
// positive and the negative section, with the settings' decimals.
QString formatoMoeda(const rtl::FormatSettings &fs) {
    // "$" the symbol, "1" the number, in the platform's numbering of the currency formats.
    static const char *const positivos[] = {"$1", "1$", "$ 1", "1 $"};
    static const char *const negativos[] = {"($1)", "-$1",  "$-1",  "$1-",  "(1$)", "-1$",  "1-$",   "1$-",
                                            "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};
    // Quoted so that a character of the symbol is not read as a format mark.
    const QString simbolo = u'"' + fs.currencyString + u'"';
    const QString numero =
        QStringLiteral(",0") + (fs.currencyDecimals > 0 ? u'.' + QString(fs.currencyDecimals, u'0') : QString());
    // Expands a pattern character by character: with symbol R$, two decimals and negative format
    // 9, the pattern "-$ 1" becomes -"R$" ,0.00.
    const auto monta = [&](const char *forma) {
        QString texto;
        for (const char *c = forma; *c; ++c) texto += *c == '$' ? simbolo : *c == '1' ? numero : QString(QChar(*c));
        return texto;
    };
    // qBound moves a setting outside the tables to the nearest entry, so neither index can leave
    // its array.
    return monta(positivos[qBound(0, fs.currencyFormat, 3)]) + u';' + monta(negativos[qBound(0, fs.negCurrFormat, 15)]);
}

// The integer digits grouped by three with the settings' thousands separator; sign, exponent and blanks kept.
QString agrupaMilhares(const QString &text) {
    const rtl::FormatSettings &fs = rtl::formatSettings();
    qsizetype first = 0;
    while (first < text.size() && !text[first].isDigit()) ++first;
    qsizetype end = first;
    while (end < text.size() && text[end].isDigit()) ++end;
    QString digits = text.mid(first, end - first);
    // Going from right to left leaves the positions still to come unshifted: 1234567 gets a
    // separator at 4, then at 1, giving 1.234.567 when it is a dot. With three digits or fewer the
    // loop does not run.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, fs.thousandSeparator);
    return text.left(first) + digits + text.mid(end);
}

// Trailing zeros (and then a trailing separator) of the mantissa of an exponent text.
QString aparaMantissa(const QString &text) {
    const QChar decimal = rtl::formatSettings().decimalSeparator;
    // Without a separator the final zeros belong to the integer part, as in 100, and must stay.
    if (!text.contains(decimal)) return text;
    qsizetype e = text.indexOf(u'E', 0, Qt::CaseInsensitive);
    if (e < 0) e = text.size();
    // Cutting at the exponent first protects its zeros: with a decimal comma, 1,500E+003 becomes
    // 1,5E+003 and 2,000E+003 becomes 2E+003.
    QString mantissa = text.left(e);
    while (mantissa.endsWith(u'0')) mantissa.chop(1);
    if (mantissa.endsWith(decimal)) mantissa.chop(1);
    return mantissa + text.mid(e);
}

}  // namespace

// ---------------------------------------------------------------- TcxCurrencyCalcProperties

TcxCurrencyCalcProperties::TcxCurrencyCalcProperties(QObject *parent) : CalcEditProperties(parent) {
    displayFormat = formatoMoeda(rtl::formatSettings());
    assignedValues << QStringLiteral("DisplayFormat");
}

// Empty values, and any value while displayFormat is set, go to the base class. The code below
// therefore needs a cleared displayFormat; there a precision of 0 means 15 digits, and
// scientificFormat takes precedence over useThousandSeparator.
QString TcxCurrencyCalcProperties::PrepareDisplayValue(const QVariant &editValue) const {
    const bool empty =
        editValue.isNull() || (editValue.typeId() == QMetaType::QString && editValue.toString().isEmpty());
    if (empty || !displayFormat.isEmpty()) return CalcEditProperties::PrepareDisplayValue(editValue);
    const int digits = precision == 0 ? 15 : precision;
    const double number = editValue.toDouble();
    if (scientificFormat)
        return aparaMantissa(rtl::floatToStrF(number, rtl::FloatFormat::Exponent, digits, 0));
    const QString text = rtl::floatToStrF(number, rtl::FloatFormat::General, digits, 0);
    return useThousandSeparator ? agrupaMilhares(text) : text;
}

void TcxCurrencyCalcProperties::ValidateDisplayValue(QVariant &displayValue, QString &errorText, bool &error,
                                                     QObject *edit) const {
    // Drops any error state the caller passed in, leaving the verdict to the base class.
    error = false;
    CalcEditProperties::ValidateDisplayValue(displayValue, errorText, error, edit);
}

// ---------------------------------------------------------------- TcxMoedaEdit

TcxMoedaEdit::TcxMoedaEdit(QWidget *parent) : CalcEdit(parent, new TcxCurrencyCalcProperties) {
    properties()->useDisplayFormatWhenEditing = true;
    properties()->alignment = Qt::AlignRight | Qt::AlignVCenter;
    properties()->immediatePost = true;
    if (text().isEmpty()) setValue(0);
    SetNegativoVermelho(true);
    FormataParametros();
}

// The cast is valid because the constructor gives the base a TcxCurrencyCalcProperties; a
// properties object of another type would break it.
TcxCurrencyCalcProperties *TcxMoedaEdit::Properties() const {
    return static_cast<TcxCurrencyCalcProperties *>(properties());
}

// Both formats must stay equal, since keyPress parses what text() shows during editing. The signal
// goes out after both are set, so a listener does not see one old and one new.
void TcxMoedaEdit::FormataParametros() {
    const QString &format = fMostrarSimboloMoeda ? kFormatoComSimbolo : kFormato;
    properties()->displayFormat = format;
    properties()->editFormat = format;
    emit properties()->changed();
}

void TcxMoedaEdit::SetSimboloMoeda(bool on) {
    fMostrarSimboloMoeda = on;
    FormataParametros();
}

void TcxMoedaEdit::SetNegativoVermelho(bool on) {
    fNegativoVermelho = on;
    paintSign();
}

// Zero counts as not negative and is painted black. With the flag off the colour is left alone.
void TcxMoedaEdit::paintSign() {
    if (fNegativoVermelho) setTextColor(value() < 0 ? QColor(255, 0, 0) : QColor(0, 0, 0));
}

void TcxMoedaEdit::editValueChanged() {
    CalcEdit::editValueChanged();
    paintSign();
}

void TcxMoedaEdit::zera() {
    setValue(0);
    lineEdit()->end(false);
}

// The order matters: a calculator error text is replaced by 0 before the editing value is read,
// that value is then stored, and only then is its sign checked. Without fAceitaNegativo a result
// of -12.5 becomes 12.5.
void TcxMoedaEdit::popupClosed() {
    if (text() == widgets::CalculatorEngine::errorText()) setEditValue(0);
    const QVariant editing = editingValue();
    if (!editing.isNull()) setValue(editing.toDouble());
    if (value() < 0 && !fAceitaNegativo) setValue(value() * -1);
    if (properties()->autoSelect)
        lineEdit()->selectAll();
    else
        lineEdit()->end(false);
    CalcEdit::popupClosed();
}

// Delete resets the amount instead of removing one character, which would upset the position of
// the cents.
bool TcxMoedaEdit::keyDown(QKeyEvent *event) {
    if (event->key() != Qt::Key_Delete) return CalcEdit::keyDown(event);
    zera();
    return true;
}

void TcxMoedaEdit::reportValidationError(const QString &errorText) {
    mostraErro(errorText);
}

// Typing 5 after 12,34 gives the digits 12345 and so 123,45; Backspace on 12,34 leaves 123 and so
// 1,23. Grouping dots, the symbol and parentheses are stripped first, an opening parenthesis
// turning into a minus sign.
void TcxMoedaEdit::keyPress(QChar &key) {
    const bool digit = key >= u'0' && key <= u'9';
    const bool backspace = key == QChar(8);
    if ((backspace || key == u'.' || digit) && !properties()->readOnly) {
        // A digit typed over a full selection starts a new amount.
        if (digit && lineEdit()->selectedText().size() == text().size()) zera();
        // The extra 3 make room for "R$ ". Backspace is exempt from the limit, or a full editor
        // could not be shortened.
        const int limite = fMostrarSimboloMoeda ? 22 : 19;
        if (text().size() <= limite || backspace) {
            QString s = text().trimmed();
            if (digit) s += key;
            s.remove(u'.');
            s.remove(QStringLiteral("R$ "), Qt::CaseInsensitive);
            s.replace(u'(', u'-');
            s.remove(u',');
            s.remove(u')');
            if (backspace) s.chop(1);
            // Reversed, the cents are the first two characters, so the comma goes in at a fixed
            // place whatever the length.
            std::reverse(s.begin(), s.end());
            // A lone digit counts as cents: 5 is padded to 50, which becomes "50," and, turned
            // back, ",05".
            if (s.size() == 1) s += u'0';
            s = s.left(2) + u',' + s.mid(2, 30);
            std::reverse(s.begin(), s.end());
            // The text is the edit's own, written with ",": read with "," whatever the settings say; a text
            // that still does not convert (Backspace in an empty editor) is 0.
            rtl::FormatSettings comma = rtl::formatSettings();
            comma.decimalSeparator = u',';
            double v = 0;
            if (!rtl::tryStrToFloat(s, v, comma)) v = 0;
            // The dot key adds no digit; it flips the sign where negatives are accepted.
            if (key == u'.' && fAceitaNegativo) v *= -1;
            setValue(v);
            lineEdit()->end(false);
        }
    } else if (key == u'+' || key == u'-' || key == u'*' || key == u'/') {
        // An operator opens the calculator and is passed on as its first key.
        DropDown();
        popupCalculator()->press(key);
    } else if (key == QChar(27)) {
        zera();
    }
    // Cleared for handled and ignored keys alike, so the caller gets no character back to insert.
    key = QChar();
}

}  // namespace qxs::utility
