#pragma once

#include "utility/companion_qt.h"

namespace qxs::utility::gui {

// The grid family's entries of the companion's table.
TabelaGrade tabelaGrade();

}  // namespace qxs::utility::gui
