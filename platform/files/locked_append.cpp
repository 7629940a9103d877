/*
 * Adds a line to a text file that several writers share. Under the lock it reads the file's mark
 * to choose the encoding, looks at the last character to see whether a line is still open, then
 * encodes the new text and writes it at the end. Failures throw, and the descriptor's destructor
 * then closes the file, which gives up the lock.
 */
#include "files/locked_append.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <system_error>

#include "files/posix_file.h"
#include "rtl/codepage.h"

namespace qxs::files {
namespace {

enum class Encoding { CodePage1252, Utf8, Utf16LittleEndian, Utf16BigEndian };

// Takes the reason from errno, so nothing that could change it may run between the failed call and
// this one.
[[noreturn]] void fail(const QString &path) {
    throw std::system_error(errno, std::generic_category(), QFile::encodeName(path).toStdString());
}

// Reads `size` bytes at `offset`; fewer when the file is shorter.
QByteArray readAt(int fd, qint64 offset, qint64 size, const QString &path) {
    QByteArray bytes(size, '\0');
    qint64 done = 0;
    while (done < size) {
        // pread leaves the file's own position alone and may return fewer bytes than asked, hence
        // the loop.
        const ssize_t got = ::pread(fd, bytes.data() + done, static_cast<size_t>(size - done), offset + done);
        if (got < 0) {
            if (errno == EINTR) continue;
            fail(path);
        }
        if (got == 0) break;
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

// A file shorter than a mark cannot match it, so an empty file counts as code page 1252.
Encoding encodingOf(const QByteArray &start) {
    if (start.startsWith("\xEF\xBB\xBF")) return Encoding::Utf8;
    if (start.startsWith("\xFF\xFE")) return Encoding::Utf16LittleEndian;
    if (start.startsWith("\xFE\xFF")) return Encoding::Utf16BigEndian;
    return Encoding::CodePage1252;
}

qint64 markSize(Encoding encoding) {
    switch (encoding) {
        case Encoding::Utf8:
            return 3;
        case Encoding::Utf16LittleEndian:
        case Encoding::Utf16BigEndian:
            return 2;
        case Encoding::CodePage1252:
            break;
    }
    return 0;
}

QByteArray encode(const QString &text, Encoding encoding) {
    switch (encoding) {
        case Encoding::Utf8:
            return text.toUtf8();
        case Encoding::Utf16LittleEndian:
        case Encoding::Utf16BigEndian: {
            QByteArray bytes;
            bytes.reserve(text.size() * 2);
            const bool little = encoding == Encoding::Utf16LittleEndian;
            // The bytes are placed by hand, so the result does not depend on the machine's byte
            // order: "A" is 41 00 little-endian and 00 41 big-endian. No mark is added, since the
            // file already has one.
            for (const QChar c : text) {
                const char low = static_cast<char>(c.unicode() & 0xFF);
                const char high = static_cast<char>(c.unicode() >> 8);
                bytes.append(little ? low : high).append(little ? high : low);
            }
            return bytes;
        }
        case Encoding::CodePage1252:
            break;
    }
    return rtl::toCodePage(text, rtl::kCodePageWindowsLatin1);
}

// Whether the file's last character (after its mark) is a line break, CR or LF.
bool endsWithLineBreak(int fd, qint64 size, Encoding encoding, const QString &path) {
    const qint64 unit = encoding == Encoding::Utf16LittleEndian || encoding == Encoding::Utf16BigEndian ? 2 : 1;
    if (size - markSize(encoding) < unit) return true;  // nothing after the mark: no line to end
    const QByteArray last = readAt(fd, size - unit, unit, path);
    // Fewer bytes than the size promised means the file was cut meanwhile; it then counts as
    // ended.
    if (last.size() < unit) return true;
    char c = last[0];
    // Both bytes of the unit count: U+010A ends in 0A 01 and is no line feed, so 'x' stands for
    // any other character.
    if (encoding == Encoding::Utf16LittleEndian) c = last[1] == 0 ? last[0] : 'x';
    if (encoding == Encoding::Utf16BigEndian) c = last[0] == 0 ? last[1] : 'x';
    return c == '\r' || c == '\n';
}

}  // namespace

void appendLineLocked(const QString &path, const QString &line) {
    // Opened without truncating and without insisting on a new file, so writers that start
    // together share one file.
    FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.valid()) fail(path);
    // Must come before the size is taken: otherwise another writer could add a line after the look
    // and before the write.
    if (!lockExclusive(fd.get())) fail(path);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) fail(path);
    const qint64 size = info.st_size;
    const Encoding encoding = encodingOf(readAt(fd.get(), 0, 3, path));
    QString text = line + QStringLiteral("\r\n");
    // The missing line break goes into the same text as the line, so both are encoded alike and
    // written by one call.
    if (!endsWithLineBreak(fd.get(), size, encoding, path)) text.prepend(QStringLiteral("\r\n"));
    // The position is still 0, as pread did not move it; without this the line would overwrite the
    // start.
    if (::lseek(fd.get(), 0, SEEK_END) < 0) fail(path);
    if (!writeAll(fd.get(), encode(text, encoding))) fail(path);
    // Closing here and not in the destructor lets a late write error reach the caller; it also
    // releases the lock.
    if (!fd.close()) fail(path);
}

}  // namespace qxs::files
