#include "widgets/data_memo.h"

#include <QDebug>
#include <QKeyEvent>

#include "rtl/errors.h"

namespace qxs::widgets {

namespace {

// Keys that change no text: moves, selection and copying.
bool onlyMoves(const QKeyEvent *event) {
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) return true;
    return event->text().isEmpty() && event->key() != Qt::Key_Backspace && event->key() != Qt::Key_Delete;
}

// Runs a step of the link; its error is warned about, never thrown into the event loop.
template <class Step>
void warnOnError(Step &&step) {
    try {
        step();
    } catch (const std::exception &e) {
        qWarning().noquote() << rtl::errorText(e);
    }
}

// Puts the link's set into edit with `changing` raised meanwhile (the control's own echo is not shown); true
// when the set is editing, false when it refused or failed.
bool editGuarded(dataset::FieldDataLink &link, bool &changing) {
    changing = true;
    bool editing = false;
    warnOnError([&] { editing = link.edit(); });
    changing = false;
    return editing;
}

}  // namespace

DataMemo::DataMemo(QWidget *parent) : QPlainTextEdit(parent), link_(this) {
    link_.onDataChange = [this] { dataChange(); };
    link_.onUpdateData = [this] { link_.field()->setAsString(toPlainText()); };
    connect(this, &QPlainTextEdit::textChanged, this, &DataMemo::edited);
}

void DataMemo::dataChange() {
    if (changing_) return;
    const auto field = link_.shownField();
    showing_ = true;
    setPlainText(field ? field->asString() : QString());
    showing_ = false;
}

bool DataMemo::startEdit() {
    if (link_.editing()) return true;
    return editGuarded(link_, changing_);
}

void DataMemo::keyPressEvent(QKeyEvent *event) {
    if (!onlyMoves(event) && !startEdit()) return;
    QPlainTextEdit::keyPressEvent(event);
}

void DataMemo::insertFromMimeData(const QMimeData *source) {
    if (startEdit()) QPlainTextEdit::insertFromMimeData(source);
}

void DataMemo::edited() {
    if (showing_) return;
    if (startEdit()) link_.modified();
}

void DataMemo::focusOutEvent(QFocusEvent *event) {
    warnOnError([this] { link_.updateRecord(); });
    QPlainTextEdit::focusOutEvent(event);
}

DataCheckBox::DataCheckBox(QWidget *parent) : QCheckBox(parent), link_(this) {
    link_.onDataChange = [this] { dataChange(); };
    link_.onUpdateData = [this] { link_.field()->setAsString(isChecked() ? checked_ : unchecked_); };
}

void DataCheckBox::setValueChecked(const QString &value) {
    checked_ = value;
    dataChange();
}

void DataCheckBox::setValueUnchecked(const QString &value) {
    unchecked_ = value;
    dataChange();
}

void DataCheckBox::dataChange() {
    if (changing_) return;
    const auto field = link_.shownField();
    setChecked(field && field->asString() == checked_);
}

void DataCheckBox::nextCheckState() {
    if (!editGuarded(link_, changing_)) return;
    QCheckBox::nextCheckState();
    link_.modified();
    warnOnError([this] { link_.updateRecord(); });
}

}  // namespace qxs::widgets
