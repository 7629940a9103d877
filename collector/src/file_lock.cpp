/*
 * Holds an exclusive flock on a lock file for the object's lifetime; fd_ is left at -1, with no
 * error reported, when the file cannot be opened or locked.
 */
#include "file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>

namespace qxs::collector {

TravaArquivo::TravaArquivo(const QString &lockFile) {
    fd_ = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
        // A signal only interrupted the wait.
        if (errno == EINTR) continue;
        ::close(fd_);
        fd_ = -1;
        return;
    }
}

TravaArquivo::~TravaArquivo() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace qxs::collector
