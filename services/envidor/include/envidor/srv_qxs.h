#pragma once

// `TUSrvQxS`: the sender service USrvQxS. It serves one dealer number: at start it connects to the
// application server, makes the engine module and reads the service parameters and the dealer's folders;
// then every three seconds one tick runs the dealer's pending endpoint tests and at most one pending command
// (VerificaComandos), guarded by a lock flag. A failing start or tick restarts the service through its own
// script unless the recovery service watches it (Utiliza_Recover "S": a heartbeat file instead).
//
// Everything runs on the program's event loop; the pauses go through service::pause, so a stop request ends
// them at once.

#include <QString>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "client/conexao_qxszk.h"
#include "rtl/datetime.h"
#include "service/service_app.h"
#include "service/shell_script.h"
#include "services/postagem.h"
#include "services/sv_col_exp.h"

namespace qxs::envidor {

inline const QString kNomeServico = QStringLiteral("USrvQxS");
inline const QString kNomeExibicao = QStringLiteral("Qorv - Serviço de Integração Tremaut");
inline const QString kDescricao =
    QStringLiteral("Permite a seleção, formatação e envio de informações aos Serviços Tremaut.");

service::ServiceDefinition definicaoServico();

// The waits and pauses; the first four are settings of Software\Qorv\QxS ("EnvidorEsperaInicio" and
// "EnvidorEsperaFalha" in milliseconds, "EnvidorPausaParada" and "EnvidorPausaInicio" in seconds), the rest
// are fixed and injected by tests.
struct TemposEnvidor {
    std::chrono::milliseconds esperaInicio{5000};
    std::chrono::milliseconds esperaFalha{10000};
    int pausaParada = 15;  // the restart script's pause after the stop
    int pausaInicio = 10;  // and before the start
    std::chrono::milliseconds intervalo{3000};
    int tentativasTrava = 21;
    std::chrono::milliseconds esperaTrava{1000};
    rtl::DateTime intervaloSucesso = 15.0 / (24 * 60);  // between two "Registros processados com sucesso."
};

// The service's settings as read at start.
struct ConfiguracaoEnvidor {
    QString Servidor;
    QString Porta;
    QString Numero_DN;
    QString Utiliza_Recover;
    TemposEnvidor tempos;
    services::OpcoesPostagem postagem;
};
// Software\Qorv\QxS of the machine settings; a missing value reads as its default.
ConfiguracaoEnvidor LeConfiguracaoEnvidor();

class TUSrvQxS : public service::Service {
public:
    explicit TUSrvQxS(std::function<ConfiguracaoEnvidor()> leConfiguracao = LeConfiguracaoEnvidor);
    ~TUSrvQxS() override;

    // ServiceStart, ServiceStop, ServiceAfterInstall.
    bool start() override;
    void stop() override;
    void afterInstall() override;

    void tmrVerComandoTimer();
    // One tick's work: the endpoint tests, one command, the success line and the heartbeat file.
    void VerificaComandos();
    void ReiniciaServico();
    int TentaBloquear();
    QString DescreveBanco() const;
    void GravaLog(const QString &texto) const;

    QString GServidor;
    QString GPorta;
    QString GUtilizaRecover;
    QString GNumeroDN;
    bool LogAtivo = false;
    bool ApenasXML = false;
    bool UtilizaMQSeries = false;
    rtl::DateTime UltLog = 0;
    QString DirLog;
    QString DirTrab;
    int PortaTCP = 5050;
    QTimer tmrVerComando;
    std::atomic<int> trava{0};
    TemposEnvidor tempos;

    // What tests replace: the clock, the tick's work on the engine (endpoint tests and one command; raises
    // on failure), the run of the restart script and the heartbeat file's path.
    std::function<rtl::DateTime()> agora;
    std::function<void()> trabalho;
    std::function<void(const QString &caminho, const service::ShellScript &script)> executaScript;
    QString arquivoRecuperacao;

    std::unique_ptr<client::TdmConexaoQxSZK> conexao;
    std::unique_ptr<services::TdmSvColExp> modulo;

private:
    void TrabalhoDoModulo();

    std::function<ConfiguracaoEnvidor()> leConfiguracao_;
};

}  // namespace qxs::envidor
