// The program that the system routines' tests start.
// - With QXS_TESTE_ARGUMENTOS set: writes its pid and a line, then each argument it got followed by a NUL,
//   to that file (through a file beside it, renamed, so that a reader sees it whole), then sleeps
//   QXS_TESTE_ESPERA_MS milliseconds when that is set.
// - With QXS_TESTE_LOG set: appends 1,000 lines "<first argument> <n>" to that log with escreveLog.
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <chrono>
#include <thread>

#include "utility/system.h"

int main(int argc, char **argv) {
    const QByteArray log = qgetenv("QXS_TESTE_LOG");
    if (!log.isEmpty()) {
        const QString etiqueta = QString::fromLocal8Bit(argc > 1 ? argv[1] : "");
        for (int i = 1; i <= 1000; ++i)
            qxs::utility::escreveLog(QFile::decodeName(log), etiqueta + QStringLiteral(" %1").arg(i));
        return 0;
    }
    const QString destino = QFile::decodeName(qgetenv("QXS_TESTE_ARGUMENTOS"));
    if (destino.isEmpty()) return 2;
    QByteArray conteudo = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    for (int i = 1; i < argc; ++i) conteudo.append(argv[i]).append('\0');
    QFile arquivo(destino + ".tmp");
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(conteudo) != conteudo.size()) return 3;
    arquivo.close();
    if (!QFile::rename(destino + ".tmp", destino)) return 4;
    const int espera = qEnvironmentVariableIntValue("QXS_TESTE_ESPERA_MS");
    if (espera > 0) std::this_thread::sleep_for(std::chrono::milliseconds(espera));
    return 0;
}
