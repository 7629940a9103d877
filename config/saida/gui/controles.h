#pragma once

// Small helpers of the outbound forms' widget code.

#include <QLatin1String>
#include <QWidget>
#include <initializer_list>

#include "dataset/data_source.h"
#include "widgets/data_navigator.h"

namespace qxs::config {

// The control with its object name (the component name tests find it by).
template <class T>
T *nomeado(T *controle, const char *nome) {
    controle->setObjectName(QLatin1String(nome));
    return controle;
}

// The navigator's buttons as its bit set.
constexpr uint botoesNavegador(std::initializer_list<widgets::DataNavigator::NavigateBtn> lista) {
    uint bits = 0;
    for (const widgets::DataNavigator::NavigateBtn b : lista) bits |= 1u << b;
    return bits;
}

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
