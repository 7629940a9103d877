/*
 * Reads processes from /proc and finds or signals them by pid or image name. processInfo takes one
 * process apart and gives nothing for one that is gone, a zombie or a kernel thread, so callers
 * also use it to ask whether a pid is alive. listProcesses builds on it and processesByImage
 * filters that list; nothing is cached, so each call sees the system as it is then.
 */
#include "service/process_list.h"

#include <signal.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "rtl/text.h"

namespace qxs::service {
namespace {

constexpr unsigned long kKernelThreadFlag = 0x00200000;  // PF_KTHREAD
constexpr quint32 kUnsetLoginSession = 4294967295u;      // AUDIT_SID_UNSET

QByteArray readProcFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return {};
    return file.readAll();
}

QString withoutExe(const QString &name) {
    // "Envidor.exe" becomes "Envidor"; a name that is just ".exe" stays whole, so the result is
    // never empty for it.
    return name.size() > 4 && rtl::sameTextAscii(name.right(4), QStringLiteral(".exe")) ? name.chopped(4)
                                                                                        : name;
}

}  // namespace

std::optional<qint64> parsePid(const QString &text) {
    const QString trimmed = rtl::trim(text);
    // Eighteen digits always fit a qint64, so the conversion below cannot overflow. The digit test
    // also turns down signs: "+5" and "-1" are no pids.
    if (trimmed.isEmpty() || trimmed.size() > 18) return std::nullopt;
    for (const QChar c : trimmed)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    const qint64 pid = trimmed.toLongLong();
    if (pid <= 0) return std::nullopt;
    return pid;
}

std::optional<ProcessInfo> processInfo(qint64 pid) {
    const QString folder = QStringLiteral("/proc/%1").arg(pid);
    const QByteArray stat = readProcFile(folder + "/stat");
    // "pid (comm) state ppid pgrp session tty_nr tpgid flags ...": comm may hold blanks and parentheses.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return std::nullopt;
    // Skipping ") " makes the state fields[0], so field n of the stat line, counted from 1, is at
    // index n - 3: flags (9) at 6, num_threads (20) at 17.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 18) return std::nullopt;
    const char state = fields[0].isEmpty() ? '?' : fields[0][0];
    const unsigned long flags = fields[6].toULong();
    if (state == 'Z' || state == 'X' || (flags & kKernelThreadFlag)) return std::nullopt;

    ProcessInfo info;
    info.pid = pid;
    info.parentPid = fields[1].toLongLong();
    info.sessionId = fields[3].toLongLong();
    info.threadCount = fields[17].toInt();  // num_threads
    bool numeric = false;
    const quint32 loginSession = readProcFile(folder + "/sessionid").trimmed().toUInt(&numeric);
    if (numeric && loginSession != kUnsetLoginSession) info.loginSessionId = loginSession;
    struct stat owner {};
    if (::stat(QFile::encodeName(folder).constData(), &owner) == 0) info.uid = owner.st_uid;
    // The link cannot be read for another user's process without privileges. exePath is then empty
    // and the name comes from argv[0] or, failing that, from comm.
    QString exe = QFile::symLinkTarget(folder + "/exe");
    const QString deleted = QStringLiteral(" (deleted)");
    if (exe.endsWith(deleted)) exe.chop(deleted.size());  // the file was replaced while running
    info.exePath = exe;
    if (!exe.isEmpty()) {
        info.imageName = QFileInfo(exe).fileName();
    } else {
        const QByteArray cmdline = readProcFile(folder + "/cmdline");
        const QString argv0 = QFile::decodeName(cmdline.left(cmdline.indexOf('\0')));
        const qsizetype open = stat.indexOf('(');
        info.imageName = argv0.isEmpty() ? QString::fromLocal8Bit(stat.mid(open + 1, close - open - 1))
                                         : QFileInfo(argv0).fileName();
    }
    return info;
}

std::vector<ProcessInfo> listProcesses() {
    std::vector<qint64> pids;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (const auto pid = parsePid(name)) pids.push_back(*pid);
    // The folder lists names as text, "10" before "9"; this puts the pids in numeric order.
    std::sort(pids.begin(), pids.end());
    std::vector<ProcessInfo> processes;
    for (const qint64 pid : pids)
        if (auto info = processInfo(pid)) processes.push_back(std::move(*info));
    return processes;
}

bool sameImageName(const QString &a, const QString &b) {
    return rtl::sameTextAscii(withoutExe(a), withoutExe(b));
}

std::vector<qint64> processesByImage(const QString &imageName) {
    std::vector<qint64> pids;
    // A name with a slash must equal the whole program path, case included, so a process whose
    // path cannot be read never matches it. A bare name ignores case and ".exe".
    const bool caminho = imageName.contains(QLatin1Char('/'));
    for (const ProcessInfo &process : listProcesses())
        if (caminho ? process.exePath == imageName : sameImageName(process.imageName, imageName))
            pids.push_back(process.pid);
    return pids;
}

bool signalProcess(qint64 pid, int signal) {
    // kill() takes 0 and negative numbers as process groups, so these must not reach it.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), signal) == 0;
}

}  // namespace qxs::service
