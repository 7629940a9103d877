/*
 * Builds small shell scripts line by line, writes them to disk and starts them detached. A script
 * meant to be run has two forms: a public file that people may look at, and a copy in a private
 * folder, made from the text in memory, which is the one executed.
 */
#include "service/shell_script.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "service/process_launch.h"

namespace qxs::service {
namespace {

// Single quotes keep the shell from expanding anything. A quote inside closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
QByteArray quoted(const QString &argument) {
    QByteArray bytes = argument.toUtf8();
    bytes.replace('\'', "'\\''");
    return '\'' + bytes + '\'';
}

}  // namespace

ShellScript &ShellScript::run(const QStringList &arguments) {
    QByteArrayList words;
    for (const QString &argument : arguments) words << quoted(argument);
    lines_ += words.join(' ') + '\n';
    return *this;
}

ShellScript &ShellScript::svc(const QStringList &arguments) {
    return run(QStringList{svcProgram()} + arguments);
}

// A negative time would make sleep fail, so it becomes 0.
ShellScript &ShellScript::pause(int seconds) {
    lines_ += "sleep " + QByteArray::number(std::max(seconds, 0)) + '\n';
    return *this;
}

QByteArray ShellScript::text() const {
    return "#!/bin/sh\n" + lines_;
}

// Prefers the program beside the running one, then the one on PATH. The bare name is the last
// resort and leaves the search to the shell that runs the script.
QString svcProgram() {
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + "/qxs-svc";
        if (QFileInfo(beside).isExecutable()) return beside;
    }
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("qxs-svc"));
    return onPath.isEmpty() ? QStringLiteral("qxs-svc") : onPath;
}

// Swaps the last suffix for .sh and keeps the folder as given: "jobs/restart.v2.bat" becomes
// "jobs/restart.v2.sh", and "restart" becomes "restart.sh" with no folder added.
QString scriptPath(const QString &batchPath) {
    const QFileInfo batch(batchPath);
    const QString base = batch.suffix().isEmpty() ? batch.fileName() : batch.completeBaseName();
    const QString folder = batchPath.contains(QLatin1Char('/')) ? batch.path() + QLatin1Char('/') : QString();
    return folder + base + ".sh";
}

namespace {

// The mode is set before commit, so the file never appears under its final name with wider access.
// A failure at any step leaves an existing file as it was.
bool writeText(const QString &path, const QByteArray &text, QString *error) {
    QSaveFile file(path);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(text) == text.size() &&
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) &&
        file.commit();
    if (!written && error) *error = file.errorString();
    return written;
}

}  // namespace

bool writeScript(const QString &path, const ShellScript &script, ScriptWrite rule, QString *error) {
    if (rule == ScriptWrite::OnlyWhenMissing && QFileInfo::exists(path)) return true;
    return writeText(path, script.text(), error);
}

// The shell gets the script as an argument, and the script's own folder is the working directory.
std::optional<qint64> runScriptDetached(const QString &path, QString *error) {
    return startDetached(QStringLiteral("/bin/sh"), {path}, {QFileInfo(path).absolutePath(), {}}, error);
}

QString privateScriptFolder() {
    QString root = qEnvironmentVariable("QXS_STATE_ROOT");
    if (root.isEmpty()) root = QStringLiteral("/run/qorv");
    return root + QStringLiteral("/scripts");
}

std::optional<qint64> writeAndRunScript(const QString &publicPath, const ShellScript &script,
                                        QString *error) {
    // The result is ignored on purpose of the call order: the run uses the private copy, so an
    // unwritable public path does not prevent it.
    writeScript(publicPath, script);
    return runPrivateCopy(publicPath, script.text(), error);
}

std::optional<qint64> runPrivateCopy(const QString &publicPath, const QByteArray &text, QString *error) {
    const QString folder = privateScriptFolder();
    const QByteArray name = QFile::encodeName(folder);
    struct stat st {};
    // chmod comes first so that an existing folder with wider access is narrowed before the check.
    // lstat looks at the path itself, so a symbolic link fails S_ISDIR even when it points to a
    // folder. The owner must be the effective user, and 077 covers every group and other
    // permission bit.
    const bool made = QDir().mkpath(folder) && ::chmod(name.constData(), 0700) == 0 &&
                      ::lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
                      st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
    if (!made) {
        if (error) *error = QStringLiteral("%1: not a private folder of this account").arg(folder);
        return std::nullopt;
    }
    const QString copy = folder + QLatin1Char('/') + QFileInfo(publicPath).fileName();
    if (!writeText(copy, text, error)) return std::nullopt;
    return runScriptDetached(copy, error);
}

}  // namespace qxs::service
