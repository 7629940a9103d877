#pragma once

// `TUEscutor`: the listener service UEscutor. It serves one dealer number: at start it connects to the
// application server, makes the engine module and reads the pass interval; every pass (tmrMonitor) checks
// for a dealer update, probes the collector, writes the monitor row and runs the listener pass of every
// listened record, which turns the send queues' rows into commands for the sender. A watch (tmrMonitorWS)
// keeps the monitor rows and the heartbeat fresh between passes, and a guard (tmrTravamento) restarts a
// listener whose pass has not ended for too long. A pass switched off by a restart that runs no script (the
// recovery service's mode) is no longer vouched for by the watch.
//
// Everything runs on the program's event loop; the pauses go through service::pause, so a stop request ends
// them at once (and ends a pass).

#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "client/conexao_qxszk.h"
#include "rtl/datetime.h"
#include "service/service_app.h"
#include "service/shell_script.h"
#include "services/postagem.h"
#include "services/sv_col_exp.h"

namespace qxs::escutor {

inline const QString kNomeServico = QStringLiteral("UEscutor");
inline const QString kNomeExibicao = QStringLiteral("Qorv - Serviço Monitor de Integração Tremaut");
inline const QString kDescricao = QStringLiteral("Serviço de Monitoramento de Integração Tremaut.");

service::ServiceDefinition definicaoServico();

// The waits and limits; the first three are settings of Software\Qorv\QxS ("EscutorEsperaFalha" in
// milliseconds, "EscutorPausaParada" and "EscutorPausaInicio" in seconds), the rest are fixed and injected
// by tests.
struct TemposEscutor {
    std::chrono::milliseconds esperaFalha{10000};
    int pausaParada = 15;  // the restart script's pause after the stop
    int pausaInicio = 3;   // and before the start
    std::chrono::milliseconds intervaloWS{10000};
    std::chrono::milliseconds intervaloTravamento{60000};
    int limiteMonitor = 30;      // seconds without a monitor write before the watch writes
    int limiteTravamento = 180;  // seconds without a finished pass before the listener counts as hung
    int avisosLista = 100;       // a missing update list is logged on the first pass and every hundredth
};

// The service's settings as read at start.
struct ConfiguracaoEscutor {
    QString Servidor;
    QString Porta;
    QString Numero_DN;
    QString Utiliza_Recover;
    TemposEscutor tempos;
    services::OpcoesPostagem postagem;
};
// Software\Qorv\QxS of the machine settings; a missing value reads as its default.
ConfiguracaoEscutor LeConfiguracaoEscutor();

class TUEscutor : public service::Service {
public:
    explicit TUEscutor(std::function<ConfiguracaoEscutor()> leConfiguracao = LeConfiguracaoEscutor);
    ~TUEscutor() override;

    // ServiceStart, ServiceStop, ServiceAfterInstall.
    bool start() override;
    void stop() override;
    void afterInstall() override;

    void tmrMonitorTimer();
    void tmrMonitorWSTimer();
    void tmrTravamentoTimer();
    // Sets MONITORANDO of every QXS_PARAMETROS_SERVICO row; true when the server took it.
    bool MarcaMonitorando(bool monitorando);
    void VerificaAtualizacoes();
    bool ExistemAtualizacoes(const QString &pastaAtualiza, const QString &pastaPrograma,
                             const QString &pastaWeb);
    void ReiniciaServico();
    void GravaLog(const QString &texto) const;
    // The pass has not ended for longer than the hang limit.
    bool PassagemParada() const;

    QString GServidor;
    QString GPorta;
    QString GUtilizaRecover;
    QString GNumeroDN;
    QString DirLog;
    QString sPvSQLBusca;
    QString sPvSQLCollectors;
    bool bLcAtualiza = false;
    int iPvConta = 0;
    rtl::DateTime bPvUltimaLeitura = 0;
    QTimer tmrMonitor;
    QTimer tmrMonitorWS;
    QTimer tmrTravamento;
    TemposEscutor tempos;

    // What tests replace: the pass's limits and waits given to the engine, the run of the restart script,
    // the start of the updater and the heartbeat file's path.
    services::OpcoesEscuta escuta;
    std::function<void(const QString &caminho, const service::ShellScript &script)> executaScript;
    std::function<bool(const QString &programa, const QStringList &argumentos, QString *erro)>
        iniciaAtualizador;
    QString arquivoRecuperacao;

    std::unique_ptr<client::TdmConexaoQxSZK> conexao;
    std::unique_ptr<services::TdmSvColExp> modulo;

private:
    void SinalizaEscutor();
    // Copies and starts only what no other account may change; false with a log line otherwise.
    bool Confiavel(const QStringList &caminhos);
    void AvisoAtualizacao(const QString &texto);

    std::function<ConfiguracaoEscutor()> leConfiguracao_;
    int avisos_ = 0;
    // ReiniciaServico switched the pass off without a restart script; a pass that ends starts it again.
    bool passagemDesligada_ = false;
};

}  // namespace qxs::escutor
