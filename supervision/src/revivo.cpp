/*
 * Restarts two services when the files that Verifica watches grow old. On each tick of a
 * single-shot timer, a file unchanged for over ten minutes leads to a log entry, a script that
 * stops, kills and starts the service, and a wait. What differs between the services sits in a
 * Supervisionado, so both take the same path. start() must come first, as it loads the intervals
 * and arms the timer.
 */
#include "supervision/revivo.h"

#include <QFileInfo>

#include "common/log_file.h"
#include "files/drive_path.h"
#include "rtl/clock.h"
#include "service/pause.h"
#include "service/service_table.h"
#include "settings/registry.h"

namespace qxs::supervision {

namespace {

const QString kLogRevivo = QStringLiteral("\\ZK\\Recover.log");
const QString kChaveQxS = QStringLiteral("Software\\Qorv\\QxS");
const QString kUtilizaRecover = QStringLiteral("Utiliza_Recover");
// Ten minutes as a fraction of a day, the unit of DateTime.
constexpr rtl::DateTime kIdadeVencida = 10.0 / (24 * 60);

std::chrono::milliseconds LeMilissegundos(const char *nome, std::chrono::milliseconds padrao) {
    return std::chrono::milliseconds(settings::Registry(settings::Hive::Machine)
                                         .readInteger(QLatin1String(kChaveRevivo), QLatin1String(nome),
                                                      qint32(padrao.count())));
}

void GravaUtilizaRecover(const QString &valor) {
    settings::Registry(settings::Hive::Machine).writeString(kChaveQxS, kUtilizaRecover, valor);
}

}  // namespace

service::ServiceDefinition definicaoRevivo() {
    return {kNomeRevivo, kExibicaoRevivo, kDescricaoRevivo, service::StartType::Automatic};
}

TemposRevivo LeTemposRevivo() {
    TemposRevivo t;
    // The value already in t is passed as the fallback, so a missing registry entry leaves the
    // default in place.
    t.intervalo = LeMilissegundos("INTERVALO_MS", t.intervalo);
    t.esperaReinicio = LeMilissegundos("ESPERA_REINICIO_MS", t.esperaReinicio);
    return t;
}

bool ArquivoVencido(const QString &path) {
    const QFileInfo arquivo(path);
    // A missing file isn't overdue, so no restart follows from it. One changed at 14:00 is overdue
    // at 14:11, not at 14:09.
    if (!arquivo.exists()) return false;
    return rtl::fromQDateTime(arquivo.lastModified()) < rtl::now() - kIdadeVencida;
}

const Supervisionado &EnvidorSupervisionado() {
    static const Supervisionado alvo{QStringLiteral("Envidor"),
                                     QStringLiteral("\\ZK\\EnvidorRec.log"),
                                     QStringLiteral("\\ZK\\QxSerRecRestart.bat"),
                                     QStringLiteral("USrvQxS"),
                                     QStringLiteral("Envidor.exe"),
                                     15,
                                     10};
    return alvo;
}

const Supervisionado &EscutorSupervisionado() {
    static const Supervisionado alvo{QStringLiteral("Escutor"),
                                     QStringLiteral("\\ZK\\EscutorRec.log"),
                                     QStringLiteral("\\ZK\\QxLisRecRestart.bat"),
                                     QStringLiteral("UEscutor"),
                                     QStringLiteral("Escutor.exe"),
                                     15,
                                     3};
    return alvo;
}

service::ShellScript ScriptReinicio(const Supervisionado &alvo) {
    QString imagem = alvo.imagemPadrao;
    // The kill goes by the image the service is registered with; the built-in name serves if there
    // is no entry or its path is empty.
    if (const auto entrada = service::ServiceTable().entry(alvo.servico); entrada && !entrada->imagePath.isEmpty())
        imagem = entrada->imagePath;
    service::ShellScript script;
    // The kill between stop and start removes a process that outlived the stop; the pauses give
    // each step time to take effect.
    script.svc({QStringLiteral("sc"), QStringLiteral("stop"), alvo.servico})
        .pause(alvo.pausaParada)
        .svc({QStringLiteral("taskkill"), QStringLiteral("/F"), QStringLiteral("/IM"), imagem})
        .pause(alvo.pausaInicio)
        .svc({QStringLiteral("sc"), QStringLiteral("start"), alvo.servico});
    return script;
}

TRecorverZK::TRecorverZK()
    : executaScript([](const QString &path, const service::ShellScript &script, QString *error) {
          return service::writeAndRunScript(path, script, error).has_value();
      }) {
    // Single-shot, so the next interval starts after a tick's scripts and waits are done.
    tmrRecover.setSingleShot(true);
    QObject::connect(&tmrRecover, &QTimer::timeout, [this] { tmrRecoverTimer(); });
}

bool TRecorverZK::start() {
    tempos = LeTemposRevivo();
    tmrRecover.setInterval(int(tempos.intervalo.count()));
    tmrRecover.start();
    return true;
}

void TRecorverZK::stop() {
    tmrRecover.stop();
}

// The flag under the QxS key is set to S on installation and to N on removal.
void TRecorverZK::afterInstall() {
    GravaUtilizaRecover(QStringLiteral("S"));
}

void TRecorverZK::afterUninstall() {
    GravaUtilizaRecover(QStringLiteral("N"));
}

void TRecorverZK::tmrRecoverTimer() {
    tmrRecover.stop();
    try {
        // The second service is looked at only if the first was current or its restart script ran;
        // after a failed one it waits for the next tick.
        if (Verifica(EnvidorSupervisionado())) Verifica(EscutorSupervisionado());
    } catch (const std::exception &) {
        // An error ends the tick; the next one comes all the same.
    }
    tmrRecover.start();
}

bool TRecorverZK::Verifica(const Supervisionado &alvo) {
    // True stands for both nothing to do and restarted, false for a script that failed to run.
    if (!ArquivoVencido(files::drivePath(alvo.arquivoRecuperacao))) return true;
    const QString log = files::drivePath(kLogRevivo);
    common::GravaLogArquivo(log, QStringLiteral("Serviço reiniciado - ") + alvo.nome);
    const QString script = service::scriptPath(files::drivePath(alvo.script));
    QString erro;
    if (!executaScript(script, ScriptReinicio(alvo), &erro)) {
        common::GravaLogArquivo(log, QStringLiteral("Erro ao executar ") + script + QStringLiteral(": ") + erro);
        return false;
    }
    service::pause(tempos.esperaReinicio);
    return true;
}

}  // namespace qxs::supervision
