/*
 * Tells whether the controls of a filter panel hold a value, and empties them. LimpaCampos and
 * ExisteFiltro walk all descendants of the container, skip the inner parts of compound controls,
 * and leave the rules per control type to esvazia and temValor, which must agree on what empty
 * means. Date fields have no empty state in Qt, so novoCampoData reserves the minimum date for it
 * and dataDoCampo turns that back into a null QDate.
 */
#include "filtro_campos.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>

namespace qxs::config {

namespace {

// Stands for "no date" in the fields of novoCampoData, so this day cannot be used as a real filter
// value.
const QDate kSemData(1900, 1, 1);

// Needs the special text as well as the minimum date: a field without that text has no empty
// state, counts as filled, and is left unchanged by esvazia.
bool campoVazio(const QDateEdit *campo) {
    return campo->date() == campo->minimumDate() && !campo->specialValueText().isEmpty();
}

// A partially checked item counts as marked too.
bool listaMarcada(const QListWidget *lista) {
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->checkState() != Qt::Unchecked) return true;
    return false;
}

// Whether one control holds a value, and how it is emptied. Controls inside a combo box or a spin box (their
// own line edit) are walked with their owner.
bool temValor(const QWidget *w) {
    if (auto *data = qobject_cast<const QDateEdit *>(w)) return !campoVazio(data);
    // 0 is the empty value of a spin box, so a filter cannot tell a typed 0 from no entry.
    if (auto *spin = qobject_cast<const QSpinBox *>(w)) return spin->value() != 0;
    if (auto *spin = qobject_cast<const QDoubleSpinBox *>(w)) return spin->value() != 0.0;
    // An editable combo box is judged by its text, since typed text may match no item; otherwise
    // any selected item counts, the first included.
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->isEditable() ? !combo->currentText().isEmpty() : combo->currentIndex() >= 0;
    if (auto *linha = qobject_cast<const QLineEdit *>(w)) return !linha->text().isEmpty();
    if (auto *texto = qobject_cast<const QPlainTextEdit *>(w)) return !texto->toPlainText().isEmpty();
    if (auto *texto = qobject_cast<const QTextEdit *>(w)) return !texto->toPlainText().isEmpty();
    // Push buttons and other buttons never count as a filter, even when checked.
    if (auto *botao = qobject_cast<const QAbstractButton *>(w))
        return (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w)) &&
               botao->isChecked();
    if (auto *lista = qobject_cast<const QListWidget *>(w)) return listaMarcada(lista);
    return false;
}

void esvazia(QWidget *w) {
    if (auto *data = qobject_cast<QDateEdit *>(w)) {
        if (!data->specialValueText().isEmpty()) data->setDate(data->minimumDate());
    } else if (auto *spin = qobject_cast<QSpinBox *>(w)) {
        spin->setValue(0);
    } else if (auto *spin = qobject_cast<QDoubleSpinBox *>(w)) {
        spin->setValue(0.0);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        combo->setCurrentIndex(-1);
        // Typed text can remain when the index was already -1, so it is cleared separately.
        if (combo->isEditable()) combo->clearEditText();
    } else if (auto *linha = qobject_cast<QLineEdit *>(w)) {
        linha->clear();
    } else if (auto *texto = qobject_cast<QPlainTextEdit *>(w)) {
        texto->clear();
    } else if (auto *texto = qobject_cast<QTextEdit *>(w)) {
        texto->clear();
    } else if (auto *botao = qobject_cast<QAbstractButton *>(w)) {
        if (!qobject_cast<QCheckBox *>(w) && !qobject_cast<QRadioButton *>(w)) return;
        // A radio button of an exclusive group can only be unticked with the group's rule off.
        QButtonGroup *grupo = botao->group();
        // The group decides if there is one, else the button's own auto-exclusive setting; the old
        // value is kept to be put back after the untick.
        const bool exclusivo = grupo ? grupo->exclusive() : botao->autoExclusive();
        if (grupo) grupo->setExclusive(false);
        botao->setAutoExclusive(false);
        botao->setChecked(false);
        if (grupo)
            grupo->setExclusive(exclusivo);
        else
            botao->setAutoExclusive(exclusivo);
    } else if (auto *lista = qobject_cast<QListWidget *>(w)) {
        for (int i = 0; i < lista->count(); ++i) lista->item(i)->setCheckState(Qt::Unchecked);
    }
}

// Looks through all ancestors, not just the parent. Without it, the line edit inside an empty date
// field, which shows a single space, would make ExisteFiltro report a filter.
bool parteDeOutro(const QWidget *w) {
    for (const QObject *pai = w->parent(); pai; pai = pai->parent())
        if (qobject_cast<const QComboBox *>(pai) || qobject_cast<const QAbstractSpinBox *>(pai)) return true;
    return false;
}

}  // namespace

void LimpaCampos(QWidget *container) {
    for (QWidget *w : container->findChildren<QWidget *>())
        if (!parteDeOutro(w)) esvazia(w);
}

bool ExisteFiltro(const QWidget *container) {
    for (const QWidget *w : container->findChildren<QWidget *>())
        if (!parteDeOutro(w) && temValor(w)) return true;
    return false;
}

QDateEdit *novoCampoData(QWidget *parent) {
    auto *campo = new QDateEdit(parent);
    campo->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    campo->setCalendarPopup(true);
    campo->setMinimumDate(kSemData);
    // Must not be an empty string: Qt then shows the minimum date as a normal date, and campoVazio
    // would never be true.
    campo->setSpecialValueText(QStringLiteral(" "));
    campo->setDate(kSemData);
    return campo;
}

// Callers must test isValid: an empty field gives a null date, not 1 January 1900.
QDate dataDoCampo(const QDateEdit *campo) {
    return campoVazio(campo) ? QDate() : campo->date();
}

}  // namespace qxs::config
