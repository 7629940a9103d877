/*
 * Starts programs from an argument list, without a shell, in two ways. startDetached lets the
 * child go and hands back its pid; runAndWait stays in a nested event loop until the child ends or
 * the limit passes, so the caller's other events are still handled meanwhile. Failures come back
 * as values, not exceptions.
 */
#include "service/process_launch.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

namespace qxs::service {

std::optional<qint64> startDetached(const QString &program, const QStringList &arguments,
                                    const DetachedOptions &options, QString *error) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(options.workingFolder.isEmpty() ? QFileInfo(program).absolutePath()
                                                                : options.workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    const QString output = options.outputFile.isEmpty() ? QProcess::nullDevice() : options.outputFile;
    process.setStandardOutputFile(output, QIODevice::Append);
    // Both streams open the same file for appending, so neither overwrites what the other wrote.
    process.setStandardErrorFile(output, QIODevice::Append);
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        if (error) *error = process.errorString();
        return std::nullopt;
    }
    return pid;
}

RunResult runAndWait(const QString &program, const QStringList &arguments, const QString &workingFolder,
                     std::chrono::milliseconds timeout) {
    RunResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty()) process.setWorkingDirectory(workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedChannels);

    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError failure) {
        if (failure == QProcess::FailedToStart) loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);

    process.start();
    if (!process.waitForStarted(-1)) {
        result.error = process.errorString();
        return result;
    }
    result.started = true;
    // A zero or negative time-out leaves the timer off, and the wait has no limit.
    if (timeout.count() > 0) limit.start(timeout);
    // A short-lived child may have ended inside waitForStarted. Its finished signal has then
    // already gone by, and the loop would wait for one that never comes.
    if (process.state() != QProcess::NotRunning) loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(-1);
        result.error = QStringLiteral("time-out waiting for ") + program;
        return result;
    }
    result.finished = true;
    // A child ended by a signal still counts as finished, with exit code -1 and the reason in
    // error.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (process.exitStatus() != QProcess::NormalExit) result.error = program + " crashed";
    return result;
}

}  // namespace qxs::service
