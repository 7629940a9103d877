/*
 * Supplies what the date pickers share: a masked editor, a button and a drop-down calendar, with
 * the events that tie them together. Typed text is validated on Enter and when the focus leaves
 * for another widget of the same window, both through onceAtATime. The button opens the calendar,
 * whose choice comes back through FechaPopup. The application's focus signal is followed from show
 * to hide, since the focus really sits in a child. Derived pickers supply the conversion and may
 * override the hooks called here.
 */
#include "utility/components/date_picker_base.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

#include "rtl/datetime_format.h"
#include "utility/components/event_errors.h"

namespace qxs::utility {

// 0 stands for no date and gives an empty text.
QString textoDaData(rtl::DateTime date) {
    return date == 0 ? QString() : rtl::formatDateTime(QStringLiteral("dd/mm/yyyy"), date);
}

DatePickerBase::DatePickerBase(QWidget *parent, const QString &mask, const QString &glyph)
    : QWidget(parent),
      FEdit(new widgets::MaskEdit(this)),
      FButton(new QToolButton(this)),
      FCalendario(new TDropDown(this)),
      glyph_(glyph) {
    FButton->setObjectName(QStringLiteral("FButton"));
    FButton->setFixedWidth(18);
    // Without this a click on the button would take the focus from the editor before the calendar
    // opens.
    FButton->setFocusPolicy(Qt::NoFocus);
    FEdit->setObjectName(QStringLiteral("FEdit"));
    FEdit->setFrame(false);
    FEdit->setEditMask(mask);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    row->addWidget(FEdit);
    row->addWidget(FButton);
    // Focus given to the picker lands in the editor.
    setFocusProxy(FEdit);
    setFocusPolicy(Qt::StrongFocus);
    resize(120, 21);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    FDayNameFont = font();
    FDayNameFont.setBold(true);
    FGrayDateFont = font();
    FNormalDateFont = font();
    FSelectedDateFont = font();
    FSelectedDateFont.setBold(true);
    FTodayCaption = QStringLiteral("\"Hoje: \"d \" de \" mmmm, yyy");

    FEdit->installEventFilter(this);
    FButton->installEventFilter(this);
    connect(FEdit, &widgets::MaskEdit::changed, this, [this] { semErroNoEvento([this] { Change(); }); });
    connect(FButton, &QToolButton::clicked, this, &DatePickerBase::buttonClicked);
    FCalendario->OnFechaPopup = [this](QObject *sender, rtl::DateTime data) {
        semErroNoEvento([&] { FechaPopup(sender, data); });
    };
    // OnEnter and OnExit are replaceable defaults. Replacing OnExit also replaces the validation
    // on leaving, which the new handler must then do itself.
    OnEnter = [this](QObject *) {
        if (!FEdit->hasFocus() && FEdit->isEnabled()) FEdit->setFocus();
    };
    OnExit = [this](QObject *) { validate(); };
}

DatePickerBase::~DatePickerBase() {
    // The children go after this: their focus changes, hiding and events no longer reach the picker.
    disconnect(focusWatch_);
    FEdit->removeEventFilter(this);
    FButton->removeEventFilter(this);
    disconnect(FEdit, nullptr, this, nullptr);
    // The callback captures this, so it must not outlive the picker.
    FCalendario->OnFechaPopup = nullptr;
}

void DatePickerBase::showGlyph() {
    FButton->setIcon(QIcon(QStringLiteral(":/utility/") + glyph_ + QStringLiteral(".png")));
    FButton->setIconSize(QSize(16, 16));
}

// Works on the editor and button with a flag of its own; the picker widget is not disabled.
void DatePickerBase::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    FEdit->setEnabled(value);
    FButton->setEnabled(value);
}

void DatePickerBase::Change() {
    emit OnChange(this);
}

// Validation can itself move the focus, for instance by showing a message, and so start a second
// one. While validating_ is set, the nested call returns at once.
template <typename Work>
void DatePickerBase::onceAtATime(Work &&work) {
    if (validating_) return;
    validating_ = true;
    semErroNoEvento(work);
    validating_ = false;
}

