/*
 * Tests launching programs with real processes: detached, waited for, and started as a given user.
 * Each long-running child is a sleep of 30 seconds, which bounds its life if a test stops early
 * and lets the process be inspected meanwhile. Results that appear at some later moment are polled
 * with waitFor. The last test repeats a failing launch from many threads to catch errors that
 * depend on timing.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QFile>
#include <QStringList>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "service/process_launch.h"
#include "service/process_list.h"
#include "service/service_control.h"
#include "service/user_launch.h"
#include "testsupport/temp_dir.h"

namespace qxs::service {
namespace {

TEST(ProcessLaunch, DetachedProgramsRunInASessionOfTheirOwn) {
    qxs::testing::TempDir dir;
    const QString output = dir.file("out.txt");
    // The shell prints its working directory to standard output and "done" to standard error, so
    // one file shows the folder and both redirections. The exec makes sleep take over the shell's
    // pid, so the kill below reaches it.
    const auto pid =
        startDetached("/bin/sh", {"-c", "pwd; echo done >&2; exec sleep 30"}, {dir.path(), output});
    ASSERT_TRUE(pid.has_value());
    const auto info = processInfo(*pid);
    ASSERT_TRUE(info.has_value());
    EXPECT_NE(info->sessionId, ::getsid(0));  // a session of its own: a stop of ours does not reach it
    EXPECT_NE(info->parentPid, ::getpid());
    // The launch returns without waiting for the shell, so the file may be missing or half written
    // at first; the whole content is compared on every try.
    EXPECT_TRUE(waitFor(
        [&] {
            QFile f(output);
            return f.open(QIODevice::ReadOnly) && f.readAll() == dir.path().toUtf8() + "\ndone\n";
        },
        std::chrono::milliseconds(10000)));
    EXPECT_TRUE(signalProcess(*pid, SIGKILL));

    QString error;
    EXPECT_FALSE(startDetached(dir.file("missing"), {}, {}, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

TEST(ProcessLaunch, RunsAProgramAndWaitsForIt) {
    qxs::testing::TempDir dir;
    // The relative name "made" proves the working directory, and 3 differs from both success and
    // the usual code 1, so it must come from the script.
    const RunResult done = runAndWait("/bin/sh", {"-c", "touch made; exit 3"}, dir.path());
    EXPECT_TRUE(done.started);
    EXPECT_TRUE(done.finished);
    EXPECT_EQ(done.exitCode, 3);
    EXPECT_TRUE(QFile::exists(dir.file("made")));

    const RunResult missing = runAndWait(dir.file("no-such-program"), {});
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.error.isEmpty());

    // The sleep of 30 seconds far outlasts the limit of 200 ms, so the result must be started but
    // not finished.
    const RunResult slow = runAndWait("/bin/sleep", {"30"}, {}, std::chrono::milliseconds(200));
    EXPECT_TRUE(slow.started);
    EXPECT_FALSE(slow.finished);
}

}  // namespace
}  // namespace qxs::service

namespace qxs::service {
namespace {

// Waits for the started program's own environment (a script replaces its shell by sleep).
QByteArrayList environmentOf(qint64 pid) {
    QByteArrayList entries;
    waitFor(
        [&] {
            // A failed read counts as empty and is tried again. After 5000 ms without an entry the
            // caller gets an empty list, and its checks fail on that.
            entries = processEnvironment(pid).value_or(QByteArrayList());
            return !entries.isEmpty();
        },
        std::chrono::milliseconds(5000));
    return entries;
}

TEST(UserLaunch, StartsForTheSessionsUserWithTheSessionsEnvironment) {
    qxs::testing::TempDir dir;
    const QString program = dir.write("Desktop", "#!/bin/sh\nexec sleep 30\n");
    // The program may run as another user than the file's owner. That user needs to read the
    // script, as its interpreter opens it, and needs the execute bit on the folder to pass through
    // it.
    ASSERT_TRUE(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                   QFileDevice::ReadOther | QFileDevice::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                      QFileDevice::ExeOther));
    // A caller's environment would hardly have this display, so finding it in the child shows that
    // the given list was passed on.
    const QByteArrayList environment{"DISPLAY=:97", "XDG_RUNTIME_DIR=/run/user/1000", "PATH=/usr/bin:/bin"};
    const uint user = ::geteuid() == 0 ? 65534 : ::geteuid();  // nobody, when the test runs as root

    QString error;
    const auto pid = startAsUser(program, user, environment, &error);
    ASSERT_TRUE(pid.has_value()) << error.toStdString();
    const auto info = processInfo(*pid);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->uid, user);
    EXPECT_NE(info->sessionId, ::getsid(0));  // a session of its own
    EXPECT_NE(info->parentPid, ::getpid());
    // The shell may add its own variables (PWD) before it runs sleep; nothing of the caller's gets through.
    const QByteArrayList seen = environmentOf(*pid);
    for (const QByteArray &entry : environment) EXPECT_TRUE(seen.contains(entry)) << entry.toStdString();
    for (const QByteArray &entry : seen) EXPECT_FALSE(entry.startsWith("QXS_STATE_ROOT=")) << entry.toStdString();
    // The link in /proc shows the running process's working directory, which must be the folder of
    // the program.
    EXPECT_EQ(QFile::symLinkTarget(QStringLiteral("/proc/%1/cwd").arg(*pid)), dir.path());
    EXPECT_TRUE(signalProcess(*pid, SIGKILL));

    // Without an environment the program gets the caller's.
    const auto inherited = startAsUser(program, user, std::nullopt, &error);
    ASSERT_TRUE(inherited.has_value()) << error.toStdString();
    // Needs QXS_STATE_ROOT to be set in the test process: without it the child has no such entry
    // and this fails. The check above that the variable is absent also tells something only when
    // it is set here.
    EXPECT_TRUE(environmentOf(*inherited).contains("QXS_STATE_ROOT=" + qgetenv("QXS_STATE_ROOT")));
    EXPECT_TRUE(signalProcess(*inherited, SIGKILL));

    // A program that cannot run is reported with the system's message.
    error.clear();
    EXPECT_FALSE(startAsUser(dir.file("missing"), user, environment, &error).has_value());
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ENOENT)));
    // Root may switch to any user, so the refusal can be tested just for an ordinary account,
    // which must get EPERM for a foreign uid.
    if (::geteuid() != 0) {
        EXPECT_FALSE(startAsUser(program, ::geteuid() + 1, environment, &error).has_value());
        EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(EPERM)));
    }
    // Linux pids stay below 4194304, so no process can have this number.
    EXPECT_FALSE(processEnvironment(999999999, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

// The program's process may fail before the middle process has written its pid: under load, launches of a
// missing program from several threads at once (with busy threads beside them) all report the missing file.
TEST(UserLaunch, ReportsTheProgramsErrorHoweverItsProcessesInterleave) {
    qxs::testing::TempDir dir;
    const QString missing = dir.file("missing");
    const QString expected = QString::fromLocal8Bit(std::strerror(ENOENT));
    constexpr int kThreads = 8;
    constexpr int kLaunchesPerThread = 25;
    std::atomic<bool> done{false};
    std::vector<std::thread> busy;
    // hardware_concurrency may return 0 when it is unknown, so at least two threads spin; with 16
    // it is eight.
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency() / 2); ++i)
        busy.emplace_back([&] {
            // Volatile keeps the loop doing real work until done is set.
            volatile unsigned long spin = 0;
            while (!done.load(std::memory_order_relaxed)) spin = spin + 1;
        });
    std::mutex lock;
    QStringList wrong;
    int started = 0;
    std::vector<std::thread> launchers;
    // Makes 8 times 25, that is 200 launches, all of which must fail with the same message.
    for (int t = 0; t < kThreads; ++t)
        launchers.emplace_back([&] {
            for (int i = 0; i < kLaunchesPerThread; ++i) {
                QString error;
                const auto pid = startAsUser(missing, ::geteuid(), std::nullopt, &error);
                // Taken after the launch, so that the launches themselves overlap and just the
                // shared results are guarded.
                std::lock_guard guard(lock);
                if (pid) {
                    ++started;
                    // An unexpected process is ended at once so that it does not outlive the test.
                    signalProcess(*pid, SIGKILL);
                } else if (error != expected) {
                    wrong << error;
                }
            }
        });
    // The launchers are joined first, so the load lasts through every launch; setting done then
    // lets the busy threads end. After the joins the results can be read without the lock.
    for (std::thread &t : launchers) t.join();
    done = true;
    for (std::thread &t : busy) t.join();
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << kThreads * kLaunchesPerThread
                                 << " launches reported: " << wrong.join(QStringLiteral(" | ")).toStdString();
}

}  // namespace
}  // namespace qxs::service
