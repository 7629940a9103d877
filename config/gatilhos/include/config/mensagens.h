#pragma once

// The configuration program's message dialogs, through utility::mostraDialogo (scripted in tests).

#include <QString>

#include "utility/dialogs.h"

namespace qxs::config {

// A dialog of that type with the OK button.
void mostraMensagem(utility::TipoDialogo tipo, const QString &texto);
// A confirmation with Yes and No, No the default; true for Yes.
bool confirmaSimNao(const QString &texto);

}  // namespace qxs::config
