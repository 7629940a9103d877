#pragma once

#include <QString>

namespace qxs::services {

// A folder read from the database (a log or working folder of ZKB_PARAMETRO), trimmed and ended by a
// separator; a path at a drive's root lies under QXS_DRIVE_ROOT. A folder that does not exist is made (one
// level).
QString PastaDoBanco(const QString &valor);

}  // namespace qxs::services
