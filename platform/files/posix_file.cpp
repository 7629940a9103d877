/*
 * Thin POSIX helpers: descriptors that close themselves, whole-buffer writes and blocking flock
 * locks. Writing and locking start again when a signal interrupts them, and failures come back as
 * false.
 */
#include "files/posix_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

namespace qxs::files {

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

bool FileDescriptor::close() {
    const int fd = fd_;
    // Cleared before the system call, so the destructor cannot close a number the kernel may have
    // handed out again.
    fd_ = -1;
    return fd >= 0 && ::close(fd) == 0;
}

bool writeAll(int fd, const char *data, qint64 size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take only part of the data: 4 of 10 bytes written leaves 6, sent from data +
        // 4.
        data += written;
        size -= written;
    }
    return true;
}

namespace {

bool lockWaiting(int fd, int operation) {
    while (::flock(fd, operation) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

}  // namespace

bool lockExclusive(int fd) {
    return lockWaiting(fd, LOCK_EX);
}

bool lockShared(int fd) {
    return lockWaiting(fd, LOCK_SH);
}

bool writableOnlyByTrustedAccounts(const QString &path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    // Mode 0644 passes and 0664 does not; the owner must also be root or the effective user.
    return (st.st_uid == 0 || st.st_uid == ::geteuid()) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

ExclusiveFileLock::ExclusiveFileLock(const QString &lockFile)
    : fd_(::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0660)) {
    locked_ = fd_.valid() && lockExclusive(fd_.get());
}

}  // namespace qxs::files
