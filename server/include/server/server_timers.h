#pragma once

// The host's periodic jobs and their constants: the heartbeat line to the watchdog, the nightly restart of
// the service and the purge of old rows and documents of QXS_LOG. The values are the server's own; tests
// replace them on the host before its start.

#include <QString>
#include <chrono>
#include <functional>

#include "rtl/datetime.h"
#include "service/shell_script.h"

namespace qxs::server {

// A monotonic time in milliseconds (from any origin).
using RelogioMonotonico = std::function<qint64()>;
// The system's coarse monotonic clock (a few milliseconds of resolution, no lock, no system call).
qint64 relogioMonotonicoGrosso();

struct TemposServidor {
    // The timers' intervals: heartbeat (tmrMonitor), nightly restart (tmrReinicia), log purge
    // (tmrEnviaVersaoZK).
    std::chrono::milliseconds monitor{60000};
    std::chrono::milliseconds reinicia{1800000};
    std::chrono::milliseconds expurgo{1440000};
    // How long the heartbeat's connect to the watchdog may take.
    std::chrono::milliseconds conexaoVerificador{5000};
    // A server without requests for longer than this falls silent.
    std::chrono::milliseconds ociosidade{15 * 60 * 1000};
    // The restart happens strictly inside this window of the day, and only when the server has run longer
    // than `idadeReinicio`.
    std::chrono::milliseconds inicioJanelaReinicio{2 * 3600 * 1000};
    std::chrono::milliseconds fimJanelaReinicio{3 * 3600 * 1000};
    std::chrono::milliseconds idadeReinicio{2 * 3600 * 1000};
    // The purge: documents kept so many days, rows kept so many days, at most so many rows per step (the
    // cut-off moves back by `recuoDias` until the count fits), at most once in `intervaloExpurgo`.
    int diasDocumentos = 60;
    int diasRegistros = 180;
    qint64 limiteRegistros = 300000;
    int recuoDias = 10;
    std::chrono::milliseconds intervaloExpurgo{6 * 3600 * 1000};
};

// The services whose QXS_LOG rows are never deleted.
inline constexpr const char *kServicosProtegidos[] = {"WarrantyProcessing -> ProcessOrder",
                                                      "WarrantyProcessing -> SetClaimStatus",
                                                      "WarrantyProcessing -> DeleteOrder", "ClaimProcessing"};

// The heartbeat line: "PORTA#$#" + port + "#$#PROCESSO#$#" + pid, CR LF.
QByteArray linhaVerificador(quint16 porta, qint64 processo);

// The time between two date-times in whole milliseconds (b - a).
std::chrono::milliseconds entre(rtl::DateTime a, rtl::DateTime b);
// The time of day of a date-time.
std::chrono::milliseconds horaDoDia(rtl::DateTime valor);

// The restart script's name in the log's folder.
inline constexpr const char *kScriptReinicio = "MestrioRestart.bat";
// The restart script: stop the service, pause, end the processes of that executable (its path), pause,
// start the service.
service::ShellScript scriptReinicio(const QString &executavel, int pausaParada, int pausaInicio);

}  // namespace qxs::server
