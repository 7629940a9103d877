#pragma once

#include <QByteArray>
#include <QString>

// Small POSIX file helpers shared by the log writers, the file copy and the collector's shared files.
namespace qxs::files {

// Owns a file descriptor and closes it when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and tells whether the close succeeded (a late write error shows there).
    bool close();

private:
    int fd_;
};

// Writes every byte, going on after interrupted and partial writes.
bool writeAll(int fd, const char *data, qint64 size);
inline bool writeAll(int fd, const QByteArray &bytes) { return writeAll(fd, bytes.constData(), bytes.size()); }

// Waits for an exclusive flock on the descriptor; false when it cannot be had.
bool lockExclusive(int fd);
// Waits for a shared flock on the descriptor; false when it cannot be had.
bool lockShared(int fd);

// Whether a file or folder may be trusted by a program that runs (or copies in) what it holds with its own
// rights: it belongs to root or to this process's account, and neither its group nor others may write it.
// False when it does not exist.
bool writableOnlyByTrustedAccounts(const QString &path);

// An exclusive flock on a lock file, created when missing, held for the life of the object. A lock that
// cannot be taken (no folder, no access) leaves the object unlocked: locked() tells.
class ExclusiveFileLock {
public:
    explicit ExclusiveFileLock(const QString &lockFile);
    bool locked() const { return locked_; }

private:
    FileDescriptor fd_;
    bool locked_ = false;
};

}  // namespace qxs::files
