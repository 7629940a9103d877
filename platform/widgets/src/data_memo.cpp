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
    changing_ = true;
    bool editing = false;
    try {
        editing = link_.edit();
    } catch (const std::exception &e) {
        qWarning().noquote() << rtl::errorText(e);
    }
    changing_ = false;
    return editing;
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
    try {
        link_.updateRecord();
    } catch (const std::exception &e) {
        qWarning().noquote() << rtl::errorText(e);
    }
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
    changing_ = true;
    bool editing = false;
    try {
        editing = link_.edit();
    } catch (const std::exception &e) {
        qWarning().noquote() << rtl::errorText(e);
    }
    changing_ = false;
    if (!editing) return;
    QCheckBox::nextCheckState();
    link_.modified();
    try {
        link_.updateRecord();
    } catch (const std::exception &e) {
        qWarning().noquote() << rtl::errorText(e);
    }
}

}  // namespace qxs::widgets
