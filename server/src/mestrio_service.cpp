/*
 * Runs the server's life cycle: it loads configuration and secrets, builds the dispatcher, opens
 * the transport, and undoes this on stop or pause. The transport reports channels, sessions and
 * requests through hooks that keep the session registry and the table of connected users in step.
 * The registry's monitorTCP and the table's csPbAtulizaTela guard that state, and code needing
 * both takes monitorTCP first. The modules must exist before the transport listens, because a
 * connecting session uses the users table at once.
 */
#include "server/mestrio_service.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <stdexcept>

#include "common/log_file.h"
#include "common/module_info.h"
#include "files/drive_path.h"
#include "rpc/errors.h"
#include "rtl/clock.h"
#include "server/mestrio_dispatcher.h"
#include "server/qxss.h"
#include "service/pause.h"

namespace qxs::server {

service::ServiceDefinition definicaoServico() {
    service::ServiceDefinition d;
    d.name = QString::fromLatin1(kNomeServico);
    d.displayName = QString::fromUtf8(kNomeExibicao);
    d.description = QString::fromUtf8(kDescricaoServico);
    return d;
}

TMestrioService::TMestrioService(QString pastaPrograma, ModoHost modo)
    : modo_(modo),
      registro_([this](const QString &texto) { GravaLog(texto); }),
      arquivoLog_(ConfiguracaoServidor(pastaPrograma, {}).arquivoLog()),
      tPvInicio_(rtl::now()),
      relogioPedidos_(relogioMonotonicoGrosso),
      tPvUltimoTrace_(relogioPedidos_()) {
    // Moved only here, because the initializer list above still reads the folder to work out the
    // log path.
    ambiente_.pastaPrograma = std::move(pastaPrograma);
    ambiente_.registro = &registro_;
    executaScript = [](const QString &caminho, const service::ShellScript &script) {
        service::writeAndRunScript(caminho, script);
    };
}

TMestrioService::~TMestrioService() {
    // The hooks hold a plain this, so the transport is closed before the members they use are
    // destroyed.
    if (servidor_) servidor_->close();
    esperaExpurgo();
}

QString TMestrioService::DirLog() const {
    // Start-up replaces the path while other threads may be logging, so a copy is taken under the
    // lock. The lock is not held during the write itself.
    std::lock_guard trava(logMutex_);
    return arquivoLog_;
}

void TMestrioService::GravaLog(const QString &texto) const {
    common::servidor::GravaLogArquivo(DirLog(), texto);
}

quint16 TMestrioService::porta() const {
    return servidor_ ? servidor_->port() : 0;
}

rpc::ServerHooks TMestrioService::ganchos() {
    rpc::ServerHooks h;
    h.channelOpened = [this](rpc::ChannelId canal, const QHostAddress &) {
        std::lock_guard monitor(registro_.monitorTCP);
        registro_.adicionaTCP(canal);
    };
    h.sessionConnected = [this](const rpc::SessionInfo &sessao) { conectou(sessao); };
    h.disconnected = [this](const rpc::DisconnectInfo &info) { desconectou(info); };
    h.request = [this](const rpc::RequestInfo &) { rastreia(); };
    // A session that pauses keeps nothing that would make another program's drop of a table wait.
    h.idle = [this](rpc::SessionId sessao) { liberaConexao(sessao); };
    h.log = [this](const QString &linha) { GravaLog(linha); };
    return h;
}

// Forgets a session: its registrations and its users row. Its connection closes when the last holder lets
// it go (on this thread, the session's own).
void TMestrioService::removeSessao(rpc::SessionId id) {
    // Callers hold csPbAtulizaTela, so nobody taking that lock sees the registry and the users
    // table disagree.
    registro_.RemoveListas(id);
    usuarios_->exclui(id);
}

void TMestrioService::liberaConexao(rpc::SessionId sessao) {
    // The local shared_ptr keeps the connection alive during the call, even if another thread
    // removes the session meanwhile.
    if (const std::shared_ptr<ConexaoSessao> conexao = registro_.conexaoRegistrada(sessao)) conexao->libera();
    // The session's integration instance lives on this thread until the session's lists are removed.
    if (TdmQxSS *qxss = registro_.qxss(sessao)) qxss->liberaOrigem();
}

void TMestrioService::conectou(const rpc::SessionInfo &sessao) {
    const bool registra = modo_ == ModoHost::Servico;
    if (registra) GravaLog(QStringLiteral("Conectou"));
    std::lock_guard trava(usuarios_->csPbAtulizaTela);
    if (registra)
        GravaLog(QStringLiteral("Id [%1] Usuario [%2]")
                     .arg(QString::number(sessao.session), sessao.property(rpc::kClientCurrentUser)));
    // Old entries go before the new one is added. In the other order, sessoesDoCanal would include
    // the new session and the loop would remove it as well.
    if (registro_.temSessao(sessao.session)) removeSessao(sessao.session);
    // A new session on the channel of an older one replaces it.
    for (const rpc::SessionId antiga : registro_.sessoesDoCanal(sessao.channel)) removeSessao(antiga);
    registro_.adicionaSessao(sessao);
    UsuarioConectado linha;
    linha.id = sessao.session;
    linha.userName = sessao.property(rpc::kClientCurrentUser);
    linha.computerName = sessao.property(rpc::kClientComputer);
    linha.computerIp = sessao.property(rpc::kClientIp);
    linha.horaConexao = sessao.property(rpc::kClientConnectTime);
    linha.dataCompila = sessao.property(rpc::kClientBuildDate);
    usuarios_->insere(linha);
}

void TMestrioService::desconectou(const rpc::DisconnectInfo &info) {
    rpc::SessionId encontrada = 0;
    {
        std::lock_guard monitor(registro_.monitorTCP);
        std::lock_guard trava(usuarios_->csPbAtulizaTela);
        if (registro_.temTCP(info.channel)) {
            const auto sessoes = registro_.sessoesDoCanal(info.channel);
            if (!sessoes.empty()) {
                // One entry is enough, since conectou leaves a channel with a single session. If
                // session 12 is found here, encontrada becomes 12 and the second block skips it.
                // After a kick the channel has no session, encontrada stays 0, and the second
                // block handles 12 if the registry still knows it.
                encontrada = sessoes.front();
                GravaLog(QStringLiteral("Entrou desconexao ") + QString::number(encontrada));
                // Closed before removeSessao, which drops the registration that leads to the
                // connection.
                if (const auto conexao = registro_.conexaoRegistrada(encontrada)) conexao->fecha();
                removeSessao(encontrada);
            }
            registro_.removeTCP(info.channel);
        }
        // A kicked session that connected to the database again left a connection that no map of its
        // channel leads to: it goes with the session.
        if (info.session != 0 && info.session != encontrada && registro_.conhece(info.session)) {
            if (const auto conexao = registro_.conexaoRegistrada(info.session)) conexao->fecha();
            registro_.RemoveListas(info.session);
        }
    }
    GravaLog(QStringLiteral("Finalizou desconexao ") + QString::number(encontrada));
    // Called after both locks are released, so other sessions can connect or leave during the
    // trim.
    devolveMemoria();
}

// Each session allocates on a thread of its own, and the allocator keeps what those threads freed in their
// arenas: without a trim the server's memory grows with every burst of sessions. The trim runs when the
// last session has gone, and under steady traffic at most once a second.
void TMestrioService::devolveMemoria() {
    const auto agora = std::chrono::steady_clock::now();
    {
        std::lock_guard trava(memoriaMutex_);
        // With channels still open, a call 0.4 s after the last trim returns and one at 1.0 s goes
        // on; with none left the interval is ignored.
        if (registro_.quantidadeTCP() != 0 && agora - ultimaDevolucao_ < std::chrono::seconds(1)) return;
        // Stamped before the trim starts, so threads arriving while it runs turn back instead of
        // repeating it.
        ultimaDevolucao_ = agora;
    }
    common::DevolveMemoriaLivre();
}

bool TMestrioService::KickUser(qint64 pId) {
    // In window mode a failure is logged and becomes false; in service mode the exception reaches
    // the caller.
    if (modo_ == ModoHost::Janela) {
        try {
            return kick(pId);
        } catch (const std::exception &erro) {
            GravaLog(QStringLiteral("TMestrioService.KickUser ") + textoDoErro(erro));
            return false;
        }
    }
    return kick(pId);
}

bool TMestrioService::kick(qint64 pId) {
    std::shared_ptr<ConexaoSessao> conexao;
    {
        std::lock_guard trava(usuarios_->csPbAtulizaTela);
        // The users row goes even when the registry has no such session, which clears a stale row
        // although the result is then false.
        usuarios_->exclui(pId);
        if (!registro_.temSessao(pId)) return false;
        // Fetched before RemoveListas, after which the registry no longer leads to it.
        conexao = registro_.conexaoRegistrada(pId);
        if (!registro_.RemoveListas(pId))
            throw rpc::Error(QStringLiteral("Exception"), QStringLiteral("Erro ao remover conexão da lista"));
    }
    // The lock has been released by now, because desconectou takes the same one when the kicked
    // session ends.
    if (servidor_) {
        servidor_->kick(pId);
        // The connection belongs to the session's thread: it closes there, right after the current call.
        if (conexao) servidor_->post(pId, [conexao] { conexao->fecha(); });
    }
    return true;
}

void TMestrioService::SetaPortaInicia(const QString &pPorta) {
    const int porta = portaDoTransporte(pPorta);
    // Checked before the narrowing cast: 70000 would otherwise become port 4464.
    if (porta < 0 || porta > 65535)
        throw std::runtime_error(QStringLiteral("Porta inválida: %1").arg(porta).toStdString());
    rpc::ServerOptions opcoes;
    opcoes.user = ambiente_.segredos.usuarioRemoto;
    opcoes.password = ambiente_.segredos.senhaRemota;
    const LimitesTransporte limites = leLimitesTransporte();
    opcoes.authTimeout = limites.autenticacao;
    opcoes.maxUnauthenticated = limites.semSessao;
    opcoes.maxUnauthenticatedPerPeer = limites.semSessaoPorEndereco;
    auto servidor = std::make_unique<rpc::Server>(dispatcher_, opcoes, ganchos());
    if (!servidor->listen(QHostAddress::Any, quint16(porta))) {
        throw std::runtime_error(QStringLiteral("Não foi possível abrir a porta %1: %2")
                                     .arg(porta)
                                     .arg(servidor->errorString())
                                     .toStdString());
    }
    // Stores the port actually opened, which differs from the request when that was 0; resume
    // depends on it. The server is kept in a local until listen succeeds, so a failure leaves
    // servidor_ as it was.
    portaTransporte_ = servidor->port();
    servidor_ = std::move(servidor);
}

void TMestrioService::criaModulos() {
    usuarios_ = std::make_unique<TdmMestrioInterface>();
    // The environment gets a bare pointer, so usuarios_ must stay alive as long as anything uses
    // the environment.
    ambiente_.usuarios = usuarios_.get();
    ambiente_.kickUser = [this](qint64 id) { return KickUser(id); };
}

void TMestrioService::preparaJanela() {
    criaTimers();
    criaModulos();
    ambiente_.segredos = leSegredos();
    ambiente_.cacheComandos = leTamanhoCacheComandos();
}

bool TMestrioService::leConfiguracaoEInicia(TdmConexaoMestrio &instancia) {
    // Cleared first, so that an early return or an exception leaves ligaMonitor with nothing to
    // do.
    portaVerificador_ = 0;
    ConfiguracaoServidor &config = instancia.configuracao();
    instancia.AbreArqIni();
    const bool lido = instancia.AbreArqDat();
    {
        std::lock_guard trava(logMutex_);
        // Set even when the read failed, so the error message goes to the configured log. The
        // inner block frees the mutex before DirLog takes it again.
        arquivoLog_ = config.arquivoLog();
    }
    // The preset "C:\Temp\" has no folder of its own on this machine until the server makes it.
    QDir().mkpath(QFileInfo(DirLog()).absolutePath());
    if (!lido) return false;
    // Everything is checked before the transport listens.
    const int verificador = portaDoVerificador(config.sPbPortaVer);
    if (ambiente_.segredos.senhaRemota.isEmpty()) {
        GravaLog(QStringLiteral("O par de chamada remota do servidor não está configurado (%1).")
                     .arg(QString::fromLatin1(kChaveMestrio)));
        throw std::runtime_error("par de chamada remota ausente");
    }
    dispatcher_ = criaDispatcher(ambiente_);
    SetaPortaInicia(config.sPbPorta);
    portaVerificador_ = verificador;
    return true;
}

void TMestrioService::ligaMonitor() {
    if (portaVerificador_ == 0) return;
    try {
        // The flag is set only if this first pass does not throw, and a failure here does not stop
        // the start.
        tmrMonitorTimer();
        bPvMonitorHabilitado_ = true;
    } catch (...) {
    }
}

bool TMestrioService::start() {
    // Marks the stage for the error messages: a port already in use throws during stage 3, so the
    // log ends in "-> 3".
    int passo = 0;
    const PausasInicio pausas = lePausasInicio();
    criaTimers();
    try {
        service::pause(pausas.inicio);
        passo = 1;
        criaModulos();
        passo = 2;
        ambiente_.segredos = leSegredos();
        ambiente_.cacheComandos = leTamanhoCacheComandos();
        TdmConexaoMestrio temporaria(ambiente_, 0);
        passo = 3;
        // An unreadable configuration is logged but does not fail the start: the service runs
        // without a transport and start returns true.
        if (!leConfiguracaoEInicia(temporaria)) GravaLog(temporaria.configuracao().mensagemErro());
        ligaMonitor();
        GravaLog(QStringLiteral("Iniciando serviço."));
        passo = 4;
        GravaLog(QStringLiteral("Serviço Iniciado."));
        tmrReinicia_->start();
        return true;
    } catch (const std::exception &erro) {
        qWarning().noquote() << QStringLiteral("Mestrio: falha no passo %1 do início: %2")
                                    .arg(passo)
                                    .arg(QString::fromUtf8(erro.what()));
        // A later stage can fail with the port already open, so it is closed here to let another
        // start use it.
        if (servidor_) {
            servidor_->close();
            servidor_.reset();
        }
        GravaLog(QStringLiteral("Erro ao iniciar serviço -> ") + QString::number(passo));
        service::pause(pausas.falha);
        return false;
    }
}

void TMestrioService::stop() {
    try {
        if (servidor_) servidor_->close();
    } catch (...) {
    }
    // Reset outside the try, so the pointer is cleared even if close throws. Timers and verifier
    // are tested for null, which lets stop follow a start that failed early.
    servidor_.reset();
    for (QTimer *timer : {tmrMonitor_.get(), tmrReinicia_.get(), tmrEnviaVersaoZK_.get()})
        if (timer) timer->stop();
    if (verificador_) verificador_->abort();
    esperaExpurgo();
    GravaLog(QStringLiteral("Requisição de Parada."));
    GravaLog(QStringLiteral("Serviço Parado."));
}

void TMestrioService::pause() {
    if (!servidor_) return;
    // portaTransporte_ keeps its value, and so do the dispatcher and the modules; resume needs
    // them.
    servidor_->close();
    servidor_.reset();
}

void TMestrioService::resume() {
    // Does nothing while a server is running or if no port was ever opened. Otherwise it reopens
    // the same port, and if that throws, servidor_ stays empty and resume can be called again.
    if (servidor_ || portaTransporte_ == 0) return;
    SetaPortaInicia(QString::number(portaTransporte_));
}

}  // namespace qxs::server
