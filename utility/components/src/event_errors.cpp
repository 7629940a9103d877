/*
 * Gives the edits two helpers: one shows an exception's text in an error dialog, the other
 * simulates a key press.
 */
#include "utility/components/event_errors.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include "rtl/errors.h"
#include "utility/dialogs.h"

namespace qxs::utility {

void mostraErroDeEvento(const std::exception &error) {
    Dialogo d;
    d.tipo = TipoDialogo::Erro;
    d.texto = rtl::errorText(error);
    mostraDialogo(d);
}

// The events are queued, so the control gets them after its current handler returns. Qt deletes
// them once delivered.
void postaTecla(QWidget *control, int key, const QString &text) {
    QCoreApplication::postEvent(control, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(control, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

}  // namespace qxs::utility
