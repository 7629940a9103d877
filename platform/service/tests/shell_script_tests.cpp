/*
 * Checks the shell scripts that stand in for batch files, from the exact text they are built with
 * to how they are written and run. The builder collects steps, writeScript stores the text under a
 * given path, and writeAndRunScript also keeps a private copy and runs that one. Scripts run on
 * after the call returns, so the tests wait for a file that the script creates.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QThread>

#include "service/shell_script.h"
#include "testsupport/temp_dir.h"

namespace qxs::service {
namespace {

QByteArray contents(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ShellScript, KeepsTheStepsAndPausesOfTheBatch) {
    ShellScript script;
    script.run({"/opt/qorv/qxs-svc", "sc", "stop", "USrvQxS"})
        .pause(15)
        .run({"/opt/qorv/qxs-svc", "taskkill.exe", "/F", "/IM", "Envidor.exe"})
        .pause(10)
        .run({"/opt/qorv/qxs-svc", "sc", "start", "USrvQxS"});
    EXPECT_EQ(script.text(),
              "#!/bin/sh\n"
              "'/opt/qorv/qxs-svc' 'sc' 'stop' 'USrvQxS'\n"
              "sleep 15\n"
              "'/opt/qorv/qxs-svc' 'taskkill.exe' '/F' '/IM' 'Envidor.exe'\n"
              "sleep 10\n"
              "'/opt/qorv/qxs-svc' 'sc' 'start' 'USrvQxS'\n");
}

TEST(ShellScript, NoArgumentCanChangeTheCommand) {
    ShellScript script;
    // Each argument is put in single quotes, where the shell expands nothing. A quote inside
    // closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. A
    // negative pause becomes 0, since sleep does not take a negative number.
    script.run({"echo", "it's; rm -rf / $(x) `y` \"z\""}).pause(-3);
    EXPECT_EQ(script.text(), "#!/bin/sh\n'echo' 'it'\\''s; rm -rf / $(x) `y` \"z\"'\nsleep 0\n");
    // Only the end is compared, because svc() puts the path of qxs-svc in front.
    EXPECT_TRUE(ShellScript().svc({"sc", "query", "X"}).text().endsWith("qxs-svc' 'sc' 'query' 'X'\n"));
}

TEST(ShellScript, ScriptNamesFollowTheBatchNames) {
    // A .bat ending is replaced and the folder kept; a name without an ending just gets .sh.
    EXPECT_EQ(scriptPath("/tmp/ZK/QxSerRestart.bat"), "/tmp/ZK/QxSerRestart.sh");
    EXPECT_EQ(scriptPath("MestrioRestart.bat"), "MestrioRestart.sh");
    EXPECT_EQ(scriptPath("/opt/qorv/ProbadorRestart"), "/opt/qorv/ProbadorRestart.sh");
}

TEST(ShellScript, WritesAlwaysOrOnlyWhenMissing) {
    qxs::testing::TempDir dir;
    const QString path = dir.file("ProbadorRestart.sh");
    ASSERT_TRUE(writeScript(path, ShellScript().pause(10), ScriptWrite::OnlyWhenMissing));
    EXPECT_EQ(contents(path), "#!/bin/sh\nsleep 10\n");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask includes the set-id and sticky bits, so the mode must be exactly read, write and
    // execute for the owner.
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // Returns true although nothing is written: the existing file counts as success.
    ASSERT_TRUE(writeScript(path, ShellScript().pause(3), ScriptWrite::OnlyWhenMissing));
    EXPECT_EQ(contents(path), "#!/bin/sh\nsleep 10\n");  // an existing script is run unchanged
    // Without the third argument the script is always written.
    ASSERT_TRUE(writeScript(path, ShellScript().pause(3)));
    EXPECT_EQ(contents(path), "#!/bin/sh\nsleep 3\n");

    QString error;
    // Missing folders are not created; the write fails and the reason goes into error.
    EXPECT_FALSE(writeScript(dir.file("no-folder/x.sh"), ShellScript(), ScriptWrite::Always, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ShellScript, APrivateCopyRunsAndThePublicFileIsForOperators) {
    qxs::testing::TempDir dir;
    const ShellScript script = ShellScript().run({"touch", dir.file("ran")});
    ASSERT_TRUE(QDir().mkpath(dir.file("logs")));
    QString error;
    ASSERT_TRUE(writeAndRunScript(dir.file("logs/QxSerRestart.sh"), script, &error).has_value())
        << error.toStdString();
    EXPECT_EQ(contents(dir.file("logs/QxSerRestart.sh")), script.text());
    // The private copy keeps the file name of the public one, so a later script with the same name
    // replaces it.
    EXPECT_EQ(contents(privateScriptFolder() + "/QxSerRestart.sh"), script.text());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(privateScriptFolder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    // Up to 100 waits of 50 ms, five seconds, for the script to get to its step.
    for (int i = 0; i < 100 && !QFile::exists(dir.file("ran")); ++i) QThread::msleep(50);
    EXPECT_TRUE(QFile::exists(dir.file("ran")));

    // A public folder that does not exist keeps nothing from running.
    QFile::remove(dir.file("ran"));
    // The earlier "ran" was removed first, otherwise it would pass for the result of this run. The
    // failed public write is not reported as a failure to run.
    EXPECT_TRUE(writeAndRunScript(dir.file("missing/QxSerRestart.sh"), script).has_value());
    for (int i = 0; i < 100 && !QFile::exists(dir.file("ran")); ++i) QThread::msleep(50);
    EXPECT_TRUE(QFile::exists(dir.file("ran")));
}

TEST(ShellScript, AScriptReplacedInAnOpenFolderAfterItsWriteChangesNothingThatRuns) {
    qxs::testing::TempDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.file("aberta")));
    // In Qt's hexadecimal flags this gives read, write and execute to everyone.
    ASSERT_TRUE(QFile::setPermissions(dir.file("aberta"), QFileDevice::Permissions(0x7777)));
    const QString publico = dir.file("aberta/MestrioRestart.sh");
    // The one-second pause keeps the script busy while the public file is rewritten. A shell reads
    // its script as it goes, so a run from that file could pick up the new text.
    const ShellScript script = ShellScript().pause(1).run({"touch", dir.file("ran")});
    ASSERT_TRUE(writeAndRunScript(publico, script).has_value());
    // Another account rewrites the file in place and swaps it for one of its own.
    {
        QFile arquivo(publico);
        // Truncating keeps the same file on disk, so even a process that already has it open would
        // see the new content. The block closes the file and so flushes the text before the wait.
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        arquivo.write("#!/bin/sh\ntouch " + QFile::encodeName(dir.file("swapped")) + "\n");
    }
    for (int i = 0; i < 100 && !QFile::exists(dir.file("ran")); ++i) QThread::msleep(50);
    EXPECT_TRUE(QFile::exists(dir.file("ran")));
    // Checked after "ran" exists: the script has then reached its last step, and a missing
    // "swapped" is not just a matter of looking too early.
    EXPECT_FALSE(QFile::exists(dir.file("swapped")));
}

}  // namespace
}  // namespace qxs::service
