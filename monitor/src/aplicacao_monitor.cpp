/*
 * Wraps Qt's event delivery so that an exception from an event handler becomes a call to the
 * program's handler, and supplies a handler that shows the error and restarts the program.
 */
#include "monitor/aplicacao_monitor.h"

#include <QProcess>
#include <exception>

#include "utility/dialogs.h"

namespace qxs::monitor {

AplicacaoMonitor::AplicacaoMonitor(int &argc, char **argv, TratadorErro tratador)
    : QApplication(argc, argv), tratador_(std::move(tratador)) {}

bool AplicacaoMonitor::notify(QObject *receptor, QEvent *evento) {
    try {
        return QApplication::notify(receptor, evento);
    } catch (const std::exception &erro) {
        tratador_(QString::fromUtf8(erro.what()));
    } catch (...) {
        tratador_(QStringLiteral("erro desconhecido"));
    }
    // Reached only after an exception; the event is reported as not handled.
    return false;
}

QString textoReinicio(const QString &mensagem) {
    return QStringLiteral("Exception não tratada capturada!\r\n[") + mensagem +
           QStringLiteral("]\r\nAplicação será reiniciada.");
}

void reiniciaPrograma(const QString &mensagem) {
    utility::mostraErro(textoReinicio(mensagem));
    // The first argument is the program's own path, already passed separately, so mid(1) drops it.
    QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    QCoreApplication::exit(1);
}

}  // namespace qxs::monitor
