#pragma once

// TDropDown: the popup calendar of the date pickers, a borderless popup window ("Selecione uma data",
// 162 × 153) holding one month calendar. Losing activation (a click outside it, Esc, another window) hides it,
// and hiding hands the calendar's date to OnFechaPopup. A double-click on a day closes it; one on the month
// and year navigation does not.

#include <QWidget>
#include <functional>

#include "rtl/datetime.h"

class QCalendarWidget;

namespace qxs::utility {

class TDropDown : public QWidget {
    Q_OBJECT
public:
    explicit TDropDown(QWidget *owner);

    QCalendarWidget *Calendario() const { return calendario_; }
    // The calendar's date as a date-time (whole days).
    rtl::DateTime data() const;
    // Shows the popup at the screen position with the date (0 or less: today).
    Q_INVOKABLE void Mostra(int x, int y, double data);
    // Hands the calendar's date to OnFechaPopup, then hides.
    void FormDeactivate();

    std::function<void(QObject *sender, rtl::DateTime data)> OnFechaPopup;

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QCalendarWidget *calendario_;
    bool handing_ = false;
};

}  // namespace qxs::utility
