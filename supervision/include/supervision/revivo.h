#pragma once

// `TRecorverZK`: the recovery service of a dealer machine. While recovery is in use (Utiliza_Recover "S",
// written by its install) the sender and the listener rewrite their heartbeat files under ZK on every tick;
// once a minute this service looks at the files' ages and restarts, through a restart script, the service
// whose file is more than 10 minutes old. A missing file never restarts anything.
//
// The check runs on the program's event loop; its pauses go through service::pause, so a stop request ends
// them at once.

#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>

#include "service/service_app.h"
#include "service/shell_script.h"

namespace qxs::supervision {

inline const QString kNomeRevivo = QStringLiteral("RecorverZK");
inline const QString kExibicaoRevivo = QStringLiteral("Qorv - Recover da Integração Tremaut");
inline const QString kDescricaoRevivo = QStringLiteral("Serviço Recover de Integração Tremaut.");

// The machine settings of the recovery service's timing.
inline constexpr const char *kChaveRevivo = "Software\\Qorv\\Revivo";

service::ServiceDefinition definicaoRevivo();

struct TemposRevivo {
    std::chrono::milliseconds intervalo{60000};        // INTERVALO_MS: between two checks
    std::chrono::milliseconds esperaReinicio{100000};  // ESPERA_REINICIO_MS: after each restart
};
// Software\Qorv\Revivo; a missing value reads as its default.
TemposRevivo LeTemposRevivo();

// True when the file exists and was last written more than 10 minutes before now (rtl clock).
bool ArquivoVencido(const QString &path);

// One supervised service: its heartbeat file and restart script (as the system names them, under ZK), its
// service name, the image killed when the service table has no path for it, and the script's two pauses.
struct Supervisionado {
    QString nome;  // for the log line: "Serviço reiniciado - " + nome
    QString arquivoRecuperacao;
    QString script;
    QString servico;
    QString imagemPadrao;
    int pausaParada = 15;
    int pausaInicio = 10;
};
const Supervisionado &EnvidorSupervisionado();
const Supervisionado &EscutorSupervisionado();

// The restart script: stop the service, pause, kill its program (the image path of its entry in the service
// table, else the default image), pause, start the service.
service::ShellScript ScriptReinicio(const Supervisionado &alvo);

class TRecorverZK : public service::Service {
public:
    TRecorverZK();

    // ServiceStart: reads the timing and starts tmrRecover.
    bool start() override;
    void stop() override;
    // ServiceAfterInstall: Utiliza_Recover "S" under Software\Qorv\QxS; after /uninstall "N", so that the
    // sender and the listener restart themselves again.
    void afterInstall() override;
    void afterUninstall() override;

    // One check: the sender first, then the listener.
    void tmrRecoverTimer();

    TemposRevivo tempos;
    QTimer tmrRecover;
    // Writes the script at the path and runs it detached; false with the reason. Tests replace it.
    std::function<bool(const QString &path, const service::ShellScript &script, QString *error)> executaScript;

private:
    // False when the restart could not be run (the tick then ends).
    bool Verifica(const Supervisionado &alvo);
};

}  // namespace qxs::supervision
