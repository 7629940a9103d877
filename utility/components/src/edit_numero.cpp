/*
 * Keeps a right-aligned numeric edit whose text follows StMascara and whose number is held in
 * FValue. Texts set by code pass through setTextWith, which parses, formats and stores them
 * together. Gaining focus turns on the checks in change and removes grouping points; losing it
 * turns them off and formats the text again.
 */
#include "utility/components/edit_numero.h"

#include <QKeyEvent>

#include "rtl/convert.h"
#include "rtl/float_format.h"
#include "utility/components/event_errors.h"

namespace qxs::utility {

TEditNumero::TEditNumero(QWidget *parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textChanged, this, [this] { semErroNoEvento([this] { change(); }); });
}

void TEditNumero::showText(const QString &text) {
    // No change, no change handling: the platform fires none for a text set to what it already is.
    if (text != this->text()) setText(text);
}

void TEditNumero::setTextWith(const QString &text, const rtl::FormatSettings &settings) {
    StMascara = normalizaMascara(StMascara);
    // Points are dropped before parsing, so they count as grouping and never as a decimal sign.
    // "1-2" passes textoNumerico but makes strToFloat throw, which leaves text and FValue as they
    // were.
    if (!text.trimmed().isEmpty() && textoNumerico(text)) {
        const long double number = rtl::strToFloat(semPontos(text), settings);
        showText(rtl::formatFloat(StMascara, number, settings));
        FValue = number;
        return;
    }
    FValue = 0;
    // Keeps the clear silent: change returns at once and OnChange is not emitted.
    naopassou = true;
    clear();
    naopassou = false;
}

void TEditNumero::SetText(const QString &text) {
    setTextWith(text, rtl::formatSettings());
}

void TEditNumero::SetValue(long double value) {
    StMascara = normalizaMascara(StMascara);
    FValue = value;
    // SetText parses the formatted text back into FValue, so digits the mask drops are lost: with
    // a comma as decimal separator, 2.346 under "0.00" ends as 2.35.
    SetText(rtl::formatFloat(StMascara, value));
}

double TEditNumero::ValorFloat() const {
    // Reads the text itself, not FValue. "1.234,5" becomes "1234.5" and is parsed with a point
    // whatever the global separator is; an empty or unreadable text gives 0 without throwing.
    QString s = semPontos(Text());
    const qsizetype comma = s.indexOf(u',');
    if (comma >= 0) s[comma] = u'.';
    if (s.isEmpty()) return 0;
    rtl::FormatSettings point = rtl::formatSettings();
    point.decimalSeparator = u'.';
    double result = 0;
    return rtl::tryStrToFloat(s, result, point) ? result : 0;
}

void TEditNumero::change() {
    if (naopassou) return;
    emit OnChange();
    // OnChange has been emitted by now, so listeners hear of changes made outside editing too; the
    // checks below run between enter and exit.
    if (saindo || !editando) return;
    const QString t = text().trimmed();
    QString allowed = QStringLiteral("-0123456789");
    if (StMascara.contains(u'.')) allowed += u',';
    // A minus typed after the digits is taken back: "12-" becomes "12".
    if (t.contains(u'-') && !t.startsWith(u'-')) {
        SetText(t.chopped(1));
        return;
    }
    for (const QChar c : t)
        if (!allowed.contains(c)) {
            postaBackspace(this);
            return;
        }
    if (StMascara.isEmpty()) return;
    const AnaliseMascara m = analisaMascara(StMascara);
    const qsizetype comma = t.indexOf(u',');
    if (comma < 0) {
        if (t.size() > m.inteiros) postaBackspace(this);
        return;
    }
    if (t.mid(comma + 1, 20).size() > m.decimais) postaBackspace(this);
    // The comma's index equals the number of characters before it: under "##0.00", "1234,5" has
    // its comma at 4, above the 3 places allowed.
    if (comma + 1 > m.inteiros + 1) postaBackspace(this);
}

void TEditNumero::enter() {
    emit OnEnter();
    saindo = false;
    // Set before SetText, so that the change it causes is already checked as editing.
    editando = true;
    StMascara = normalizaMascara(StMascara);
    semErroNoEvento([this] { SetText(semPontos(text().trimmed())); });
    selectAll();
}

void TEditNumero::exit() {
    emit OnExit();
    // From here change still emits OnChange but no longer checks, since the grouping points
    // written below would fail its character test.
    saindo = true;
    editando = false;
    if (StMascara.isEmpty() || text().isEmpty()) return;
    // The separators of the formatting are "," and "." whatever the settings say: a copy, no global touched.
    rtl::FormatSettings brazilian = rtl::formatSettings();
    brazilian.decimalSeparator = u',';
    brazilian.thousandSeparator = u'.';
    try {
        // "1234,5" under "###,##0.00" becomes "1.234,50". A mask with a colon is not a plain
        // number and is left as typed; a text that cannot be read is emptied in the handler below.
        if (!StMascara.contains(u':')) {
            const long double x = rtl::strToFloat(semPontos(text().trimmed()));
            setTextWith(rtl::formatFloat(StMascara, x, brazilian), brazilian);
        }
    } catch (const std::exception &) {
        SetText(QString());
    }
}

void TEditNumero::focusInEvent(QFocusEvent *event) {
    QLineEdit::focusInEvent(event);
    enter();
}

void TEditNumero::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    exit();
}

void TEditNumero::keyPressEvent(QKeyEvent *event) {
    if (iPvQtdVezesTeclaCtrl.segundo(event->key())) {
        const RespostaCalculadora r = perguntaCalculadora(this, StMascara);
        semErroNoEvento([&] {
            if (r.acao == RespostaCalculadora::Texto) SetText(r.texto);
            if (r.acao == RespostaCalculadora::Limpar) SetText(QString());
        });
        iPvQtdVezesTeclaCtrl.zera();
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace qxs::utility
