#pragma once

#include "utility/dialogs.h"

// The Qt presenter of the dialog interface: our programs with windows install it with one call at start, and
// every dialog of the program, of the library routines it compiles in and of the client layer shows in a
// window (when one may open; otherwise in the no-window form).
namespace qxs::utility::gui {

// Installs apresentadorQt and apresentadorTextoQt for the whole process.
void instalaApresentadorQt();

// A window (CaixaMensagem) when podeMostrarJanela(), else the no-window form: never a crash from a worker
// thread, never a block in an unattended run.
Botao apresentadorQt(const Dialogo &dialogo);

// Shows the dialog in a window; the caller has checked podeMostrarJanela().
Botao mostraNaJanela(const Dialogo &dialogo);

// The text request in an input box (CaixaTexto) when podeMostrarJanela(), else the text offered.
std::optional<QString> apresentadorTextoQt(const PedidoTexto &pedido);

}  // namespace qxs::utility::gui
