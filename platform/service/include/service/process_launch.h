#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

// Starting other programs, always from an argument list (never through a shell command line).
namespace qxs::service {

struct DetachedOptions {
    QString workingFolder;  // empty: the program's own folder
    QString outputFile;     // standard output and error are appended here; empty: discarded
};

// Starts the program in a session of its own, without waiting, so that it outlives the caller and a stop
// of the caller's service; its pid, or nullopt (with the reason in *error) when it could not be started.
std::optional<qint64> startDetached(const QString &program, const QStringList &arguments,
                                    const DetachedOptions &options = {}, QString *error = nullptr);

struct RunResult {
    bool started = false;   // false when the program could not be started (error says why)
    bool finished = false;  // false when it was still running at the time-out (it is then killed)
    int exitCode = -1;
    QString error;
};

// Runs the program and waits for it while the caller's event loop keeps running (windows stay painted,
// timers tick); a time-out of zero waits without limit.
RunResult runAndWait(const QString &program, const QStringList &arguments, const QString &workingFolder = {},
                     std::chrono::milliseconds timeout = std::chrono::milliseconds::zero());

}  // namespace qxs::service
