/*
 * Replaces a file by writing a complete copy beside it and renaming that over the target. The
 * source is opened and checked first, then the temporary file is filled, flushed, given its mode
 * and times, closed and renamed. The first failure leaves its message in the result, which skips
 * the steps after it and removes the temporary file.
 */
#include "files/copy_file.h"

#include "files/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <vector>

namespace qxs::files {
namespace {

constexpr qint64 kChunkSize = 1024 * 1024;

// Reads errno, so it must be called directly after the call that failed.
QString systemError(const QString &what, const QString &path) {
    return what + " " + path + ": " + QString::fromLocal8Bit(std::strerror(errno));
}

// Copies the bytes, mode and times of source into the open temporary file.
QString fillTemporary(const QString &source, int in, const struct stat &sourceStat, const QString &temporary,
                      int out, const CopyProgress &progress) {
    // The size when the copy began; the loop reads to the end of the file, so a source that grows
    // meanwhile can report more copied than this.
    const qint64 total = sourceStat.st_size;
    if (progress) progress(0, total);
    std::vector<char> buffer(kChunkSize);
    qint64 copied = 0;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) {
            // A signal arrived before any byte was read; this is not an error, so the read is
            // tried again.
            if (errno == EINTR) continue;
            return systemError("cannot read", source);
        }
        if (got == 0) break;
        if (!writeAll(out, buffer.data(), got)) return systemError("cannot write", temporary);
        copied += got;
        if (progress) progress(copied, total);
    }
    // The bytes must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    if (::fsync(out) != 0) return systemError("cannot flush", temporary);
    // mkostemp creates the file for its owner alone, so the exec bit and the rest must be set
    // here; the mask drops the file type bits.
    if (::fchmod(out, sourceStat.st_mode & 07777) != 0)
        return systemError("cannot set the mode of", temporary);
    // Set after the last write, which would otherwise move the modification time to now.
    const struct timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
    if (::futimens(out, times) != 0) return systemError("cannot set the times of", temporary);
    return {};
}

}  // namespace

CopyResult copyFile(const QString &source, const QString &target, const CopyProgress &progress) {
    CopyResult result;
    FileDescriptor in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        result.error = systemError("cannot open", source);
        return result;
    }
    struct stat sourceStat {};
    // Asks the open descriptor and not the path, so the file checked is the one read even if the
    // name is replaced meanwhile.
    if (::fstat(in.get(), &sourceStat) != 0 || !S_ISREG(sourceStat.st_mode)) {
        result.error = "not a regular file: " + source;
        return result;
    }
    const QFileInfo targetInfo(target);
    if (targetInfo.isDir()) {
        result.error = "the target is a folder: " + target;
        return result;
    }
    // In the target's own folder because a rename cannot cross file systems. mkostemp overwrites
    // the X's in this buffer, so the real name is known only after the call.
    QByteArray temporary =
        QFile::encodeName(targetInfo.absolutePath() + "/." + targetInfo.fileName() + ".copy-XXXXXX");
    FileDescriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
    const QString temporaryName = QFile::decodeName(temporary);
    if (out.get() < 0) {
        result.error = systemError("cannot create a temporary file beside", target);
        return result;
    }
    result.error = fillTemporary(source, in.get(), sourceStat, temporaryName, out.get(), progress);
    // A late write error can show at the close, so it must succeed before the old target is given
    // up.
    if (result.error.isEmpty() && !out.close()) result.error = systemError("cannot write", temporaryName);
    if (result.error.isEmpty() && ::rename(temporary.constData(), QFile::encodeName(target).constData()) != 0)
        result.error = systemError("cannot replace", target);
    if (!result.error.isEmpty()) {
        ::unlink(temporary.constData());
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace qxs::files
