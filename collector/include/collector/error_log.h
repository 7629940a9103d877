#pragma once

#include <QString>

#include "collector/module_profile.h"

// Lines about failures that a caller is not told in full (the database cannot be reached, the database
// refused a value of the request): into the call log LogChamadaQxS.txt of the module's folder whatever
// GRAVA_XML says; a build without a call log (Colektrix) writes them to its standard error.
namespace qxs::collector {

void GravaErroColetor(const ModuleProfile &profile, const QString &linha);

}  // namespace qxs::collector
