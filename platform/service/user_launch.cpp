#include "service/user_launch.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <vector>

extern char **environ;

namespace qxs::service {

namespace {

QString systemMessage(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool readAll(int fd, void *data, size_t size) {
    auto *bytes = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

void writeAll(int fd, const void *data, size_t size) {
    const auto *bytes = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        size -= size_t(n);
    }
}

// The account's name, primary group and groups, looked up before the fork (the child may only make system
// calls).
struct Account {
    gid_t gid = 0;
    std::vector<gid_t> groups;
};

std::optional<Account> account(uid_t uid, QString *error) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    const int failure = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
    if (!found) {
        if (error) *error = failure ? systemMessage(failure) : QStringLiteral("unknown user %1").arg(uid);
        return std::nullopt;
    }
    Account a;
    a.gid = entry.pw_gid;
    int count = 64;
    a.groups.resize(size_t(count));
    while (::getgrouplist(entry.pw_name, entry.pw_gid, a.groups.data(), &count) < 0) a.groups.resize(size_t(count));
    a.groups.resize(size_t(count));
    return a;
}

// The middle process's failure: a negative pid on its own pipe.
[[noreturn]] void failMiddle(int fd) {
    const qint64 error = -qint64(errno);
    writeAll(fd, &error, sizeof error);
    ::_exit(127);
}

// The program's process's failure before it runs: the error number on its own pipe (which the program's
// start closes), so that it never mixes with the pid that the middle process writes at the same time.
[[noreturn]] void failChild(int fd) {
    const int error = errno;
    writeAll(fd, &error, sizeof error);
    ::_exit(127);
}

void closePipe(int (&fds)[2]) {
    for (int &fd : fds) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

}  // namespace

std::optional<QByteArrayList> processEnvironment(qint64 pid, QString *error) {
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return std::nullopt;
    }
    QByteArrayList entries;
    for (const QByteArray &entry : file.readAll().split('\0'))
        if (!entry.isEmpty()) entries << entry;
    return entries;
}

std::optional<qint64> startAsUser(const QString &program, uint uid, const std::optional<QByteArrayList> &environment,
                                  QString *error) {
    const bool root = ::geteuid() == 0;
    if (!root && uid != ::geteuid()) {
        if (error) *error = systemMessage(EPERM);
        return std::nullopt;
    }
    std::optional<Account> user;
    if (root) {
        user = account(uid, error);
        if (!user) return std::nullopt;
    }
    const QByteArray path = QFile::encodeName(QFileInfo(program).absoluteFilePath());
    const QByteArray folder = QFile::encodeName(QFileInfo(program).absolutePath());
    std::vector<char *> argv{const_cast<char *>(path.constData()), nullptr};
    QByteArrayList entries = environment.value_or(QByteArrayList());
    std::vector<char *> envp;
    for (QByteArray &entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    char **childEnvironment = environment ? envp.data() : environ;

    // Two pipes: the middle process writes the program's pid (or its own failure) on one, the program's
    // process its error number on the other, in whatever order they run.
    int middleChannel[2] = {-1, -1};
    int childChannel[2] = {-1, -1};
    if (::pipe2(middleChannel, O_CLOEXEC) != 0 || ::pipe2(childChannel, O_CLOEXEC) != 0) {
        if (error) *error = systemMessage(errno);
        closePipe(middleChannel);
        closePipe(childChannel);
        return std::nullopt;
    }
    const pid_t middle = ::fork();
    if (middle < 0) {
        if (error) *error = systemMessage(errno);
        closePipe(middleChannel);
        closePipe(childChannel);
        return std::nullopt;
    }
    if (middle == 0) {
        // The middle process makes the program's process and ends, so the program is nobody's child here.
        ::close(middleChannel[0]);
        ::close(childChannel[0]);
        if (::setsid() < 0) failMiddle(middleChannel[1]);
        const pid_t child = ::fork();
        if (child < 0) failMiddle(middleChannel[1]);
        if (child > 0) {
            ::close(childChannel[1]);
            const qint64 pid = child;
            writeAll(middleChannel[1], &pid, sizeof pid);
            ::_exit(0);
        }
        ::close(middleChannel[1]);
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull < 0 || ::dup2(devNull, 0) < 0 || ::dup2(devNull, 1) < 0 || ::dup2(devNull, 2) < 0)
            failChild(childChannel[1]);
        if (::dup2(childChannel[1], 3) < 0 || ::fcntl(3, F_SETFD, FD_CLOEXEC) < 0) failChild(childChannel[1]);
        ::close_range(4, ~0U, 0);
        if (::chdir(folder.constData()) != 0) failChild(3);
        if (user) {
            if (::setgroups(user->groups.size(), user->groups.data()) != 0 || ::setgid(user->gid) != 0 ||
                ::setuid(uid) != 0)
                failChild(3);
        }
        ::execve(path.constData(), argv.data(), childEnvironment);
        failChild(3);
    }
    ::close(middleChannel[1]);
    ::close(childChannel[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    qint64 pid = 0;
    int childError = 0;
    std::optional<qint64> result;
    // The program's pipe ends when it runs (closed on exec) or when its process ends.
    if (!readAll(middleChannel[0], &pid, sizeof pid) || pid <= 0) {
        if (error) *error = systemMessage(pid < 0 ? int(-pid) : ECHILD);
    } else if (readAll(childChannel[0], &childError, sizeof childError)) {
        if (error) *error = systemMessage(childError);
    } else {
        result = pid;
    }
    ::close(middleChannel[0]);
    ::close(childChannel[0]);
    return result;
}

}  // namespace qxs::service
