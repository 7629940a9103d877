#pragma once

// Runs one of our programs as a person without a display would: no DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM in its environment. Its exit status (-1 when it did not end in time: it is then killed),
// its standard output and error in *output.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace qxs::testing {

inline int runWithoutDisplay(const QString &program, const QStringList &arguments, QString *output = nullptr,
                             int limitMs = 180000) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(limitMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output) *output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return process.exitCode();
}

}  // namespace qxs::testing
