#pragma once

// Small helpers of the outbound forms' widget code.

#include <QWidget>

#include "dataset/data_source.h"
#include "utility/gui/nomeado.h"
#include "widgets/data_navigator.h"

namespace qxs::config {

using utility::gui::nomeado;

// Binds every data-aware control inside the widget (grids, navigators, edits, combo boxes, memos, check
// boxes) to the source; nullptr unbinds them.
void ligaControles(QWidget *formulario, dataset::DataSource *fonte);
// Unbinds them, before the form's sources and sets go (the controls themselves go later, with the form's
// widget).
inline void desligaControles(QWidget *formulario) {
    ligaControles(formulario, nullptr);
}

// Closes the form: its child window in the main window, or the form itself when it stands alone.
void fechaFormulario(QWidget *formulario);

}  // namespace qxs::config
