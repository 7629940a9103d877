/*
 * Shows a calendar in a popup window and hands the chosen date to OnFechaPopup when the popup goes
 * away. Mostra places and opens it; a double-click on a day closes it, and hiding it leads through
 * hideEvent to FormDeactivate, which makes the call.
 */
#include "utility/components/drop_down.h"

#include <QCalendarWidget>
#include <QLocale>

#include "rtl/clock.h"

namespace qxs::utility {

TDropDown::TDropDown(QWidget *owner) : QWidget(owner, Qt::Popup), calendario_(new QCalendarWidget(this)) {
    setObjectName(QStringLiteral("DropDown"));
    setWindowTitle(QStringLiteral("Selecione uma data"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);
    resize(162, 153);
    calendario_->setObjectName(QStringLiteral("Calendario"));
    calendario_->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));  // names only
    calendario_->move(0, 0);
    calendario_->resize(calendario_->sizeHint());
    // A double-click on a day; the navigation bar emits nothing.
    connect(calendario_, &QCalendarWidget::activated, this, [this] { close(); });
}

rtl::DateTime TDropDown::data() const {
    return rtl::fromQDateTime(calendario_->selectedDate().startOfDay());
}

void TDropDown::Mostra(int x, int y, double data) {
    // Zero or a negative date means no date yet, so the calendar opens on today.
    const rtl::DateTime when = data > 0 ? data : rtl::now();
    calendario_->setSelectedDate(rtl::toQDateTime(when).date());
    move(x, y);
    show();
    calendario_->resize(calendario_->sizeHint());
    resize(calendario_->width() + 2, calendario_->height() + 2);
}

void TDropDown::FormDeactivate() {
    // hide() below fires hideEvent, which calls this method again; the flag keeps OnFechaPopup
    // from being called twice for one closing.
    if (handing_) return;
    handing_ = true;
    if (OnFechaPopup) OnFechaPopup(this, data());
    hide();
    handing_ = false;
}

void TDropDown::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    FormDeactivate();
}

}  // namespace qxs::utility
