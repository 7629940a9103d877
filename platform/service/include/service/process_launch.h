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

struct LaunchResult {
    bool started = false;   // false when the program could not be started (startError says why)
    int startError = 0;     // the system's error number of a start failure
    bool finished = false;  // false when it was still running at the limit (it is then left running)
    qint64 pid = 0;
};

// Starts a program from its argument list (the first item names the program) and waits for it to end for at
// most `limit`, blocking the calling thread. The program is looked up as execvp looks it up (a name holding
// "/" as given, otherwise on PATH), but a file the system cannot execute is never handed to a shell. It gets
// the caller's environment and folder, every signal in its default state, and standard input, output and
// error alone (no other descriptor). A program still running at the limit is left running, and a thread of
// its own reaps it (a wait on its pid alone) when it ends, so no zombie stays.
LaunchResult launchAndWait(const QStringList &arguments, std::chrono::milliseconds limit);

}  // namespace qxs::service
