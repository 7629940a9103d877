#pragma once

#include <QString>

namespace qxs::config {

// The version text of the login dialog and of the About box.
inline const QString kVersao = QStringLiteral("Versão 1.3.0");

}  // namespace qxs::config
