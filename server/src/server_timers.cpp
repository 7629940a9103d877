// The host's timers: the heartbeat line, the nightly restart and the log purge.
#include "server/server_timers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaObject>
#include <QTcpSocket>
#include <QTimer>
#include <cmath>
#include <ctime>

#include "rtl/clock.h"
#include "server/log_purge.h"
#include "server/mestrio_service.h"

namespace qxs::server {

QByteArray linhaVerificador(quint16 porta, qint64 processo) {
    return "PORTA#$#" + QByteArray::number(porta) + "#$#PROCESSO#$#" + QByteArray::number(processo) + "\r\n";
}

qint64 relogioMonotonicoGrosso() {
    timespec agora{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &agora);
    return qint64(agora.tv_sec) * 1000 + agora.tv_nsec / 1000000;
}

std::chrono::milliseconds entre(rtl::DateTime a, rtl::DateTime b) {
    return std::chrono::milliseconds(std::llround((b - a) * 86400000.0));
}

std::chrono::milliseconds horaDoDia(rtl::DateTime valor) {
    int hora = 0, minuto = 0, segundo = 0, milissegundo = 0;
    rtl::decodeTime(valor, hora, minuto, segundo, milissegundo);
    return std::chrono::milliseconds(((hora * 60 + minuto) * 60 + segundo) * 1000 + milissegundo);
}

service::ShellScript scriptReinicio(const QString &executavel, int pausaParada, int pausaInicio) {
    const QString servico = QString::fromLatin1(kNomeServico);
    service::ShellScript script;
    script.svc({QStringLiteral("sc"), QStringLiteral("stop"), servico})
        .pause(pausaParada)
        .svc({QStringLiteral("taskkill"), QStringLiteral("/F"), QStringLiteral("/IM"), executavel})
        .pause(pausaInicio)
        .svc({QStringLiteral("sc"), QStringLiteral("start"), servico});
    return script;
}

void TMestrioService::criaTimers() {
    const auto cria = [this](std::chrono::milliseconds intervalo, void (TMestrioService::*tick)()) {
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(intervalo);
        QObject::connect(timer.get(), &QTimer::timeout, [this, tick] { (this->*tick)(); });
        return timer;
    };
    tmrMonitor_ = cria(tempos.monitor, &TMestrioService::tmrMonitorTimer);
    tmrReinicia_ = cria(tempos.reinicia, &TMestrioService::tmrReiniciaTimer);
    tmrEnviaVersaoZK_ = cria(tempos.expurgo, &TMestrioService::tmrEnviaVersaoZKTimer);
    tmrEnviaVersaoZK_->start();
    verificador_ = std::make_unique<QTcpSocket>();
}

bool TMestrioService::monitorLigado() const {
    return tmrMonitor_ && tmrMonitor_->isActive();
}

bool TMestrioService::reiniciaLigado() const {
    return tmrReinicia_ && tmrReinicia_->isActive();
}

void TMestrioService::usaRelogioPedidos(RelogioMonotonico relogio) {
    relogioPedidos_ = std::move(relogio);
    tPvUltimoTrace_ = relogioPedidos_();
}

// The trace event: every request and admitted connect, on the session's thread. A request after an idle
// pause has the heartbeat switched on again (on the host's thread). It runs for every call, so it reads
// a monotonic clock that takes no lock, never the local time.
void TMestrioService::rastreia() noexcept {
    try {
        const qint64 agora = relogioPedidos_();
        const qint64 anterior = tPvUltimoTrace_.exchange(agora, std::memory_order_relaxed);
        if (std::chrono::milliseconds(agora - anterior) > tempos.ociosidade && bPvMonitorHabilitado_ &&
            tmrMonitor_) {
            QTimer *timer = tmrMonitor_.get();
            QMetaObject::invokeMethod(
                timer, [timer] { timer->start(); }, Qt::QueuedConnection);
        }
    } catch (...) {
    }
}

// The connection stays open until the next tick closes it. A refused connect, or one that does not
// answer within the time-out, ends the tick quietly.
void TMestrioService::tmrMonitorTimer() {
    tmrMonitor_->stop();
    if (std::chrono::milliseconds(relogioPedidos_() - tPvUltimoTrace_) > tempos.ociosidade) return;
    verificador_->abort();
    verificador_->connectToHost(QStringLiteral("127.0.0.1"), quint16(portaVerificador_));
    if (verificador_->waitForConnected(int(tempos.conexaoVerificador.count()))) {
        verificador_->write(linhaVerificador(porta(), QCoreApplication::applicationPid()));
        verificador_->flush();
    } else {
        verificador_->abort();
    }
    tmrMonitor_->start();
}

void TMestrioService::tmrReiniciaTimer() {
    try {
        const rtl::DateTime agora = rtl::now();
        const std::chrono::milliseconds hora = horaDoDia(agora);
        if (hora > tempos.inicioJanelaReinicio && hora < tempos.fimJanelaReinicio &&
            entre(tPvInicio_, agora) > tempos.idadeReinicio)
            ReiniciaServico();
    } catch (...) {
    }
}

void TMestrioService::ReiniciaServico() {
    try {
        const PausasReinicio pausas = lePausasReinicio();
        const QString pasta = QFileInfo(DirLog()).absolutePath();
        executaScript(service::scriptPath(pasta + u'/' + QString::fromLatin1(kScriptReinicio)),
                      scriptReinicio(QCoreApplication::applicationFilePath(), pausas.parada, pausas.inicio));
    } catch (...) {
        // A script that cannot be written or started is tried again at the next tick in the window.
    }
}

// A purge of many rows takes long: it runs on a thread of its own, so that the heartbeat and the
// disconnect clean-up go on meanwhile. The host's thread records its end.
void TMestrioService::tmrEnviaVersaoZKTimer() {
    if (expurgando_ || entre(ultimoExpurgo_, rtl::now()) <= tempos.intervaloExpurgo) return;
    esperaExpurgo();
    expurgando_ = true;
    QTimer *contexto = tmrEnviaVersaoZK_.get();
    expurgo_ = std::thread([this, contexto] {
        bool registra = false;
        try {
            TdmConexaoMestrio temporaria(ambiente_, 0);
            ExpurgaLog(temporaria, tempos, rtl::now());
            registra = true;
        } catch (const std::exception &erro) {
            GravaLog(textoDoErro(erro));
        }
        QMetaObject::invokeMethod(
            contexto,
            [this, registra] {
                if (registra) ultimoExpurgo_ = rtl::now();
                expurgando_ = false;
            },
            Qt::QueuedConnection);
    });
}

void TMestrioService::esperaExpurgo() {
    if (expurgo_.joinable()) expurgo_.join();
}

}  // namespace qxs::server
