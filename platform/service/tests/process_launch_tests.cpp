#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QFile>

#include "service/process_launch.h"
#include "service/process_list.h"
#include "service/service_control.h"
#include "testsupport/temp_dir.h"

namespace qxs::service {
namespace {

TEST(ProcessLaunch, DetachedProgramsRunInASessionOfTheirOwn) {
    qxs::testing::TempDir dir;
    const QString output = dir.file("out.txt");
    const auto pid =
        startDetached("/bin/sh", {"-c", "pwd; echo done >&2; exec sleep 30"}, {dir.path(), output});
    ASSERT_TRUE(pid.has_value());
    const auto info = processInfo(*pid);
    ASSERT_TRUE(info.has_value());
    EXPECT_NE(info->sessionId, ::getsid(0));  // a session of its own: a stop of ours does not reach it
    EXPECT_NE(info->parentPid, ::getpid());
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
    const RunResult done = runAndWait("/bin/sh", {"-c", "touch made; exit 3"}, dir.path());
    EXPECT_TRUE(done.started);
    EXPECT_TRUE(done.finished);
    EXPECT_EQ(done.exitCode, 3);
    EXPECT_TRUE(QFile::exists(dir.file("made")));

    const RunResult missing = runAndWait(dir.file("no-such-program"), {});
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.error.isEmpty());

    const RunResult slow = runAndWait("/bin/sleep", {"30"}, {}, std::chrono::milliseconds(200));
    EXPECT_TRUE(slow.started);
    EXPECT_FALSE(slow.finished);
}

}  // namespace
}  // namespace qxs::service
