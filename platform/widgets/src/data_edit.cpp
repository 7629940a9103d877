/*
 * An edit bound to a dataset field through a link. With focus on a modifiable field it shows the
 * field's plain string, otherwise the display text. Keys that alter the text first ask the link
 * for edit state, each change marks the link modified, and losing focus calls for the write.
 */
#include "widgets/data_edit.h"

#include <QDebug>
#include <QKeyEvent>

#include "rtl/errors.h"

namespace qxs::widgets {

namespace {

// Keys that change the text: they need the set in edit state.
bool changesText(const QKeyEvent *event) {
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) return true;
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) return true;
    const QString typed = event->text();
    // Enter and Tab carry control characters, which are not printable, so they never ask for edit
    // state.
    return !typed.isEmpty() && typed[0].isPrint();
}

}  // namespace

DataEdit::DataEdit(QWidget *parent) : MaskEdit(parent), link_(this) {
    link_.onDataChange = [this] { dataChange(); };
    link_.onUpdateData = [this] { updateData(); };
}

void DataEdit::dataChange() {
    const auto field = link_.shownField();
    if (!field) {
        setText(QString());
        return;
    }
    setText(hasFocus() && link_.canModify() ? field->asString() : field->displayText());
}

void DataEdit::updateData() {
    link_.field()->setAsString(text());
}

void DataEdit::reset() {
    link_.reset();
    selectAll();
}

void DataEdit::change() {
    link_.modified();
    MaskEdit::change();
}

void DataEdit::doEnter() {
    emit entered();
}

void DataEdit::doExit() {
    emit exited();
}

void DataEdit::reportEventError(const std::exception &error) {
    qWarning().noquote() << rtl::errorText(error);
}

void DataEdit::focusInEvent(QFocusEvent *event) {
    // hasFocus() is already true here, so a data change now picks the plain string for editing.
    link_.reset();
    MaskEdit::focusInEvent(event);
    doEnter();
}

void DataEdit::focusOutEvent(QFocusEvent *event) {
    bool written = true;
    try {
        // Done before exited() is emitted, so its handlers run only after the write has succeeded.
        link_.updateRecord();
    } catch (const std::exception &e) {
        written = false;  // the text stays, still modified
        reportEventError(e);
    }
    MaskEdit::focusOutEvent(event);
    if (!written) return;  // as the platform's edit: no exit handling after a failed write
    link_.reset();
    doExit();
}

void DataEdit::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        reset();
        return;
    }
    if (changesText(event) && !isReadOnly()) {
        try {
            // When edit state is refused the key is swallowed, so the text cannot drift from a
            // field that may not change. Cursor keys skip this and work regardless.
            if (!link_.edit()) return;
        } catch (const std::exception &e) {
            reportEventError(e);
            return;
        }
    }
    MaskEdit::keyPressEvent(event);
}

}  // namespace qxs::widgets
