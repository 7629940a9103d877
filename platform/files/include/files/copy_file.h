#pragma once

#include <QString>
#include <functional>

namespace qxs::files {

// Called once when the copy starts (copied 0) and after every chunk, with the file's total size.
using CopyProgress = std::function<void(qint64 copied, qint64 total)>;

struct CopyResult {
    bool ok = false;
    QString error;  // what failed, with the system's message
};

// Copies source over target: the bytes go in chunks to a temporary file in the target's folder, which then
// replaces the target in one rename, so a running executable can be replaced and a failed copy leaves the
// old target as it was. The copy keeps the source's mode bits (the exec bit) and modification time.
CopyResult copyFile(const QString &source, const QString &target, const CopyProgress &progress = {});

}  // namespace qxs::files
