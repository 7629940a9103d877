#pragma once

// The Qt presenter of the modal windows (janelas_modais.h): a table of form name -> the function that builds,
// shows and closes that form's widget over the window's logic object. The shell registers the login, the
// viewer, the About box and the file choosers; a form opened from the menu carries its own opener
// (JanelaModal::abre). A form that has neither gets an error dialog and the answer cancelled.

#include <QString>
#include <functional>

#include "config/janelas_modais.h"

class QWidget;

namespace qxs::config {

using MostraJanelaQt = std::function<RespostaModal(JanelaModal &janela, QWidget *pai)>;

// Registers (or replaces) the Qt form of a window name.
void registraJanelaQt(const QString &formulario, MostraJanelaQt mostra);

// Installs the Qt presenter for the whole process, with the login dialog and the file choosers registered;
// also the message and text-request presenters of utility/gui.
void instalaJanelasQt();

// The Qt presenter itself: the registered form, else the window's own opener.
RespostaModal apresentadorJanelasQt(JanelaModal &janela);

}  // namespace qxs::config
