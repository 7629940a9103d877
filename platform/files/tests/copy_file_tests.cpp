/*
 * Checks that a file copy replaces its target completely or leaves it alone. The tests run a real
 * program from the target while it is replaced, then compare contents, mode, time and progress
 * reports. Failing sources and targets must leave the old contents and no stray files behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "files/copy_file.h"
#include "testsupport/temp_dir.h"

namespace qxs::files {
namespace {

// The struct starts zeroed, so a failed stat yields mode 0 and time 0, which the comparisons below
// would reject.
struct stat statOf(const QString &path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

QByteArray contents(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERT macros return from the function they stand in, so this helper must return void, and a
// failure here does not stop the calling test.
void copyExecutable(const QString &from, const QString &to) {
    ASSERT_TRUE(QFile::copy(from, to));
    ASSERT_EQ(::chmod(QFile::encodeName(to).constData(), 0755), 0);
}

// The target is a program that runs while it is replaced (writing into a running executable fails with
// "text file busy"; replacing it by rename does not).
TEST(CopyFile, ReplacesARunningExecutableKeepingModeAndTime) {
    qxs::testing::TempDir dir;
    const QString target = dir.file("Escutor");
    copyExecutable("/bin/sleep", target);
    QProcess running;
    running.start(target, {"30"});
    // The program must have been started from the target before the copy begins, or the
    // busy-executable case would not be exercised.
    ASSERT_TRUE(running.waitForStarted());

    // A new build of 2.5 MiB, executable, dated in the past.
    const QByteArray newBuild = QByteArray(5 * 512 * 1024, 'x');
    const QString source = dir.write("update/Escutor", newBuild);
    // Differs from the 0755 of the old target, so the later check shows that the mode came from
    // the source.
    ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), 0751), 0);
    // The access time comes first and the modification time second, hence 1500000000 is the value
    // expected below.
    const struct utimbuf past { 1600000000, 1500000000 };
    ASSERT_EQ(::utime(QFile::encodeName(source).constData(), &past), 0);

    std::vector<std::pair<qint64, qint64>> calls;
    const CopyResult result =
        copyFile(source, target, [&](qint64 copied, qint64 total) { calls.emplace_back(copied, total); });
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(contents(target), newBuild);
    EXPECT_EQ(statOf(target).st_mode & 07777, 0751u);
    EXPECT_EQ(statOf(target).st_mtime, 1500000000);
    // Replacing by rename gives the name a new file, while the process keeps executing the old
    // one.
    EXPECT_EQ(running.state(), QProcess::Running);

    // 5 * 512 * 1024 is 2621440 bytes; pieces of 1 MiB, for instance, would report 0, 1, 2 and 2.5
    // MiB.
    ASSERT_GE(calls.size(), 4u);  // the start and at least three chunks
    EXPECT_EQ(calls.front(), std::make_pair(qint64{0}, qint64{newBuild.size()}));
    EXPECT_EQ(calls.back(), std::make_pair(qint64{newBuild.size()}, qint64{newBuild.size()}));
    // Strictly rising counts also rule out a repeated final report.
    for (size_t i = 1; i < calls.size(); ++i) EXPECT_GT(calls[i].first, calls[i - 1].first);

    running.kill();
    running.waitForFinished();
    // Hidden files are listed too, so a leftover temporary file would show; the "update" folder is
    // not a file and stays out.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Escutor"});
}

TEST(CopyFile, AFailedCopyLeavesTheOldFile) {
    qxs::testing::TempDir dir;
    const QString target = dir.write("Envidor", "old build");
    QDir().mkpath(dir.file("a-folder"));
    // Both sources must fail before the first progress report, the folder as well as the missing
    // name.
    for (const QString &source : {dir.file("missing"), dir.file("a-folder")}) {
        bool reported = false;
        const CopyResult result = copyFile(source, target, [&](qint64, qint64) { reported = true; });
        EXPECT_FALSE(result.ok) << source.toStdString();
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_FALSE(reported);
        EXPECT_EQ(contents(target), "old build");
    }
    const QString source = dir.write("new", "new build");
    EXPECT_FALSE(copyFile(source, dir.file("no-such-folder/Envidor")).ok);
    EXPECT_FALSE(copyFile(source, dir.file("a-folder")).ok);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"Envidor", "new"}));
}

TEST(CopyFile, CopiesAnEmptyFileAndCreatesAMissingTarget) {
    qxs::testing::TempDir dir;
    const QString source = dir.write("empty.dat", "");
    std::vector<qint64> totals;
    ASSERT_TRUE(
        copyFile(source, dir.file("copy.dat"), [&](qint64, qint64 total) { totals.push_back(total); }).ok);
    EXPECT_TRUE(QFile::exists(dir.file("copy.dat")));
    // The list holds one element of value 0: an empty file gives a single report, with start and
    // end being the same.
    EXPECT_EQ(totals, std::vector<qint64>{0});
}

}  // namespace
}  // namespace qxs::files
