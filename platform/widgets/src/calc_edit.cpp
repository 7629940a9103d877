/*
 * A number edit with a drop-down calculator. The value is a variant holding either nothing or a
 * double; the line edit shows it as the properties format it, and typed text becomes the value
 * only on validation or when the popup closes. The event filter drives the control: keys and focus
 * changes of the line edit, and keys and hiding of the popup, arrive there. Two flags mark
 * validation and closing in progress, so that the focus and hide events these steps cause are not
 * handled a second time.
 */
#include "widgets/calc_edit.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "rtl/convert.h"
#include "rtl/float_format.h"

namespace qxs::widgets {

// ---------------------------------------------------------------- properties

CalcEditProperties::CalcEditProperties(QObject *parent) : QObject(parent) {}

// Null and the empty string give no text, while zero is shown as a number. A display format wins
// over the precision; without a format, a precision of zero or less falls back to 15.
QString CalcEditProperties::PrepareDisplayValue(const QVariant &editValue) const {
    if (editValue.isNull() || (editValue.typeId() == QMetaType::QString && editValue.toString().isEmpty()))
        return {};
    const double number = editValue.toDouble();
    if (!displayFormat.isEmpty()) return rtl::formatFloat(displayFormat, number);
    return rtl::floatToStrF(number, rtl::FloatFormat::General, precision > 0 ? precision : 15, 0);
}

void CalcEditProperties::ValidateDisplayValue(QVariant &displayValue, QString &errorText, bool &error,
                                              QObject *edit) const {
    if (OnValidate) OnValidate(edit, displayValue, errorText, error);
}

// Copies what is declared as a property of this class in the meta-object; starting at
// propertyOffset() leaves out inherited ones such as objectName. The closing signal makes an
// attached edit show its value anew.
void CalcEditProperties::assign(const CalcEditProperties &other) {
    if (&other == this) return;
    for (int i = staticMetaObject.propertyOffset(); i < staticMetaObject.propertyCount(); ++i) {
        const QMetaProperty p = staticMetaObject.property(i);
        p.write(this, p.read(&other));
    }
    emit changed();
}

// ---------------------------------------------------------------- the edit

CalcEdit::CalcEdit(QWidget *parent, CalcEditProperties *properties)
    : QWidget(parent),
      properties_(properties ? properties : new CalcEditProperties),
      edit_(new QLineEdit(this)),
      button_(new QToolButton(this)),
      popup_(new QWidget(this, Qt::Popup)),
      panel_(new CalculatorPanel(popup_)) {
    // Properties passed in are taken over: they are deleted with this widget, so two edits cannot
    // share one object.
    properties_->setParent(this);
    edit_->setObjectName(QStringLiteral("Edit"));
    button_->setObjectName(QStringLiteral("Button"));
    button_->setArrowType(Qt::DownArrow);
    // With focus on click, the button would take it from the line edit, whose focus-out handling
    // would then validate before the popup opens.
    button_->setFocusPolicy(Qt::NoFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(edit_);
    row->addWidget(button_);
    setFocusProxy(edit_);
    setFocusPolicy(Qt::StrongFocus);
    edit_->installEventFilter(this);

    popup_->setObjectName(QStringLiteral("Popup"));
    auto *face = new QVBoxLayout(popup_);
    face->setContentsMargins(1, 1, 1, 1);
    face->addWidget(panel_);
    popup_->installEventFilter(this);
    panel_->installEventFilter(this);

    connect(button_, &QToolButton::clicked, this, [this] {
        if (isPopupVisible())
            closePopup(true);
        else
            DropDown();
    });
    connect(properties_, &CalcEditProperties::changed, this, &CalcEdit::showValue);
    connect(edit_, &QLineEdit::textChanged, properties_, &CalcEditProperties::Change);
    showValue();
}

CalcEdit::~CalcEdit() {
    // The children go after this: their events (the popup hidden, the focus leaving) no longer reach the edit.
    edit_->removeEventFilter(this);
    popup_->removeEventFilter(this);
    panel_->removeEventFilter(this);
    disconnect(edit_, nullptr, properties_, nullptr);
}

void CalcEdit::setProperties(const CalcEditProperties &properties) {
    properties_->assign(properties);
}

double CalcEdit::value() const {
    return editValue_.isNull() ? 0 : editValue_.toDouble();
}

void CalcEdit::setValue(double value) {
    setEditValue(QVariant(value));
}

// Stores null or a double, nothing else. The text is refreshed even when the value is equal, which
// formats what was typed, but the change is announced only for a different value; null and 0 count
// as different.
void CalcEdit::setEditValue(const QVariant &value) {
    const QVariant v = value.isNull() ? QVariant() : QVariant(value.toDouble());
    const bool same = v.isNull() == editValue_.isNull() && (v.isNull() || v.toDouble() == editValue_.toDouble());
    editValue_ = v;
    showValue();
    if (!same) editValueChanged();
}

// Thousand separators are dropped before the conversion: with a point as separator and a decimal
// comma, "1.234,5" is read as "1234,5". Empty or unreadable text gives null.
QVariant CalcEdit::editingValue() const {
    QString typed = edit_->text().trimmed();
    typed.remove(rtl::formatSettings().thousandSeparator);
    double number = 0;
    if (typed.isEmpty() || !rtl::tryStrToFloat(typed, number)) return {};
    return number;
}

QString CalcEdit::text() const {
    return edit_->text();
}

void CalcEdit::showValue() {
    const QString shown = properties_->PrepareDisplayValue(editValue_);
    // Setting an equal text would still move the cursor and drop the undo history.
    if (shown != edit_->text()) edit_->setText(shown);
    edit_->setAlignment(properties_->alignment);
    edit_->setReadOnly(properties_->readOnly);
}

void CalcEdit::takeTypedText() {
    // Text equal to the formatted value was not edited. Reading it back would round the value:
    // 1.23456 shown as 1.23 would become 1.23.
    if (edit_->text() == properties_->PrepareDisplayValue(editValue_)) return;
    setEditValue(editingValue());
}

bool CalcEdit::validateAndTake() {
    // A callback that opens a dialog moves the focus and could lead back here; the nested call
    // returns true without checking again.
    if (validating_) return true;
    validating_ = true;
    QVariant shown = edit_->text();
    QString errorText;
    bool error = false;
    properties_->ValidateDisplayValue(shown, errorText, error, this);
    if (!error) {
        // The callback may have rewritten the text, so its version goes into the edit before the
        // value is read from there.
        if (shown.toString() != edit_->text()) edit_->setText(shown.toString());
        takeTypedText();
    } else {
        reportValidationError(errorText.isEmpty() ? QStringLiteral("Valor inválido.") : errorText);
        edit_->setFocus();
    }
    validating_ = false;
    return !error;
}

void CalcEdit::reportValidationError(const QString &errorText) {
    qWarning().noquote() << errorText;
}

QColor CalcEdit::textColor() const {
    return edit_->palette().color(QPalette::Text);
}

void CalcEdit::setTextColor(const QColor &color) {
    QPalette p = edit_->palette();
    p.setColor(QPalette::Text, color);
    edit_->setPalette(p);
}

bool CalcEdit::isPopupVisible() const {
    return popup_->isVisible();
}

void CalcEdit::DropDown() {
    if (isPopupVisible() || properties_->readOnly) return;
    emit properties_->InitPopup();
    // Read after InitPopup, so a value set by its handler is the one the calculator starts with.
    panel_->setValue(value());
    popup_->adjustSize();
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    panel_->setFocus();
    emit properties_->Popup();
}

void CalcEdit::closePopup(bool accepted) {
    if (!isPopupVisible()) return;
    // hide() sends a Hide event that the filter would take for a click outside; the flag keeps
    // afterPopup() from running twice, the first time as accepted.
    closing_ = true;
    popup_->hide();
    closing_ = false;
    afterPopup(accepted);
}

// Accepting finishes the pending operation, so 2 + 3 on the calculator puts 5 in the edit.
// Cancelling drops the calculator's result, but popupClosed() still takes text typed in the edit
// earlier.
void CalcEdit::afterPopup(bool accepted) {
    if (accepted) {
        panel_->equals();
        edit_->setText(panel_->display());
    }
    popupClosed();
    edit_->setFocus();
}

void CalcEdit::popupClosed() {
    const QVariant typed = editingValue();
    // Empty or unreadable text leaves the value as it was. CloseUp follows in both cases, so its
    // handlers see the final value.
    if (!typed.isNull()) setEditValue(typed);
    emit properties_->CloseUp();
}

void CalcEdit::editValueChanged() {
    emit properties_->EditValueChanged();
}

bool CalcEdit::keyDown(QKeyEvent *) {
    return false;
}

void CalcEdit::keyPress(QChar &) {}

bool CalcEdit::eventFilter(QObject *watched, QEvent *event) {
    if (watched == edit_) {
        switch (event->type()) {
            case QEvent::KeyPress: {
                auto *key = static_cast<QKeyEvent *>(event);
                // A true result consumes the key before validation and keyPress() see it.
                if (keyDown(key)) return true;
                const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
                if (enter && properties_->validateOnEnter) validateAndTake();
                QChar typed;
                // Backspace and Esc reach keyPress() as characters 8 and 27; other keys without a
                // single printable character skip it.
                if (key->key() == Qt::Key_Backspace)
                    typed = QChar(8);
                else if (key->key() == Qt::Key_Escape)
                    typed = QChar(27);
                else if (key->text().size() == 1 && key->text()[0].isPrint())
                    typed = key->text()[0];
                if (typed.isNull()) return false;
                keyPress(typed);
                // keyPress() takes the character by reference, and setting it to null swallows the
                // key. Otherwise the line edit handles the original event.
                return typed.isNull();
            }
            case QEvent::FocusIn:
                emit entered();
                break;
            case QEvent::FocusOut:
                // Focus that goes to the calculator has not left the control, so nothing is
                // validated then. A rejected text also holds back exited().
                if (!isPopupVisible() && !validating_ && validateAndTake()) emit exited();
                break;
            default:
                break;
        }
        return false;
    }
    if (watched == popup_ || watched == panel_) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                closePopup(true);
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                closePopup(false);
                return true;
            }
            // Without quickClose the "=" goes on to the panel, which computes and stays open.
            if (properties_->quickClose && key->text() == u"=") {
                closePopup(true);
                return true;
            }
        } else if (watched == popup_ && event->type() == QEvent::Hide && !closing_) {
            afterPopup(true);  // closed by a click outside it: the display is taken
        }
    }
    return false;
}

}  // namespace qxs::widgets
