#pragma once

// Runs one of our programs as a person without a display would: no DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM in its environment. Its exit status (-1 when it did not end in time: it is then killed),
// its standard output and error in *saida.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace qxs::setup::testing {

inline int rodaSemTela(const QString &caminho, const QStringList &argumentos, QString *saida = nullptr,
                       int limiteMs = 180000) {
    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    for (const char *nome : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) ambiente.remove(nome);
    processo.setProcessEnvironment(ambiente);
    processo.start(caminho, argumentos);
    if (!processo.waitForFinished(limiteMs)) {
        processo.kill();
        processo.waitForFinished();
        return -1;
    }
    if (saida) *saida = QString::fromUtf8(processo.readAllStandardOutput() + processo.readAllStandardError());
    return processo.exitCode();
}

}  // namespace qxs::setup::testing
