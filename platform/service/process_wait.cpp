// launchAndWait: posix_spawn from an argument list, a bounded wait on the child's pid, and a reaper thread for
// a child that outlives the limit.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArrayList>
#include <QFile>
#include <algorithm>
#include <thread>
#include <vector>

#include "service/process_launch.h"

extern char **environ;

namespace qxs::service {
namespace {

// The file execvp would run for `program`, or the error number it would fail with.
QByteArray findProgram(const QByteArray &program, int *error) {
    if (program.isEmpty()) {
        *error = ENOENT;
        return {};
    }
    // A path is taken without a look at the disk; if it cannot be run, the spawn reports why.
    if (program.contains('/')) return program;
    const char *pathVariable = ::getenv("PATH");
    const QByteArray path = pathVariable != nullptr ? QByteArray(pathVariable) : QByteArray("/bin:/usr/bin");
    bool deniedSomewhere = false;
    for (const QByteArray &folder : path.split(':')) {
        // An empty PATH item means the current folder: "/bin::/usr/bin" tries "./name" second.
        const QByteArray candidate = (folder.isEmpty() ? QByteArray(".") : folder) + '/' + program;
        struct stat info {};
        if (::stat(candidate.constData(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
        if (::access(candidate.constData(), X_OK) == 0) return candidate;
        // The search goes on after a file that may not be run. EACCES is reported only when no
        // later folder has a usable one.
        deniedSomewhere = true;
    }
    *error = deniedSomewhere ? EACCES : ENOENT;
    return {};
}

int spawn(const QByteArray &file, const QByteArrayList &arguments, pid_t *pid) {
    std::vector<char *> argv;
    // The pointers lead into the buffers of `arguments`, which must stay unchanged until
    // posix_spawn returns.
    for (const QByteArray &argument : arguments) argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child keeps only descriptors 0 to 2. Files and sockets open in the caller would
    // otherwise stay open as long as the child lives.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    // Blocked and ignored signals carry over to a started program. Without the reset, a child of a
    // caller that blocks SIGTERM could not be ended with it.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int error = ::posix_spawn(pid, file.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

// Runs in a thread of its own for a child that outlived the limit, so that it leaves no zombie
// when it ends.
void reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Waits for the child to end within the limit; true when it ended (it is then reaped).
bool waitWithin(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The child has not been waited for yet, so its pid cannot have passed to another process.
    // Where the call fails, the descriptor is negative and the loop looks every 10 ms instead.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    while (true) {
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        // An error other than an interruption means there is no child left to wait for, and counts
        // as ended. Looking before the time check gives even a zero limit one look.
        if (ended == pid || (ended < 0 && errno != EINTR)) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            if (pidfd >= 0) ::close(pidfd);
            return false;
        }
        if (pidfd >= 0) {
            // The descriptor becomes readable when the child ends. An early return from poll does
            // no harm, since the loop looks again and works out the time left anew.
            pollfd watched{pidfd, POLLIN, 0};
            ::poll(&watched, 1, static_cast<int>(left.count()));
        } else {
            ::usleep(static_cast<useconds_t>(std::min<qint64>(left.count(), 10) * 1000));
        }
    }
    if (pidfd >= 0) ::close(pidfd);
    return true;
}

}  // namespace

LaunchResult launchAndWait(const QStringList &arguments, std::chrono::milliseconds limit) {
    LaunchResult result;
    QByteArrayList encoded;
    for (const QString &argument : arguments) encoded << QFile::encodeName(argument);
    // An empty argument list gives an empty name here and so ENOENT. The child's argv[0] stays as
    // the caller wrote it, even when the file was found through PATH.
    const QByteArray file = findProgram(encoded.value(0), &result.startError);
    if (file.isEmpty()) return result;
    pid_t pid = 0;
    result.startError = spawn(file, encoded, &pid);
    if (result.startError != 0) return result;
    result.started = true;
    result.pid = pid;
    result.finished = waitWithin(pid, limit);
    // The child is not killed at the limit; it runs on and the thread collects it.
    if (!result.finished) std::thread(reap, pid).detach();
    return result;
}

}  // namespace qxs::service
