#pragma once

#include <QString>

#include "utility/companion_qt.h"

namespace qxs::utility {

// The table of libFerrix01Qt.so, loaded once per process from this library's own folder (never through a
// search path); nullptr, with the loader's message in *erro, when it cannot be loaded or its table is not
// the one this library knows.
const TabelaFerrix01Qt *tabelaFerrix01Qt(QString *erro);
// The same table; std::runtime_error with the loader's message when there is none.
const TabelaFerrix01Qt &tabelaFerrix01QtOuErro();

}  // namespace qxs::utility
