/*
 * Compares what the process list reports with real processes: the test program itself, a forked
 * child and copies of sleep that run under chosen names. A copy lives as long as its NamedProcess
 * object. The tests declare the folder before the object, so destruction in reverse order ends the
 * process before the folder object goes. Lookups by pid, by image name and through the whole list
 * are then checked against the pids the test knows.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>

#include "service/process_list.h"
#include "testsupport/temp_dir.h"

namespace qxs::service {
namespace {

bool listed(qint64 pid) {
    const auto all = listProcesses();
    return std::any_of(all.begin(), all.end(), [&](const ProcessInfo &p) { return p.pid == pid; });
}

// A copy of sleep under the given name, running for a while; killed with the object.
class NamedProcess {
public:
    NamedProcess(const qxs::testing::TempDir &dir, const QString &name) {
        const QString program = dir.file(name);
        QFile::copy("/bin/sleep", program);
        QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        process_.start(program, {"60"});
        process_.waitForStarted();
    }
    ~NamedProcess() {
        process_.kill();
        process_.waitForFinished();
    }
    qint64 pid() const { return process_.processId(); }

private:
    QProcess process_;
};

TEST(ProcessList, FindsProcessesByTheirFullImageName) {
    qxs::testing::TempDir dir;
    // Six characters of the folder's name keep the image names apart from other runs. With the 19
    // letters in front, longName has 25 characters.
    const QString suffix = QFileInfo(dir.path()).fileName().right(6);
    const QString longName = "RELATORIOSSERVERAPP" + suffix;  // longer than the 15 characters of comm
    NamedProcess first(dir, longName);
    NamedProcess other(dir, "Short" + suffix);
    // QProcess gives pid 0 when nothing started, so the lookups below would have no process to
    // find.
    ASSERT_GT(first.pid(), 0);

    const auto info = processInfo(first.pid());
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->imageName, longName);
    EXPECT_EQ(info->exePath, dir.file(longName));
    EXPECT_EQ(info->parentPid, ::getpid());
    EXPECT_EQ(info->uid, ::getuid());

    // Case and a trailing .EXE do not matter, and the one-element result also proves that the
    // other copy is not matched.
    EXPECT_EQ(processesByImage(longName.toLower() + ".EXE"), std::vector<qint64>{first.pid()});
    EXPECT_EQ(processesByImage("Short" + suffix + ".exe"), std::vector<qint64>{other.pid()});
    EXPECT_TRUE(processesByImage("RELATORIOSSERVE").empty());  // a cut name finds nothing

    const auto self = processInfo(::getpid());
    ASSERT_TRUE(self.has_value());
    EXPECT_EQ(self->imageName, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_TRUE(listed(::getpid()));
}

TEST(ProcessList, SkipsZombiesAndKeepsFindingAReplacedExecutable) {
    const pid_t child = ::fork();
    // _exit skips the exit handlers and does not flush output buffers inherited from the parent,
    // which would print test output twice.
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    // The child has ended and is not yet reaped: a zombie.
    for (int i = 0; i < 200 && processInfo(child).has_value(); ++i) ::usleep(10000);
    // The loop above allows 200 polls of 10 ms, two seconds in all. A zombie keeps its /proc entry
    // until waitpid, so being listed there is not enough to count as a process.
    EXPECT_FALSE(processInfo(child).has_value());
    EXPECT_FALSE(listed(child));
    int status = 0;
    ::waitpid(child, &status, 0);

    qxs::testing::TempDir dir;
    NamedProcess running(dir, "Renovo");
    // Linux then marks the target of /proc/<pid>/exe as deleted; the image name must come back
    // without that mark.
    QFile::remove(dir.file("Renovo"));  // as when an update replaces the program by rename
    const auto info = processInfo(running.pid());
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->imageName, "Renovo");
    EXPECT_FALSE(processInfo(0).has_value());
}

TEST(ProcessList, SignalsOnlyExistingProcesses) {
    qxs::testing::TempDir dir;
    NamedProcess victim(dir, "Victim");
    EXPECT_TRUE(signalProcess(victim.pid(), SIGKILL));
    // To kill(), 0 means the caller's own process group and -1 every process it may signal, so
    // both must be refused beforehand.
    EXPECT_FALSE(signalProcess(0, SIGTERM));
    EXPECT_FALSE(signalProcess(-1, SIGTERM));
}

}  // namespace
}  // namespace qxs::service
