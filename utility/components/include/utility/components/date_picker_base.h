#pragma once

// What the two date pickers share: the masked edit, the button at its right with the calendar glyph, the
// popup calendar, the appearance settings kept for the form file only, the picker's enabled state (the edit
// and the button follow it, the picker itself stays enabled), the button rule, the Enter rule, entering and
// leaving the picker as a whole, and the forwarding of the edit's events with the picker as sender.
// Leaving is a move of the focus from the picker to another widget of its window while the window is shown:
// the focus going to another window (a message box, the popup, another program) is no leaving, the
// validation never runs inside itself, and the picker stops watching the focus when it is hidden (its window
// closing or being destroyed) until it is shown again. The popup calendar speaks Portuguese (Brazil) in any
// program: month and day names only, dates being read and written by the format settings.

#include <QColor>
#include <QFont>
#include <QWidget>
#include <functional>

#include "rtl/datetime.h"
#include "utility/components/drop_down.h"
#include "widgets/mask_edit.h"

class QToolButton;
class QKeyEvent;

namespace qxs::utility {

class DatePickerBase : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor HeaderColor MEMBER FHeaderColor)
    Q_PROPERTY(QColor CalendarColor MEMBER FCalendarColor)
    Q_PROPERTY(QColor FooterColor MEMBER FFooterColor)
    Q_PROPERTY(QColor TodayColor MEMBER FTodayColor)
    Q_PROPERTY(QFont DayNameFont MEMBER FDayNameFont)
    Q_PROPERTY(QFont GrayDateFont MEMBER FGrayDateFont)
    Q_PROPERTY(QFont NormalDateFont MEMBER FNormalDateFont)
    Q_PROPERTY(QFont SelectedDateFont MEMBER FSelectedDateFont)
    Q_PROPERTY(QString TodayCaption MEMBER FTodayCaption)
    Q_PROPERTY(double Date READ Date WRITE SetDate)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool IsDroppedDown READ IsDroppedDown)

public:
    // A handler of a date text that cannot be read: it may change the date to keep and ask for the error.
    using TOnDateConvertError =
        std::function<void(QObject *sender, const QString &dateString, rtl::DateTime &date, bool &raiseException)>;

    ~DatePickerBase() override;

    rtl::DateTime Date() const { return FDate; }
    virtual void SetDate(rtl::DateTime value) = 0;
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool IsDroppedDown() const { return FDroppedDown; }
    // The popup's date comes back.
    Q_INVOKABLE virtual void FechaPopup(QObject *sender, double data) = 0;
    // Fires OnChange with the picker as sender.
    Q_INVOKABLE virtual void Change();

    widgets::MaskEdit *edit() const { return FEdit; }
    QToolButton *button() const { return FButton; }
    TDropDown *popup() const { return FCalendario; }

    // Entering and leaving the picker as a whole; by default the picker's own handlers (entering moves the
    // focus into the edit, leaving runs the validation). A handler assigned here replaces them.
    std::function<void(QObject *sender)> OnEnter;
    std::function<void(QObject *sender)> OnExit;
    TOnDateConvertError OnDateConvertError;

signals:
    void OnChange(QObject *sender);
    void OnClick(QObject *sender);
    void OnKeyDown(QObject *sender, QKeyEvent *event);
    void OnKeyPress(QObject *sender, QKeyEvent *event);
    void OnKeyUp(QObject *sender, QKeyEvent *event);
    void OnMouseDown(QObject *sender);
    void OnMouseUp(QObject *sender);

protected:
    // The edit with its mask; the glyph is the resource of that name.
    DatePickerBase(QWidget *parent, const QString &mask, const QString &glyph);
    // From the edit's text to the date; errors reach the caller.
    virtual void validate() = 0;
    // Called while a conversion error of the edit's text is handled: OnDateConvertError may change the date to
    // keep (the current one by default) and the raise flag; raised, the date becomes 0 and the error goes on;
    // otherwise the kept date is the date and the edit shows it (dd/mm/yyyy, empty for 0).
    void dataIlegivel(const QString &text, bool raise);
    // validate() at an event: an error is shown, not raised.
    void validateAtEvent();
    virtual void editDoubleClicked() = 0;
    virtual void editKeyUp(QKeyEvent *event);
    // The button's glyph.
    void showGlyph();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    widgets::MaskEdit *FEdit;
    QToolButton *FButton;
    TDropDown *FCalendario;
    bool FEnabled = true;
    bool FDroppedDown = false;
    rtl::DateTime FDate = 0;
    QColor FHeaderColor{0, 0, 128};
    QColor FCalendarColor{255, 255, 255};
    QColor FFooterColor{192, 192, 192};
    QColor FTodayColor{255, 0, 0};
    QFont FDayNameFont, FGrayDateFont, FNormalDateFont, FSelectedDateFont;
    QString FTodayCaption;

private:
    void buttonClicked();
    void focusMoved(QWidget *old, QWidget *now);
    // Runs a leaving or a validation: an error is shown, not raised; nothing while one already runs.
    template <typename Work>
    void onceAtATime(Work &&work);
    QString glyph_;
    QMetaObject::Connection focusWatch_;
    bool validating_ = false;
};

// "dd/mm/yyyy", or empty for 0.
QString textoDaData(rtl::DateTime date);

}  // namespace qxs::utility
