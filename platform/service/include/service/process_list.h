#pragma once

#include <QString>
#include <optional>
#include <vector>

// The machine's processes, read from /proc (the stand-in for the Windows process snapshots).
namespace qxs::service {

struct ProcessInfo {
    qint64 pid = 0;
    qint64 parentPid = 0;
    qint64 sessionId = 0;  // the POSIX session
    // The login session (the audit session of the login, /proc/<pid>/sessionid); 0 when it is unset (a
    // process started outside a login, such as a service) or cannot be read.
    quint32 loginSessionId = 0;
    int threadCount = 0;
    uint uid = 0;
    // File name of the executable from the exe link, which is not cut at 15 characters as the command
    // name is; for a process whose link cannot be read (another user's), the name its command line gives.
    QString imageName;
    // The executable's path; empty when the link cannot be read.
    QString exePath;
};

// Every process but zombies and kernel threads, in pid order.
std::vector<ProcessInfo> listProcesses();
// The process, when it exists and is neither a zombie nor a kernel thread.
std::optional<ProcessInfo> processInfo(qint64 pid);

// Image names compared as Windows compares them: a-z without case, and a trailing ".exe" ignored, so that
// "Envidor.exe" names the program "Envidor".
bool sameImageName(const QString &a, const QString &b);

// Pids of the processes whose image name is `imageName` (see sameImageName); a name holding "/" is an
// executable's path, and only processes of that very file match it.
std::vector<qint64> processesByImage(const QString &imageName);

// Sends the signal; false when the process does not exist or may not be signalled.
bool signalProcess(qint64 pid, int signal);

// A pid as read from a file or typed by a person: digits only, greater than 0; nullopt otherwise.
std::optional<qint64> parsePid(const QString &text);

}  // namespace qxs::service
