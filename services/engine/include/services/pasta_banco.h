#pragma once

#include <QString>

namespace qxs::services {

// A folder read from the database (a folder of ZKB_PARAMETRO) as a path of this machine: trimmed and ended
// by a separator; a path at a drive's root lies under QXS_DRIVE_ROOT, and so does an empty or null folder,
// which with its "\" is the root of the drive.
QString CaminhoDaPasta(const QString &valor);

// CaminhoDaPasta for the log and working folders; a folder that does not exist is made (one level).
QString PastaDoBanco(const QString &valor);

}  // namespace qxs::services
