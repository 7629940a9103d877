// The filter-panel routines: clearing, testing and locking the controls inside a container.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QVariant>
#include <functional>

#include "control_kinds.h"
#include "utility/components/grid_routines.h"

namespace qxs::utility {

namespace {

// The object itself counts as inside, as does a descendant at whatever depth.
bool dentroDe(const QObject &objeto, const QObject &dono) {
    for (const QObject *o = &objeto; o != nullptr; o = o->parent())
        if (o == &dono) return true;
    return false;
}

// The owner's controls whose parent is the container, in the order of its children.
QList<QWidget *> controlesDe(QWidget &container, const QObject &dono) {
    QList<QWidget *> controles;
    for (QObject *filho : container.children()) {
        auto *w = qobject_cast<QWidget *>(filho);
        // Child windows such as dialogs have the container as parent but are not part of its
        // panel.
        if (w && !w->isWindow() && dentroDe(*w, dono)) controles << w;
    }
    return controles;
}

bool ehContainer(const QObject &o) {
    return kinds::groupBox(o) || kinds::panel(o);
}

// Handles each control of the container and walks the nested group boxes and panels after it; stops when
// trata answers true, and answers it.
bool percorre(QWidget &container, const QObject &dono, const std::function<bool(QWidget &)> &trata) {
    for (QWidget *w : controlesDe(container, dono)) {
        if (trata(*w)) return true;
        // Only group boxes and panels are entered; controls inside another kind of parent, such as
        // a tab page, are not reached.
        if (ehContainer(*w) && percorre(*w, dono, trata)) return true;
    }
    return false;
}

QString textoDe(const QWidget &w) {
    if (const auto *e = qobject_cast<const QLineEdit *>(&w)) return e->text();
    if (const auto *p = qobject_cast<const QPlainTextEdit *>(&w)) return p->toPlainText();
    if (const auto *t = qobject_cast<const QTextEdit *>(&w)) return t->toPlainText();
    return {};
}

// The three editor classes do not derive from one another, so at most one of their casts succeeds.
// An editable combo loses its typed text here and its selected index later in limpa.
void limpaTexto(QWidget &w) {
    if (auto *e = qobject_cast<QLineEdit *>(&w)) e->clear();
    if (auto *p = qobject_cast<QPlainTextEdit *>(&w)) p->clear();
    if (auto *t = qobject_cast<QTextEdit *>(&w)) t->clear();
    if (auto *c = qobject_cast<QComboBox *>(&w)) c->setEditText(QString());
}

void marcaItens(QListWidget &lista, Qt::CheckState estado) {
    for (int i = 0; i < lista.count(); ++i) lista.item(i)->setCheckState(estado);
}

bool algumMarcado(const QListWidget &lista) {
    // A partially checked item counts as marked.
    for (int i = 0; i < lista.count(); ++i)
        if (lista.item(i)->checkState() != Qt::Unchecked) return true;
    return false;
}

// The tests are independent, not alternatives: a control that fits several kinds gets each
// matching reset. Controls reached by property name must declare that exact name, because
// setProperty on an unknown name just creates a dynamic property and clears nothing.
void limpa(QWidget &w) {
    if (kinds::edit(w) || kinds::memo(w) || kinds::editableComboBox(w)) limpaTexto(w);
    if (kinds::editNumero(w)) w.setProperty("Text", QString());
    if (kinds::radioGroup(w)) w.setProperty("ItemIndex", -1);
    if (kinds::comboBox(w)) qobject_cast<QComboBox *>(&w)->setCurrentIndex(-1);
    if (kinds::lookupComboBox(w)) w.setProperty("KeyValue", QVariant());
    if (kinds::checkBox(w)) qobject_cast<QCheckBox *>(&w)->setChecked(false);
    if (kinds::spinEdit(w)) qobject_cast<QSpinBox *>(&w)->setValue(0);
    if (kinds::checkListBox(w)) marcaItens(*qobject_cast<QListWidget *>(&w), Qt::Unchecked);
    if (kinds::datePicker(w)) QMetaObject::invokeMethod(&w, "Clear");
}

// Mirrors the empty states that limpa writes: index -1, null key, unchecked, zero. The first item
// of a radio group, index 0, is therefore a value, while 0 in a spin box is not.
bool temValor(const QWidget &w) {
    if (kinds::editNumero(w) && !w.property("Text").toString().isEmpty()) return true;
    if ((kinds::edit(w) || kinds::memo(w)) && !textoDe(w).isEmpty()) return true;
    if (kinds::radioGroup(w) && w.property("ItemIndex").toInt() >= 0) return true;
    if (kinds::lookupComboBox(w) && !w.property("KeyValue").isNull()) return true;
    if (kinds::comboBox(w)) {
        const auto *c = qobject_cast<const QComboBox *>(&w);
        // An editable combo is judged by its text, since a typed text need not match an item; a
        // fixed list is judged by its index.
        if (c->isEditable() ? !c->currentText().isEmpty() : c->currentIndex() >= 0) return true;
    }
    if (kinds::dbComboBoxVesk(w)) {
        const auto *c = qobject_cast<const QComboBox *>(&w);
        if (!c->currentText().isEmpty() || c->currentIndex() >= 0) return true;
    }
    if (kinds::checkBox(w) && qobject_cast<const QCheckBox *>(&w)->isChecked()) return true;
    if (kinds::checkListBox(w) && algumMarcado(*qobject_cast<const QListWidget *>(&w))) return true;
    if (kinds::datePicker(w) && w.property("Date").toDouble() > 0) return true;
    if (kinds::spinEdit(w) && qobject_cast<const QSpinBox *>(&w)->value() != 0) return true;
    return false;
}

// Group boxes and panels are left out: disabling one would disable all it holds, while percorre
// already visits their controls one by one.
bool travavel(const QWidget &w) {
    return kinds::edit(w) || kinds::dataEdit(w) || kinds::lookupComboBox(w) || kinds::dbComboBoxVesk(w) ||
           kinds::trackBar(w) || kinds::bitBtn(w) || kinds::dataComboBox(w) || kinds::dbDatePicker(w) ||
           kinds::datePicker(w) || kinds::dbEditNumero(w) || kinds::speedButton(w) || kinds::memo(w) ||
           kinds::radioGroup(w) || kinds::comboBox(w) || kinds::checkBox(w) || kinds::spinEdit(w) ||
           kinds::checkListBox(w);
}

void trava(QWidget &w, bool bloqueia) {
    if (travavel(w)) {
        // The pickers keep themselves enabled and pass the switch to their edit and button.
        if (w.metaObject()->indexOfProperty("Enabled") >= 0)
            w.setProperty("Enabled", !bloqueia);
        else
            w.setEnabled(!bloqueia);
    }
    // Navigators and grids are not disabled: the navigator shows another set of buttons and the
    // grid refuses edits.
    if (kinds::dbNavigator(w)) w.setProperty("VisibleButtons", bloqueia ? 527u : 1023u);
    if (kinds::dataGrid(w)) w.setProperty("ReadOnly", bloqueia);
}

}  // namespace

void limpaControlesFiltro(QWidget &container, const QObject &dono) {
    // Answering false keeps the walk going through the remaining controls.
    percorre(container, dono, [](QWidget &w) {
        limpa(w);
        return false;
    });
}

bool testaControlesFiltro(QWidget &container, const QObject &dono) {
    // Stops at the first control holding a value, so true means at least one filter is filled in.
    return percorre(container, dono, [](QWidget &w) { return temValor(w); });
}

// Unlocking enables the lockable controls without regard to their state before the lock; a caller
// that needs one to stay disabled must disable it again afterwards.
void bloqueiaControles(QWidget &container, const QObject &dono, bool bloqueia) {
    percorre(container, dono, [bloqueia](QWidget &w) {
        trava(w, bloqueia);
        return false;
    });
}

}  // namespace qxs::utility
