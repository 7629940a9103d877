/*
 * Filters what is typed into a data-bound numeric edit so that it fits the mask in StMascara. A
 * text change passes through change to changeHandling, which takes back characters that break the
 * mask's limits; doEnter prepares the mask and the plain text this relies on, and doExit formats
 * the result. The flag sem_eventos keeps the control's own writes from being handled as typing,
 * and limpar carries a pending clear from a key press to the next change.
 */
#include "utility/components/db_edit_numero.h"

#include <QKeyEvent>
#include <algorithm>

#include "dataset/data_source.h"
#include "rtl/convert.h"
#include "rtl/float_format.h"
#include "utility/components/event_errors.h"

namespace qxs::utility {

namespace {

bool isNumeric(dataset::FieldType type) {
    using T = dataset::FieldType;
    return type == T::SmallInt || type == T::Integer || type == T::LargeInt || type == T::Float ||
           type == T::Decimal;
}

// The keys that replace a fully selected value: digits, the minus keys, the keypad's decimal key, the comma.
bool replacesValue(const QKeyEvent *event) {
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return true;
    if (key == Qt::Key_Minus || key == Qt::Key_Comma) return true;
    return key == Qt::Key_Period && event->modifiers().testFlag(Qt::KeypadModifier);
}

}  // namespace

TDBEditNumero::TDBEditNumero(QWidget *parent) : DataEdit(parent) {}

bool TDBEditNumero::editing() const {
    const dataset::DataSource *source = dataSource();
    const dataset::DataSetState state = source ? source->state() : dataset::DataSetState::Inactive;
    return state == dataset::DataSetState::Edit || state == dataset::DataSetState::Insert;
}

// The control's own rewrite of its text: no change handling runs for it.
void TDBEditNumero::rewrite(const QString &text) {
    // The old flag is restored rather than cleared, because rewrite also runs inside a handler
    // that may already have events off.
    const bool before = sem_eventos;
    sem_eventos = true;
    setText(text);
    sem_eventos = before;
}

void TDBEditNumero::reportEventError(const std::exception &error) {
    mostraErroDeEvento(error);
}

void TDBEditNumero::change() {
    // Without a data source nothing is checked. changeHandling leaves sem_eventos set on several
    // of its exits, so it is reset here once the handling is over.
    if (sem_eventos || !dataSource()) return;
    semErroNoEvento([this] { changeHandling(); });
    sem_eventos = false;
}

void TDBEditNumero::changeHandling() {
    if (editing() && text().contains(u'.')) rewrite(semPontos(text()));
    if (limpar) {
        limpar = false;
        if (!text().isEmpty()) rewrite(QString());
    }
    const int l = int(semPontos(StMascara).size());
    // A change without focus did not come from typing: a numeric field gets the mask as its
    // display format, and the checks below are skipped.
    if (!hasFocus()) {
        sem_eventos = true;
        if (const auto field = dataLink().field(); field && isNumeric(field->def().type))
            dataSource()->dataSet()->setDisplayFormat(field->name(), StMascara);
        return;
    }
    const QString t = text();
    DataEdit::change();
    sem_eventos = true;
    QString allowed = QStringLiteral("0123456789");
    if (StMascara.contains(u'.')) allowed += u',';
    // A minus is accepted in first place only. "12-" holds digits, so one backspace is posted and
    // the handling ends; "--" holds none and is cut to "-" directly.
    if (t.contains(u'-') && t.mid(1).contains(u'-')) {
        const QString c = t.startsWith(u'-') ? QStringLiteral("-") : QString();
        if (std::any_of(t.begin(), t.end(), [&](QChar ch) { return allowed.contains(ch); })) {
            postaBackspace(this);
            return;
        }
        setText(c);
    }
    // With "##0.00" there are 3 integer and 2 decimal places and l is 5. "1,234" has too many
    // decimals, "1234,5" has its comma too far right, and "1234" without a comma is too long; each
    // gets a backspace. Longer than l, the last accepted text comes back.
    if (l > 0) {
        const AnaliseMascara m = analisaMascara(StMascara);
        const qsizetype decimal = text().indexOf(rtl::formatSettings().decimalSeparator);
        if (decimal >= 0) {
            if (text().mid(decimal + 1, 20).size() > m.decimais) postaBackspace(this);
            if (text().indexOf(u',') + 1 > m.inteiros + 1) postaBackspace(this);
        } else {
            if (text().size() > m.inteiros) postaBackspace(this);
            if (text().size() > l) setText(ult_texto);
        }
    }
    ult_texto = text();
}

void TDBEditNumero::doEnter() {
    setMaxLength(int(StMascara.size()));
    limpar = false;
    StMascara = normalizaMascara(StMascara);
    DataEdit::doEnter();
    // Editing starts from a text without grouping points, and ult_texto must hold that same text
    // for changeHandling to fall back on.
    if (!text().isEmpty()) rewrite(semPontos(text()));
    ult_texto = text();
}

void TDBEditNumero::doExit() {
    if (editing()) rewrite(semPontos(text()));
    DataEdit::doExit();
    if (StMascara.isEmpty() || text().isEmpty()) return;
    // With a comma as decimal separator, "1234,5" under "###,##0.00" is formatted as "1.234,50"
    // and shown as "1234,50". If the text is no number, the conversion throws before the rewrite
    // and the text stays.
    semErroNoEvento([this] {
        const long double x = rtl::strToFloat(semPontos(text()));
        rewrite(semPontos(rtl::formatFloat(StMascara, x)));
    });
}

void TDBEditNumero::keyPressEvent(QKeyEvent *event) {
    if (iPvQtdVezesTeclaCtrl.segundo(event->key())) {
        // The second Ctrl in a row opens the calculator. The callback puts a browsing data set
        // into edit mode before the result is written to the text.
        const RespostaCalculadora r = perguntaCalculadora(this, StMascara, [this] {
            const dataset::DataSource *source = dataSource();
            if (source && source->dataSet() && source->state() == dataset::DataSetState::Browse)
                dataSource()->edit();
        });
        if (r.acao == RespostaCalculadora::Texto) setText(r.texto);
        if (r.acao == RespostaCalculadora::Limpar) clear();
        iPvQtdVezesTeclaCtrl.zera();
    }
    // Applies when the whole value is selected while the data set is not yet being edited.
    const bool replacing = dataSource() && !editing() && !isReadOnly() && !text().isEmpty() &&
                           selectedText().size() == text().size();
    if (replacing) {
        if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
            limpar = true;
            setModified(true);
            QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, event->modifiers());
            DataEdit::keyPressEvent(&del);
            return;
        }
        if (replacesValue(event)) {
            limpar = true;
            clear();
            setModified(true);
            reset();
            // The key is posted, not handled here, so it arrives after the clear and the reset
            // have finished.
            postaBackspace(this);
            postaTecla(this, event->key(), event->text());
            return;
        }
    }
    DataEdit::keyPressEvent(event);
}

}  // namespace qxs::utility
