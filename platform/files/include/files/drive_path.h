#pragma once

#include <QString>

namespace qxs::files {

// The folder that stands for the root of a drive: $QXS_DRIVE_ROOT, or "/" when it is not set.
QString driveRoot();

// A path as the system writes it, on this machine: a path at the root of a drive ("\ZK\SrvQxS.log",
// "C:\Temp\", "d:/Atualiza") lies under driveRoot(); backslashes become "/"; a relative path stays relative
// and a network path ("\\server\share") keeps its two leading slashes.
QString drivePath(const QString &windowsPath);

// Whether the text is a Windows path at the root of a drive: a drive letter, ":" and a separator ("C:\Temp",
// "d:/Atualiza"), or one backslash first ("\ZK\SrvQxS.log"). Addresses and relative names are not.
bool isDrivePath(const QString &text);

}  // namespace qxs::files
