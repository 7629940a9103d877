#pragma once

#include <QString>
#include <QStringList>

namespace qxs::files {

enum class EntryKind { Files, Folders, FilesAndFolders };

// Windows file masks: "*" any run of characters, "?" exactly one, compared without the case of a-z;
// "*.*" matches every name, also one without a dot.
bool matchesMask(const QString &name, const QString &mask);

// Sorts names as a Windows folder lists them: compared with a-z upper-cased, then by code unit.
void sortByName(QStringList &names);

// Names (not paths) of the folder's entries that match the mask, in name order; "." and ".." never.
// An unreadable or missing folder gives an empty list.
QStringList listFolder(const QString &folder, const QString &mask = QStringLiteral("*"),
                       EntryKind kind = EntryKind::Files);

}  // namespace qxs::files
