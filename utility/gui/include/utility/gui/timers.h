#pragma once

#include <QObject>

// The switch that stops the running timers of the forms and data modules and later starts exactly those
// again. The forms are the top-level widgets, the data modules the objects whose parent is the application
// object; a component's timers are its direct QTimer children, and a running timer is an active one.
namespace qxs::utility::gui {

// Stops every active timer of the component (a form or data module), or of every form and data module when
// it is null, and adds each to the saved list (the owner's name, "#$#" and the timer's name, with a guarded
// pointer to the timer). A call while a list exists adds to it, also a call for every component, so one
// habilitaTimer restarts every timer the calls stopped. Throws std::runtime_error, touching nothing, when
// called from a thread other than the application's.
void desabilitaTimer(QObject *componente);

// Starts every timer of the saved list that still exists, in order, and discards the list; without a list
// it does nothing. Throws as desabilitaTimer.
void habilitaTimer();

// The saved list's texts (owner name + "#$#" + timer name), in order.
QStringList timersDesabilitados();

}  // namespace qxs::utility::gui
