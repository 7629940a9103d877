#pragma once

#include "files/posix_file.h"

// The collector's processes share the call log, the capture folder and the SQL trace under an exclusive
// flock of a lock file. A lock that cannot be taken (no folder, no access) leaves the caller going on.
namespace qxs::collector {

using TravaArquivo = files::ExclusiveFileLock;

}  // namespace qxs::collector
