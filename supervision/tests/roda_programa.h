#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace qxs::supervision {

// Runs a program of the test (an install, a qxs-svc command) and waits for it; its exit code, -1 when it did
// not end within a minute.
inline int roda(const QString &programa, const QStringList &argumentos,
                const QProcessEnvironment &ambiente = QProcessEnvironment::systemEnvironment()) {
    QProcess processo;
    processo.setProcessEnvironment(ambiente);
    processo.start(programa, argumentos);
    if (!processo.waitForFinished(60000)) {
        processo.kill();
        processo.waitForFinished();
        return -1;
    }
    return processo.exitCode();
}

}  // namespace qxs::supervision
