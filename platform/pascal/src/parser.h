#pragma once

#include <QString>
#include <memory>

#include "ast.h"

namespace qxs::pascal::detail {

// Reads a unit and binds its calls; throws CompileError with the line and column of the fault.
std::unique_ptr<Unit> parseUnit(const QString &source);

}  // namespace qxs::pascal::detail
