#pragma once

#include "files/posix_file.h"

// The collector's processes share the SQL trace (its size check and move aside) under an exclusive
// flock of a lock file. A lock that cannot be taken (no folder, no access) leaves the caller going on.
namespace qxs::collector {

using TravaArquivo = files::ExclusiveFileLock;

}  // namespace qxs::collector
