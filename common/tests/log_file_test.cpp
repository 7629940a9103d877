/*
 * Checks the log writers and the purge routines against real files in temporary folders. The two
 * GravaLogArquivo functions append a stamped line and then, if the file has grown past a limit,
 * move it aside under a name made from the time and purge old rotated logs. GravaLinhaGiraAntes
 * tests the size first and writes afterwards. Most tests fix the clock, which makes stamps and
 * rotated names predictable but also lets two rotations ask for the same name. The last tests
 * cover several writers working on one log at once.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <random>
#include <thread>

#include "common/log_file.h"
#include "qstring_printer.h"
#include "rtl/clock.h"
#include "settings/registry.h"
#include "testsupport/temp_dir.h"

using namespace qxs::common;
using qxs::rtl::DateTime;
using qxs::rtl::encodeDateTime;
using qxs::rtl::ScopedClock;

namespace {

// The 42 milliseconds check zero padding: they must appear as 042 in both the line stamp and the
// rotated name.
const DateTime kWhen = encodeDateTime(2024, 3, 5, 14, 7, 9, 42);

// Hidden entries and folders are listed too, so a leftover lock or temporary file would make the
// exact comparisons below fail. The result is in name order, which expected lists have to follow.
QStringList entries(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Counts UTF-8 bytes, not characters, because the rotation limit is compared with the file's size
// on disk.
qint64 lineSize(DateTime when, const QString &text) {
    return LinhaLogServico(when, text).toUtf8().size();
}

// A log that will hold exactly `sizeAfter` bytes once the line for text has been written.
QString logBefore(const qxs::testing::TempDir &dir, const QString &name, qint64 sizeAfter,
                  const QString &text) {
    // The filler leaves room for the coming line. "linha" makes a line of 31 bytes (21 for the
    // stamp, 3 for the dash, 5 of text, 2 for CRLF), so a target of 500096 writes 500065 bytes.
    // The target must not be smaller than the line.
    return dir.write(name, QByteArray(sizeAfter - lineSize(kWhen, text), 'x'));
}

// A file that cannot be opened reads as empty, so an empty result alone does not prove that the
// file exists.
QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(LogFile, LineAndRotatedNameFormats) {
    EXPECT_EQ(LinhaLogServico(kWhen, QStringLiteral("Liberou memoria.")),
              QStringLiteral("05-03-24 14:07:09.042 - Liberou memoria.\r\n"));
    EXPECT_EQ(NomeLogRotacionado(kWhen), QStringLiteral("SvQorvLog20240305140709042.txt"));
    // Line breaks inside the text are kept, so one entry can cover several physical lines, and
    // only the first of them carries the stamp.
    EXPECT_EQ(LinhaLogServico(encodeDateTime(2009, 12, 31, 0, 0, 0, 0), QStringLiteral("a\r\nb")),
              QStringLiteral("31-12-09 00:00:00.000 - a\r\nb\r\n"));
}

TEST(LogFile, WritesUtf8LinesAndCreatesTheFile) {
    const qxs::testing::TempDir dir;
    const ScopedClock clock([] { return kWhen; });
    const QString path = dir.file(QStringLiteral("LogChamadaQxS.txt"));
    GravaLogArquivo(path, QStringLiteral("Ação 1"));
    GravaLogArquivo(path, QStringLiteral("2"));
    // The expected bytes start with the stamp itself, so the new file must have no byte order
    // mark, and the second call must append.
    EXPECT_EQ(contents(path),
              QByteArray("05-03-24 14:07:09.042 - A\xC3\xA7\xC3\xA3o 1\r\n05-03-24 14:07:09.042 - 2\r\n"));
}

TEST(LogFile, MissingFolderLosesTheLineQuietly) {
    const qxs::testing::TempDir dir;
    GravaLogArquivo(dir.file(QStringLiteral("missing/log.txt")), QStringLiteral("x"));
    servidor::GravaLogArquivo(dir.file(QStringLiteral("missing/log.txt")), QStringLiteral("x"));
    // Neither writer may create the missing folder: the line is given up without an error reaching
    // the caller.
    EXPECT_TRUE(entries(dir.path()).isEmpty());
}

TEST(LogFile, RotationThresholdBySizeAfterTheWrite) {
    const ScopedClock clock([] { return kWhen; });
    const QString text = QStringLiteral("linha");
    struct Case {
        qint64 sizeAfter;
        bool rotates;
    };
    // The size is rounded down to blocks of 128 bytes before it meets the limit. 500095 counts as
    // 499968 (3906 blocks) and stays, while 500096 is exactly 3907 blocks and rotates.
    for (const Case &c : {Case{499968, false}, Case{500095, false}, Case{500096, true}, Case{600000, true}}) {
        // Each case needs its own folder: with the clock fixed, all of them would rotate to the
        // same name, and a name already taken stops the move.
        const qxs::testing::TempDir dir;
        const QString path = logBefore(dir, QStringLiteral("app.log"), c.sizeAfter, text);
        GravaLogArquivo(path, text);
        const QString rotated = dir.file(NomeLogRotacionado(kWhen));
        EXPECT_EQ(QFileInfo::exists(rotated), c.rotates) << c.sizeAfter;
        EXPECT_EQ(QFileInfo::exists(path), !c.rotates) << c.sizeAfter;
        // The line that crosses the limit is written before the move, so it ends the rotated file
        // and the log's own name stays free until the next write.
        const QString holder = c.rotates ? rotated : path;
        EXPECT_EQ(QFileInfo(holder).size(), c.sizeAfter);
        EXPECT_TRUE(contents(holder).endsWith(LinhaLogServico(kWhen, text).toUtf8()));
    }
}

TEST(LogFile, NextLineAfterRotationStartsAFreshFile) {
    const qxs::testing::TempDir dir;
    const ScopedClock clock([] { return kWhen; });
    const QString path = logBefore(dir, QStringLiteral("app.log"), 500100, QStringLiteral("a"));
    GravaLogArquivo(path, QStringLiteral("a"));
    GravaLogArquivo(path, QStringLiteral("b"));
    EXPECT_EQ(contents(path), LinhaLogServico(kWhen, QStringLiteral("b")).toUtf8());
    EXPECT_EQ(entries(dir.path()), (QStringList{NomeLogRotacionado(kWhen), QStringLiteral("app.log")}));
}

TEST(LogFile, RotationNeverReplacesAnExistingRotatedLog) {
    // Two logs of one folder rotating in the same millisecond keep both: the second waits.
    const qxs::testing::TempDir dir;
    // The clock reads this variable by reference, so assigning to it later moves time forward for
    // the code under test.
    DateTime now = kWhen;
    const ScopedClock clock([&now] { return now; });
    const QString first = logBefore(dir, QStringLiteral("a.log"), 500200, QStringLiteral("a"));
    const QString second = logBefore(dir, QStringLiteral("b.log"), 500200, QStringLiteral("b"));
    GravaLogArquivo(first, QStringLiteral("a"));
    GravaLogArquivo(second, QStringLiteral("b"));
    const QString rotated = dir.file(NomeLogRotacionado(kWhen));
    EXPECT_TRUE(contents(rotated).endsWith(LinhaLogServico(kWhen, QStringLiteral("a")).toUtf8()));
    // The rotated name is already taken by a.log, so b.log stays where it is, over the limit, with
    // its line written.
    EXPECT_TRUE(QFileInfo::exists(second));

    // One millisecond gives a free name. The next write finds the log still over the limit and
    // moves it, so a refused rotation is only put off.
    now = encodeDateTime(2024, 3, 5, 14, 7, 9, 43);
    GravaLogArquivo(second, QStringLiteral("b2"));
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(contents(dir.file(NomeLogRotacionado(now)))
                    .endsWith(LinhaLogServico(now, QStringLiteral("b2")).toUtf8()));
    EXPECT_TRUE(contents(rotated).endsWith(LinhaLogServico(kWhen, QStringLiteral("a")).toUtf8()));
}

TEST(ServerLogFile, RotationKeepsTheFiveNewestRotatedLogsAndTouchesNothingElse) {
    const qxs::testing::TempDir dir;
    const ScopedClock clock([] { return kWhen; });
    QStringList rotated;
    for (int i = 1; i <= 7; ++i) rotated << QStringLiteral("SvQorvLog2024030100000000%1.txt").arg(i);
    QStringList shuffled = rotated;
    // Files are created in mixed order so that the purge has to go by the stamp in the name and
    // not by creation order. The fixed seed keeps the run repeatable.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    for (const QString &name : shuffled) dir.write(name, "old");
    // Near misses of the rotated name: one digit too few, one too many, another extension. The
    // purge must match exactly 17 digits and ".txt" to leave them alone.
    const QStringList others{QStringLiteral("SvQorvLog2024030100000000.txt"),    // 16 digits
                             QStringLiteral("SvQorvLog202403010000000001.txt"),  // 18 digits
                             QStringLiteral("SvQorvLog20240301000000001.log"), QStringLiteral("other.txt")};
    for (const QString &name : others) dir.write(name, "keep");

    // A write below the threshold never purges.
    const QString path = dir.write(QStringLiteral("ServerQxS.log"), "");
    servidor::GravaLogArquivo(path, QStringLiteral("small"));
    EXPECT_EQ(entries(dir.path()).size(), 7 + 4 + 1);

    logBefore(dir, QStringLiteral("ServerQxS.log"), 500200, QStringLiteral("big"));
    servidor::GravaLogArquivo(path, QStringLiteral("big"));
    QStringList expected = others;
    // The log just rotated counts among the five kept, so only four of the seven old ones remain,
    // numbers 4 to 7.
    expected << rotated.mid(3) << NomeLogRotacionado(kWhen);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(dir.path()), expected);
}

TEST(LogFile, RotationKeepsTheNewestRotatedLogsAsTheMachineSettingSays) {
    struct Case {
        std::optional<qint32> setting;
        int kept;
    };
    // With no setting ten rotated logs are kept. A setting of 0 still keeps one, so the log that
    // was just moved aside is not deleted by its own rotation.
    for (const Case &c : {Case{std::nullopt, 10}, Case{3, 3}, Case{0, 1}}) {
        const qxs::testing::TempDir dir;
        qxs::settings::Registry machine(qxs::settings::Hive::Machine);
        const QString key = QString::fromLatin1(kChaveLogsRotacionados);
        const QString name = QString::fromLatin1(kValorLogsRotacionados);
        if (c.setting)
            machine.writeInteger(key, name, *c.setting);
        else
            machine.deleteValue(key, name);
        const ScopedClock clock([] { return kWhen; });
        QStringList rotated;
        for (int i = 10; i < 22; ++i) rotated << QStringLiteral("SvQorvLog202301010000000%1.txt").arg(i);
        for (const QString &old : rotated) dir.write(old, "old");
        dir.write(QStringLiteral("other.txt"), "keep");
        const QString path = logBefore(dir, QStringLiteral("LogChamadaQxS.txt"), 500200, QStringLiteral("x"));
        GravaLogArquivo(path, QStringLiteral("x"));
        QStringList expected{QStringLiteral("other.txt")};
        rotated << NomeLogRotacionado(kWhen);
        std::sort(rotated.begin(), rotated.end());  // in name order the oldest come first
        // There are 12 old logs and one new, 13 in all. Keeping 10 removes the three oldest;
        // keeping 1 leaves only the new one.
        expected << rotated.mid(rotated.size() - c.kept);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(entries(dir.path()), expected) << c.kept;
    }
    // Later tests of this program rotate with the default again.
    qxs::settings::Registry(qxs::settings::Hive::Machine)
        .deleteValue(QString::fromLatin1(kChaveLogsRotacionados), QString::fromLatin1(kValorLogsRotacionados));
}

// The purge does not depend on the move succeeding. Seven rotated names exist, counting the one in
// the way, and five stay: that one and the old logs 3 to 6.
TEST(ServerLogFile, RefusedRotationStillPurges) {
    const qxs::testing::TempDir dir;
    const ScopedClock clock([] { return kWhen; });
    dir.write(NomeLogRotacionado(kWhen), "taken");  // the rotated name exists: the move is refused
    for (int i = 1; i <= 6; ++i) dir.write(QStringLiteral("SvQorvLog2023010100000000%1.txt").arg(i), "old");
    const QString path = logBefore(dir, QStringLiteral("ServerQxS.log"), 500200, QStringLiteral("x"));
    servidor::GravaLogArquivo(path, QStringLiteral("x"));
    EXPECT_TRUE(QFileInfo::exists(path));
    // The file in the way must keep its content, since a rename that overwrites would lose an
    // earlier log.
    EXPECT_EQ(contents(dir.file(NomeLogRotacionado(kWhen))), QByteArray("taken"));
    EXPECT_EQ(entries(dir.path()),
              (QStringList{QStringLiteral("ServerQxS.log"), QStringLiteral("SvQorvLog20230101000000003.txt"),
                           QStringLiteral("SvQorvLog20230101000000004.txt"),
                           QStringLiteral("SvQorvLog20230101000000005.txt"),
                           QStringLiteral("SvQorvLog20230101000000006.txt"), NomeLogRotacionado(kWhen)}));
}

TEST(Purge, ApagaArquivosDeletesInNameOrderAnyCase) {
    const qxs::testing::TempDir dir;
    for (const char *name : {"b.TXT", "a.txt", "d.txt", "c.txt", "keep.log"})
        dir.write(QString::fromUtf8(name), "x");
    QDir(dir.path()).mkdir(QStringLiteral("0.txt"));  // a folder: its deletion fails and still counts
    // The number is how many matches to keep, not how many to delete. Five names match, so the
    // first three are tried: 0.txt, which stays because it is a folder, then a.txt and b.TXT. No
    // other file is deleted to make up for the failure.
    ApagaArquivos(dir.file(QStringLiteral("*.txt")), 2);
    EXPECT_EQ(entries(dir.path()), (QStringList{"0.txt", "c.txt", "d.txt", "keep.log"}));
    // There is nothing to assert here: the call only has to return when the folder does not exist.
    ApagaArquivos(dir.file(QStringLiteral("missing/*.txt")), 0);
}

TEST(Purge, ApagaArquivosAntigosDeletesTheOldestByWriteTime) {
    const qxs::testing::TempDir dir;
    const QDateTime base(QDate(2024, 1, 1), QTime(12, 0));
    const QString longName = QString(120, u'z') + QStringLiteral(".xml");
    QStringList names;
    for (int i = 0; i < 53; ++i) {
        // Newest first by name, so name order and time order disagree; files 50 and 51 share a time.
        const QString name = i == 52 ? longName : QStringLiteral("req%1.xml").arg(99 - i);
        const QString path = dir.write(name, "x");
        QFile file(path);
        // Qt changes a file's time only through an open file, hence the open before setFileTime.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The age is in minutes before the base time. Files 0 to 49 each get their own, and
        // everything from 50 on gets age 50, the oldest.
        const int age = i >= 50 ? 50 : i;  // bigger i = older
        ASSERT_TRUE(file.setFileTime(base.addSecs(-age * 60), QFileDevice::FileModificationTime));
        names << name;
    }
    dir.write(QStringLiteral("other.txt"), "x");

    // 53 files match and 53 may stay, so nothing goes. The pattern's upper case must still match
    // the lower-case names; other.txt makes the total 54.
    ApagaArquivosAntigos(dir.file(QStringLiteral("*.XML")), 53);
    EXPECT_EQ(entries(dir.path()).size(), 54);

    ApagaArquivosAntigos(dir.file(QStringLiteral("*.xml")), 50);
    // The three oldest: the 120-character name and the two sharing the oldest time but one (ties by name).
    const QStringList left = entries(dir.path());
    EXPECT_EQ(left.size(), 51);
    EXPECT_FALSE(left.contains(longName));
    EXPECT_FALSE(left.contains(QStringLiteral("req48.xml")));
    EXPECT_FALSE(left.contains(QStringLiteral("req49.xml")));
    // File 49, one minute newer than the deleted ones, is the oldest that must survive.
    EXPECT_TRUE(left.contains(QStringLiteral("req50.xml")));
    EXPECT_TRUE(left.contains(QStringLiteral("other.txt")));
}

namespace {

// Writer name and counter make every text unique, so a lost or doubled line can be told apart
// later.
void writeMany(const QString &path, const QString &writer, int count) {
    for (int i = 0; i < count; ++i) GravaLogArquivo(path, writer + u'-' + QString::number(i));
}

}  // namespace

// The real clock is used here, as rotations need different names. At up to 33 bytes a line, 40000
// lines come to about 1.3 million bytes, enough to force a rotation but too few to reach the
// default of ten kept logs, so the purge takes no lines away.
TEST(LogFile, TwoThreadsAndTwoProcessesLoseNoLine) {
    const qxs::testing::TempDir dir;
    const QString path = dir.file(QStringLiteral("LogChamadaQxS.txt"));
    constexpr int kLines = 10000;

    QList<pid_t> children;
    for (const char *writer : {"p1", "p2"}) {
        // The processes are forked before the threads start: a child gets only the calling thread,
        // and a lock held by another thread at that moment would stay locked in it.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child must leave through _exit, or it would go on running the test, its destructors
        // and the test program's own exit work a second time.
        if (pid == 0) {
            writeMany(path, QString::fromLatin1(writer), kLines);
            ::_exit(0);
        }
        children << pid;
    }
    std::thread t1(writeMany, path, QStringLiteral("t1"), kLines);
    std::thread t2(writeMany, path, QStringLiteral("t2"), kLines);
    t1.join();
    t2.join();
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    // The pattern is anchored at both ends, so a line cut short or mixed with another writer's
    // line fails to match.
    static const QRegularExpression line(
        QStringLiteral("^\\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d - ([pt][12]-\\d+)$"));
    QSet<QString> seen;
    int rotatedFiles = 0;
    for (const QString &name : entries(dir.path())) {
        if (name != QStringLiteral("LogChamadaQxS.txt")) {
            ASSERT_TRUE(QRegularExpression(QStringLiteral("^SvQorvLog\\d{17}\\.txt$")).match(name).hasMatch())
                << name.toStdString();
            ++rotatedFiles;
        }
        const QByteArray bytes = contents(dir.file(name));
        // A file must not end in the middle of a line, not even one moved aside while other
        // writers were busy.
        ASSERT_TRUE(bytes.endsWith("\r\n"));
        for (const QString &text :
             QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch match = line.match(text);
            ASSERT_TRUE(match.hasMatch()) << text.toStdString();
            EXPECT_FALSE(seen.contains(match.captured(1)));
            seen.insert(match.captured(1));
        }
    }
    EXPECT_EQ(seen.size(), 4 * kLines);
    EXPECT_GE(rotatedFiles, 1);
}

TEST(LogFile, LinesGivenWholeRotateBeforeTheWriteUnderTheLogsOwnName) {
    const ScopedClock clock([] { return kWhen; });
    struct Case {
        qint64 sizeBefore;
        bool moved;
    };
    // 499999 bytes count as 499968 in whole blocks (not over the limit); 500096 do.
    for (const Case c : {Case{0, false}, Case{499999, false}, Case{500095, false}, Case{500096, true}}) {
        const qxs::testing::TempDir dir;
        const QString path = c.sizeBefore > 0 ? dir.write(QStringLiteral("LogReinicio.txt"), QByteArray(c.sizeBefore, 'x'))
                                              : dir.file(QStringLiteral("LogReinicio.txt"));
        // The caller supplies the complete line, stamp included; the routine adds only the CRLF.
        GravaLinhaGiraAntes(path, QStringLiteral("05/03/2024 14:07:09 -> Ação"));
        const QByteArray line = QByteArray("05/03/2024 14:07:09 -> A\xC3\xA7\xC3\xA3o\r\n");
        if (c.moved) {
            EXPECT_EQ(entries(dir.path()),
                      (QStringList{QStringLiteral("LogReinicio.txt"), QStringLiteral("LogReinicio_20240305140709042.log")}));
            // Because the size is tested before the write, the moved file holds just the old bytes
            // and the new line starts a fresh log.
            EXPECT_EQ(contents(dir.file(QStringLiteral("LogReinicio_20240305140709042.log"))).size(), c.sizeBefore);
            EXPECT_EQ(contents(path), line);
        } else {
            EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("LogReinicio.txt")}) << c.sizeBefore;
            EXPECT_EQ(contents(path).size(), c.sizeBefore + line.size()) << c.sizeBefore;
        }
    }
}

TEST(LogFile, ALineGoesOutWhileAnotherWriterHoldsTheLogsLock) {
    const qxs::testing::TempDir dir;
    const QString path = dir.file(QStringLiteral("LogChamadaQxS.txt"));
    GravaLogArquivo(path, QStringLiteral("primeira"));
    const int held = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // A flock belongs to the open file description, so this lock would also block a writer in the
    // same process that opens the log itself and asks for it.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // The promise reports that the write is done, which allows a wait with a time limit; joining
    // the thread has none.
    std::promise<void> written;
    std::thread writer([&] {
        GravaLogArquivo(path, QStringLiteral("segunda"));
        written.set_value();
    });
    // The writer does not wait for the lock: only a move aside takes it.
    const bool wroteWhileHeld =
        written.get_future().wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    ::flock(held, LOCK_UN);
    ::close(held);
    // Join only after the lock is released. A writer that did wait for it can then finish, and the
    // test fails on the check below instead of hanging.
    writer.join();
    EXPECT_TRUE(wroteWhileHeld);
    EXPECT_TRUE(contents(path).endsWith(" - segunda\r\n"));
}
