/*
 * Takes a file's identity, size and modification time from one stat call, and tells from the age
 * of that time whether a value read from the file may be kept.
 */
#include "files/file_stamp.h"

#include <sys/stat.h>
#include <QFile>
#include <ctime>

namespace qxs::files {

std::optional<FileStamp> stampOf(const QString &path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    FileStamp s;
    s.device = quint64(st.st_dev);
    s.inode = quint64(st.st_ino);
    s.size = qint64(st.st_size);
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + qint64(st.st_mtim.tv_nsec);
    return s;
}

bool settled(const std::optional<FileStamp> &stamp, qint64 settleMs) {
    if (!stamp) return true;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 nowNs = qint64(now.tv_sec) * 1'000'000'000 + qint64(now.tv_nsec);
    // Both sides are in nanoseconds. A modification time in the future is not settled either.
    return stamp->modifiedNs <= nowNs - settleMs * 1'000'000;
}

}  // namespace qxs::files
