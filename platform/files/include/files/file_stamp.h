#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// What tells, from one stat, that a file may have changed since it was read: its identity (device and
// inode: a file replaced by a rename is another file), its size and its modification time.
namespace qxs::files {

struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;  // nanoseconds since the epoch

    bool operator==(const FileStamp &) const = default;
};

// The stamp of the file or folder at the path; nothing when it cannot be had (missing, no access).
std::optional<FileStamp> stampOf(const QString &path);

// Whether a value read from a file with this stamp may be kept until the stamp changes. A file modified
// within the last `settle` milliseconds is not: the file system's clock ticks in steps of milliseconds, so a
// second change within the same step would leave the same stamp. A missing file may be kept (its creation
// gives a stamp).
bool settled(const std::optional<FileStamp> &stamp, qint64 settleMs = 2000);

}  // namespace qxs::files
