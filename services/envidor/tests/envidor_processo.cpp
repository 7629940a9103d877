/*
 * Runs the built sender as a separate process for tests. preparaEnvidor comes first, since it lays
 * out the program copy and the settings that the installation and the service read; then
 * instalaEnvidor, then the service commands, and encerraEnvidor at the end. The steps share no
 * objects, just the program's path and the machine settings.
 */
#include "envidor_processo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>

#include "envidor/srv_qxs.h"
#include "service/process_list.h"
#include "service/service_control.h"
#include "settings/registry.h"
#include "testsupport/run_without_display.h"

namespace qxs::envidor::testing {

Execucao roda(const QString &caminho, const QStringList &argumentos) {
    Execucao e;
    e.codigo = qxs::testing::runWithoutDisplay(caminho, argumentos, &e.saida, 60000);
    return e;
}

Execucao executaSvc(const QStringList &argumentos) {
    return roda(QStringLiteral(QXS_SVC), argumentos);
}

// Stops at the first file step that fails, before any setting is written. QFile::copy does not
// overwrite, so `caminho` must not exist yet.
bool preparaEnvidor(const QString &caminho, const client::ParRemoto &par) {
    if (!QDir().mkpath(QFileInfo(caminho).path()) || !QFile::copy(QStringLiteral(QXS_ENVIDOR), caminho) ||
        !QFile::setPermissions(caminho,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) ||
        !QFile::link(QStringLiteral(QXS_SVC), QFileInfo(caminho).path() + "/qxs-svc"))
        return false;
    client::gravaParRegistro(par);
    settings::Registry registro(settings::Hive::Machine);
    const QString chave = QLatin1String(client::kChaveQxS);
    registro.writeString(chave, "Utiliza_Recover", "S");
    registro.writeInteger(chave, "EnvidorEsperaInicio", 0);
    registro.writeInteger(chave, "EnvidorEsperaFalha", 0);
    return true;
}

Execucao instalaEnvidor(const QString &programa, const QString &porta) {
    settings::Registry(settings::Hive::Machine).writeString(QLatin1String(client::kChaveQxS), "Porta", porta);
    return roda(programa, {"/install"});
}

void encerraEnvidor(const QString &programa) {
    executaSvc({"net", "stop", kNomeServico});
    // Runs whatever the stop returned, so a service that was never installed or did not end is
    // covered too.
    for (const qint64 pid : service::processesByImage(programa)) service::signalProcess(pid, SIGKILL);
}

}  // namespace qxs::envidor::testing
