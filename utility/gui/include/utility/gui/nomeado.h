#pragma once

#include <QString>

namespace qxs::utility::gui {

// The control given its object name (the name the window's tests and scripts find it by), so that a window
// builds and names a control in one expression.
template <class T>
T *nomeado(T *controle, const QString &nome) {
    controle->setObjectName(nome);
    return controle;
}

}  // namespace qxs::utility::gui
