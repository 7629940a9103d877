#pragma once

// What the components do with an error that reaches one of their event handlers: they show it as the
// application shows an error that leaves an event, an error dialog with its message through the library's
// dialog interface, and the handler returns normally.

#include <QObject>
#include <exception>

class QWidget;

namespace qxs::utility {

void mostraErroDeEvento(const std::exception &error);

// Runs an event's work; an error is shown (above) and reported as false.
template <typename Work>
bool semErroNoEvento(Work &&work) {
    try {
        work();
        return true;
    } catch (const std::exception &e) {
        mostraErroDeEvento(e);
        return false;
    }
}

// Posts a press and a release of a key to the control, handled after the current handler returns (the
// simulated Backspace, and the key that the data-aware numeric edit types again).
void postaTecla(QWidget *control, int key, const QString &text);
inline void postaBackspace(QWidget *control) {
    postaTecla(control, Qt::Key_Backspace, QStringLiteral("\b"));
}

}  // namespace qxs::utility
