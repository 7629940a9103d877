#pragma once

// The service host `TMestrioService`: reads the configuration at start, validates it, starts the
// remote-call transport with the server's classes, keeps the session registry and the connected-users
// table through the transport's connect, disconnect and kick, runs the timers (heartbeat, nightly restart,
// log purge) and writes `ServerQxS.log`.

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "rpc/server.h"
#include "server/conexao_mestrio.h"
#include "server/server_timers.h"
#include "server/session_registry.h"
#include "server/users_table.h"
#include "service/service_app.h"

class QTcpSocket;
class QTimer;

namespace qxs::server {

inline constexpr const char *kNomeServico = "MestrioService";
inline constexpr const char *kNomeExibicao = "Qorv - Servidor de Aplicação Camada de Integração Tremaut";
inline constexpr const char *kDescricaoServico = "Servidor de Aplicação Camada de Integração Tremaut";

service::ServiceDefinition definicaoServico();

// The service build (Mestrio) or the windowed build (Pontelar): the windowed host has no service start or
// nightly restart, its form reads the configuration and starts the transport, its session connect writes
// nothing to the log, and a failing kick is logged and answers false.
enum class ModoHost { Servico, Janela };

class TMestrioService : public service::Service {
public:
    // `pastaPrograma`: the folder of sextan.ini (the program's folder). The creation time (tPvInicio) and
    // the time of the last request are now.
    explicit TMestrioService(QString pastaPrograma, ModoHost modo = ModoHost::Servico);
    ~TMestrioService() override;

    // The service's requests; run them on the thread that owns the host (its event loop serves the
    // transport's listener and runs the timers, which start() creates).
    bool start() override;
    void stop() override;
    void pause() override;
    void resume() override;

    // The windowed host's creation: the users module, the server's settings and the timers, on the thread
    // that owns the host.
    void preparaJanela();
    // Reads the configuration with the instance; when ConexaoServidor.dat was read, checks it, starts the
    // transport and takes the log's folder and the watchdog's port. False when the file was missing (its
    // message is the configuration's mensagemErro()). Throws on a configuration that cannot serve.
    bool leConfiguracaoEInicia(TdmConexaoMestrio &instancia);
    // With a watchdog port: the first heartbeat line, the heartbeat timer on and the heartbeat armed.
    void ligaMonitor();
    AmbienteServidor &ambiente() { return ambiente_; }

    // Sets the transport's port (211 when the text is not a number) and starts it. Throws
    // std::runtime_error when it cannot listen.
    void SetaPortaInicia(const QString &pPorta);
    // The port the transport listens on; 0 when it does not.
    quint16 porta() const;
    // [PORTA_VERIFICADOR] as read at start (0: no heartbeat).
    int portaVerificador() const { return portaVerificador_; }

    // Drops a session on an operator's request: its users row goes, and when the session is registered its
    // registrations go and its database connection closes (on its own thread, after its current call).
    // True when the session was registered. Throws rpc::Error "Erro ao remover conexão da lista" when its
    // registrations could not be removed.
    bool KickUser(qint64 pId);

    // The timers' ticks (on the host's thread). The heartbeat sends its line unless the server has had no
    // request for longer than the idle time; the restart runs ReiniciaServico inside the night window; the
    // purge starts on a worker thread of its own (one at a time) when the last one is old enough.
    void tmrMonitorTimer();
    void tmrReiniciaTimer();
    void tmrEnviaVersaoZKTimer();
    // Writes MestrioRestart.sh in the log's folder and runs a private copy of it; errors are ignored.
    void ReiniciaServico();

    bool monitorLigado() const;
    bool reiniciaLigado() const;
    // The time of the last purge that ended (zero before the first), and whether one is under way.
    rtl::DateTime tLcUltimoEnvioVersao() const { return ultimoExpurgo_; }
    bool expurgando() const { return expurgando_; }

    // Set before start(): the constants of the timers, and what runs the restart script (by default its
    // private copy, detached).
    TemposServidor tempos;
    std::function<void(const QString &caminho, const service::ShellScript &script)> executaScript;
    // The clock of the heartbeat's idle rule, read at every request: a monotonic one (by default the
    // system's coarse monotonic clock, which takes no lock). Setting it makes the last request now.
    void usaRelogioPedidos(RelogioMonotonico relogio);

    // Writes a line of ServerQxS.log.
    void GravaLog(const QString &texto) const;
    QString DirLog() const;

    TListaUnitDatasnap &registro() { return registro_; }
    // Null before the start.
    TdmMestrioInterface *usuarios() { return usuarios_.get(); }
    rpc::Server *servidor() { return servidor_.get(); }

private:
    rpc::ServerHooks ganchos();
    // On the session's thread, when it pauses: its connection drops its kept statements and ends its
    // read-only transaction, and so does its integration instance's source connection. Not after every
    // answer: on the embedded engine every transaction start writes the database's header page, which a
    // session that calls without pause would pay per call.
    void liberaConexao(rpc::SessionId sessao);
    void conectou(const rpc::SessionInfo &sessao);
    void desconectou(const rpc::DisconnectInfo &info);
    bool kick(qint64 pId);
    void removeSessao(rpc::SessionId id);
    void devolveMemoria();
    void criaTimers();
    void criaModulos();
    void rastreia() noexcept;
    void esperaExpurgo();

    const ModoHost modo_;
    AmbienteServidor ambiente_;
    TListaUnitDatasnap registro_;
    std::unique_ptr<TdmMestrioInterface> usuarios_;
    std::shared_ptr<rpc::Dispatcher> dispatcher_;
    std::unique_ptr<rpc::Server> servidor_;
    quint16 portaTransporte_ = 0;
    int portaVerificador_ = 0;
    mutable std::mutex logMutex_;
    std::mutex memoriaMutex_;
    std::chrono::steady_clock::time_point ultimaDevolucao_;
    QString arquivoLog_;

    const rtl::DateTime tPvInicio_;
    RelogioMonotonico relogioPedidos_;
    std::atomic<qint64> tPvUltimoTrace_;  // on relogioPedidos_, in milliseconds
    std::atomic<bool> bPvMonitorHabilitado_{false};
    std::atomic<rtl::DateTime> ultimoExpurgo_{0};
    std::atomic<bool> expurgando_{false};
    std::thread expurgo_;
    std::unique_ptr<QTimer> tmrMonitor_;
    std::unique_ptr<QTimer> tmrReinicia_;
    std::unique_ptr<QTimer> tmrEnviaVersaoZK_;
    std::unique_ptr<QTcpSocket> verificador_;
};

}  // namespace qxs::server
