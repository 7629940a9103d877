#include "common/log_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>

#include "files/listing.h"
#include "files/posix_file.h"
#include "rtl/clock.h"
#include "settings/registry.h"

namespace qxs::common {

namespace {

using files::FileDescriptor;
using files::lockExclusive;
using files::writeAll;

QString digits(int value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Moves from to to unless to exists.
bool renameNoReplace(const QByteArray &from, const QByteArray &to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the flag: a hard link never replaces an existing name either.
    if (::link(from.constData(), to.constData()) != 0) return false;
    ::unlink(from.constData());
    return true;
}

bool sameFile(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// How one kind of log is written: its line, when it is moved aside and under which name, and how many moved
// logs its folder keeps.
struct LogRule {
    QString (*line)(rtl::DateTime when, const QString &text);
    bool rotateBeforeWrite;  // false: after the write
    qint64 limit;            // moved once its size in whole 128-byte blocks exceeds this
    std::function<QString(const QString &absolute, rtl::DateTime when)> rotatedPath;
    std::function<int()> keepRotated;  // empty: no purge
    QString rotatedPrefix = QStringLiteral("SvQorvLog");  // of the moved logs that the purge counts
};

const QString kPrefixoLogServico = QStringLiteral("SvQorvLog");

QString rotatedName(const QString &prefix, rtl::DateTime when) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    rtl::decodeDateTime(when, year, month, day, hour, minute, second, ms);
    return prefix + digits(year, 4) + digits(month, 2) + digits(day, 2) + digits(hour, 2) + digits(minute, 2) +
           digits(second, 2) + digits(ms, 3) + QStringLiteral(".txt");
}

QString rotatedMask(const QString &folder, const QString &prefix) {
    return folder + u'/' + prefix + QString(17, u'?') + QStringLiteral(".txt");
}

bool overLimit(const struct stat &file, qint64 limit) {
    return (file.st_size / 128) * 128 > limit;
}

QString serviceLogRotatedPath(const QString &absolute, rtl::DateTime when) {
    return QFileInfo(absolute).absolutePath() + u'/' + NomeLogRotacionado(when);
}

QString lineAsGiven(rtl::DateTime, const QString &text) {
    return text + QStringLiteral("\r\n");
}

// Moves the log open on fd aside, under an flock of the file so that two writers never both move it, unless
// another writer moved it first (the name no longer leads to the open file).
void moveAside(int fd, const struct stat &opened, const QByteArray &native, const QString &rotated) {
    if (!lockExclusive(fd)) return;
    struct stat named {};
    if (::stat(native.constData(), &named) != 0 || !sameFile(opened, named)) return;
    renameNoReplace(native, QFile::encodeName(rotated));
}

// The line goes out in one append of the whole line (O_APPEND: writers in any thread or process never mix or
// overwrite each other's lines), without a lock; only a move aside takes one. A writer that opened the log
// just before another moved it writes its line into the moved file: no line is lost.
void writeLine(const QString &path, const QString &text, const LogRule &rule) {
    const QFileInfo info(path);
    const QString absolute = info.absoluteFilePath();
    const QByteArray native = QFile::encodeName(absolute);
    bool rotated = false;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const FileDescriptor fd(::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
        if (fd.get() < 0) return;
        struct stat opened {};
        const rtl::DateTime now = rtl::now();
        if (rule.rotateBeforeWrite && !rotated) {
            if (::fstat(fd.get(), &opened) != 0) return;
            if (overLimit(opened, rule.limit)) {
                rotated = true;
                moveAside(fd.get(), opened, native, rule.rotatedPath(absolute, now));
                continue;  // the line goes to the file under the log's name
            }
        }
        if (!writeAll(fd.get(), rule.line(now, text).toUtf8())) return;
        if (rule.rotateBeforeWrite) return;
        if (::fstat(fd.get(), &opened) != 0 || !overLimit(opened, rule.limit)) return;
        moveAside(fd.get(), opened, native, rule.rotatedPath(absolute, now));
        if (rule.keepRotated)
            ApagaArquivos(rotatedMask(info.absolutePath(), rule.rotatedPrefix), rule.keepRotated());
        return;
    }
}

void writeLineSilently(const QString &path, const QString &text, const LogRule &rule) {
    try {
        writeLine(path, text, rule);
    } catch (...) {
        // The log writer never reports a failure: the line is lost.
    }
}

struct Mask {
    QString folder;
    QString pattern;
};

Mask splitMask(const QString &mask) {
    const QFileInfo info(mask);
    return {info.path(), info.fileName()};
}

void deleteEntry(const QString &folder, const QString &name) {
    ::unlink(QFile::encodeName(folder + u'/' + name).constData());
}

}  // namespace

QString LinhaLogServico(rtl::DateTime when, const QString &text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    rtl::decodeDateTime(when, year, month, day, hour, minute, second, ms);
    return digits(day, 2) + u'-' + digits(month, 2) + u'-' + digits(year % 100, 2) + u' ' + digits(hour, 2) +
           u':' + digits(minute, 2) + u':' + digits(second, 2) + u'.' + digits(ms, 3) +
           QStringLiteral(" - ") + text + QStringLiteral("\r\n");
}

QString NomeLogRotacionado(rtl::DateTime when) { return rotatedName(kPrefixoLogServico, when); }

QString MascaraLogsRotacionados(const QString &folder) { return rotatedMask(folder, kPrefixoLogServico); }

int LogsRotacionadosMantidos() {
    try {
        const qint32 valor =
            settings::Registry(settings::Hive::Machine)
                .readInteger(QString::fromLatin1(kChaveLogsRotacionados),
                             QString::fromLatin1(kValorLogsRotacionados), kLogsRotacionadosPadrao);
        return std::max<qint32>(valor, 1);
    } catch (const settings::SettingsError &) {
        return kLogsRotacionadosPadrao;  // an unreadable settings file still bounds the logs
    }
}

void GravaLogArquivo(const QString &path, const QString &text) {
    writeLineSilently(path, text,
                      {&LinhaLogServico, false, kLimiteLogBytes, &serviceLogRotatedPath, &LogsRotacionadosMantidos});
}

void GravaLogArquivo(const QString &path, const QString &text, const QString &prefixoRotacionado, int manter) {
    const auto rotatedPath = [prefixoRotacionado](const QString &absolute, rtl::DateTime when) {
        return QFileInfo(absolute).absolutePath() + u'/' + rotatedName(prefixoRotacionado, when);
    };
    writeLineSilently(path, text,
                      {&LinhaLogServico, false, kLimiteLogBytes, rotatedPath, [manter] { return manter; },
                       prefixoRotacionado});
}

QString NomeLogGiradoAntes(const QString &path, rtl::DateTime when) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    rtl::decodeDateTime(when, year, month, day, hour, minute, second, ms);
    return path.left(path.size() - 4) + u'_' + digits(year, 4) + digits(month, 2) + digits(day, 2) +
           digits(hour, 2) + digits(minute, 2) + digits(second, 2) + digits(ms, 3) + QStringLiteral(".log");
}

void GravaLinhaGiraAntes(const QString &path, const QString &line) {
    writeLineSilently(path, line, {&lineAsGiven, true, kLimiteLogGiradoAntes, &NomeLogGiradoAntes, nullptr});
}

namespace servidor {
void GravaLogArquivo(const QString &path, const QString &text) {
    writeLineSilently(path, text,
                      {&LinhaLogServico, false, kLimiteLogBytes, &serviceLogRotatedPath,
                       [] { return kLogsRotacionadosServidor; }});
}
}  // namespace servidor

void ApagaArquivos(const QString &mask, int maximum) {
    const Mask m = splitMask(mask);
    const QStringList names = files::listFolder(m.folder, m.pattern, files::EntryKind::FilesAndFolders);
    for (qsizetype i = 0; i < names.size() - maximum; ++i) deleteEntry(m.folder, names.at(i));
}

void ApagaArquivosAntigos(const QString &mask, int maximum) {
    const Mask m = splitMask(mask);
    const QStringList names = files::listFolder(m.folder, m.pattern, files::EntryKind::FilesAndFolders);
    if (names.size() <= maximum) return;
    // Key: last-write time as yyyymmddhhnnsszzz, "||" and the whole name; sorted, oldest first.
    QList<std::pair<QString, QString>> keyed;
    for (const QString &name : names) {
        const QDateTime written = QFileInfo(m.folder + u'/' + name).lastModified();
        keyed.append(
            {written.toString(QStringLiteral("yyyyMMddHHmmsszzz")) + QStringLiteral("||") + name, name});
    }
    std::sort(keyed.begin(), keyed.end());
    for (qsizetype i = 0; i < keyed.size() - maximum; ++i) deleteEntry(m.folder, keyed.at(i).second);
}

}  // namespace qxs::common