void DatePickerBase::validateAtEvent() {
    onceAtATime([this] { validate(); });
}

// Call it from within a catch block: the bare throw passes on the exception being handled and ends
// the program if there is none. raise is tested after OnDateConvertError has run. If nothing is
// thrown, FDate and the editor both take the date held at that point.
void DatePickerBase::dataIlegivel(const QString &text, bool raise) {
    rtl::DateTime date = FDate;
    if (OnDateConvertError) OnDateConvertError(this, text, date, raise);
    if (raise) {
        FDate = 0;
        throw;  // the conversion error being handled
    }
    FDate = date;
    FEdit->setText(textoDaData(date));
}

void DatePickerBase::editKeyUp(QKeyEvent *event) {
    emit OnKeyUp(this, event);
}

void DatePickerBase::buttonClicked() {
    emit OnClick(this);
    // The flag flips on each click, but the calendar is shown just when it was down. FechaPopup in
    // the derived pickers resets it, so the next click opens again.
    const bool was = FDroppedDown;
    FDroppedDown = !FDroppedDown;
    if (was) return;
    // The calendar opens at the picker's lower left corner, in screen coordinates.
    const QPoint at = mapToGlobal(QPoint(0, 0));
    FCalendario->Mostra(at.x(), at.y() + height(), FDate);
}

// Moves between the picker and its own children are not an entry or an exit, so they are filtered
// out first.
void DatePickerBase::focusMoved(QWidget *old, QWidget *now) {
    const bool wasInside = old && (old == this || isAncestorOf(old));
    const bool isInside = now && (now == this || isAncestorOf(now));
    if (isInside == wasInside) return;
    if (isInside) {
        if (OnEnter) semErroNoEvento([this] { OnEnter(this); });
        return;
    }
    // Switching to another application, where now is null, or to another window does not validate;
    // the user may come back to a half-typed date.
    const bool sameWindow = now && now->window() == window() && window()->isVisible();
    if (sameWindow && OnExit) onceAtATime([this] { OnExit(this); });
}

void DatePickerBase::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Guards against a second connection, which would deliver each focus change twice.
    if (!focusWatch_) focusWatch_ = connect(qApp, &QApplication::focusChanged, this, &DatePickerBase::focusMoved);
}

void DatePickerBase::hideEvent(QHideEvent *event) {
    disconnect(focusWatch_);
    // Cleared so that the next showEvent connects again.
    focusWatch_ = {};
    QWidget::hideEvent(event);
}

bool DatePickerBase::eventFilter(QObject *watched, QEvent *event) {
    if (watched == FButton) {
        if (event->type() == QEvent::MouseButtonPress) emit OnMouseDown(this);
        // The filter just reports the button's mouse events and lets them through; OnClick for the
        // button comes from buttonClicked.
        if (event->type() == QEvent::MouseButtonRelease) emit OnMouseUp(this);
        return false;
    }
    if (watched != FEdit) return false;
    switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            semErroNoEvento([this] { editDoubleClicked(); });
            // Consumed, so the editor does not also select text on the double click.
            return true;
        case QEvent::MouseButtonPress:
            emit OnMouseDown(this);
            break;
        case QEvent::MouseButtonRelease:
            emit OnMouseUp(this);
            emit OnClick(this);
            break;
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // The keypad modifier is not in the mask, so Enter on the keypad validates too.
            const auto held = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            // Runs before OnKeyDown, so a listener finds the date already converted.
            if (enter && !held) validateAtEvent();
            emit OnKeyDown(this, key);
            if (!key->text().isEmpty()) emit OnKeyPress(this, key);
            break;
        }
        case QEvent::KeyRelease:
            semErroNoEvento([&] { editKeyUp(static_cast<QKeyEvent *>(event)); });
            break;
        default:
            break;
    }
    return false;
}

}  // namespace qxs::utility
