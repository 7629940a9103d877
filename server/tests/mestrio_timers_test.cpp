// The host's timers in this process: the heartbeat line to a listener of the test, the idle rule and the
// request that wakes the heartbeat, a watchdog that is missing or never reads, and the nightly restart's
// window over an injected clock.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>

#include "mestrio_fixture.h"
#include "rtl/clock.h"
#include "server/server_secrets.h"
#include "service/shell_script.h"
#include "settings/registry.h"
#include "testsupport/free_port.h"

namespace qxs::server::testing {
namespace {

using namespace std::chrono_literals;

// A clock the test moves, as the local time and as the monotonic clock of the requests; read from any
// thread.
class RelogioFalso {
public:
    explicit RelogioFalso(rtl::DateTime inicio)
        : inicio_(inicio), agora_(inicio), escopo_([this] { return agora_.load(); }) {}
    void ajusta(rtl::DateTime valor) { agora_ = valor; }
    void avanca(std::chrono::milliseconds tempo) { agora_ = agora_ + double(tempo.count()) / 86400000.0; }
    RelogioMonotonico monotonico() {
        return [this] { return entre(inicio_, agora_.load()).count(); };
    }

private:
    const rtl::DateTime inicio_;
    std::atomic<rtl::DateTime> agora_;
    rtl::ScopedClock escopo_;
};

rtl::DateTime hora(int h, int m, int s = 0) {
    return rtl::encodeDateTime(2026, 12, 17, 0, 0, 0, 0) + rtl::encodeTime(h, m, s, 0);
}

QByteArray linhaEsperada(quint16 porta) {
    return "PORTA#$#" + QByteArray::number(porta) + "#$#PROCESSO#$#" +
           QByteArray::number(QCoreApplication::applicationPid()) + "\r\n";
}

// The watchdog's listener: each heartbeat is a connection of its own with one line.
class Verificador {
public:
    Verificador() { EXPECT_TRUE(servidor_.listen(QHostAddress::LocalHost)); }
    explicit Verificador(quint16 porta) { EXPECT_TRUE(servidor_.listen(QHostAddress::LocalHost, porta)); }
    quint16 porta() const { return servidor_.serverPort(); }
    QByteArray extra() const { return "[PORTA_VERIFICADOR]=" + QByteArray::number(porta()) + "\r\n"; }

    // The line of the next connection; empty when none comes within the time.
    QByteArray proximaLinha(int limiteMs = 5000) {
        if (!servidor_.hasPendingConnections() && !servidor_.waitForNewConnection(limiteMs)) return {};
        std::unique_ptr<QTcpSocket> s(servidor_.nextPendingConnection());
        QByteArray linha;
        while (!linha.endsWith("\r\n") && s->waitForReadyRead(limiteMs)) linha += s->readAll();
        return linha;
    }
    bool nadaChega(int esperaMs = 300) { return proximaLinha(esperaMs).isEmpty(); }

private:
    QTcpServer servidor_;
};

// A server whose heartbeat goes to that port; the timer's interval is long unless given, so that the test
// runs the ticks itself.
std::unique_ptr<ServidorMestrio> servidorCom(const QByteArray &extra,
                                             std::chrono::milliseconds intervalo = std::chrono::hours(1),
                                             RelogioFalso *relogio = nullptr) {
    OpcoesServidor opcoes;
    opcoes.extra = extra;
    opcoes.antesDoInicio = [intervalo, relogio](TMestrioService &host) {
        host.tempos.monitor = intervalo;
        host.tempos.conexaoVerificador = 2000ms;
        if (relogio) host.usaRelogioPedidos(relogio->monotonico());
    };
    return std::make_unique<ServidorMestrio>(opcoes);
}

TEST(MestrioHeartbeat, ALineAtStartAndAtEveryTick) {
    Verificador verificador;
    auto servidor = servidorCom(verificador.extra(), 50ms);
    ASSERT_TRUE(servidor->iniciou()) << servidor->log().toStdString();
    const QByteArray esperada = linhaEsperada(servidor->porta());
    EXPECT_EQ(esperada, "PORTA#$#" + QByteArray::number(servidor->porta()) + "#$#PROCESSO#$#" +
                            QByteArray::number(QCoreApplication::applicationPid()) + "\r\n");
    // The line of the start, then those of the timer's ticks.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(verificador.proximaLinha(), esperada) << "linha " << i;
}

TEST(MestrioHeartbeat, AnIdleServerFallsSilentUntilItsNextRequest) {
    RelogioFalso relogio(hora(10, 0));
    Verificador verificador;
    auto servidor = servidorCom(verificador.extra(), std::chrono::hours(1), &relogio);
    ASSERT_TRUE(servidor->iniciou());
    EXPECT_EQ(verificador.proximaLinha(), linhaEsperada(servidor->porta()));
    servidor->noHost([&] { EXPECT_TRUE(servidor->host().monitorLigado()); });

    // 15 minutes without a request still speak; one more minute and the tick sends nothing and stays off.
    relogio.avanca(15min);
    servidor->noHost([&] { servidor->host().tmrMonitorTimer(); });
    EXPECT_EQ(verificador.proximaLinha(), linhaEsperada(servidor->porta()));
    relogio.avanca(1min);
    servidor->noHost([&] {
        servidor->host().tmrMonitorTimer();
        EXPECT_FALSE(servidor->host().monitorLigado());
    });
    EXPECT_TRUE(verificador.nadaChega());

    // A client's connect is a request: the timer is on again and the next tick speaks.
    ClienteConexao cliente(servidor->opcoesCliente("Ajustor"));
    ASSERT_TRUE(espera([&] {
        bool ligado = false;
        servidor->noHost([&] { ligado = servidor->host().monitorLigado(); });
        return ligado;
    }));
    servidor->noHost([&] { servidor->host().tmrMonitorTimer(); });
    EXPECT_EQ(verificador.proximaLinha(), linhaEsperada(servidor->porta()));
}

TEST(MestrioHeartbeat, AMissingOrDeafWatchdogEndsTheTickQuietly) {
    // Nothing listens at the port: the start and the ticks go on, and once a listener is there the next
    // tick reaches it.
    const quint16 porta = qxs::testing::freePort();
    auto servidor = servidorCom("[PORTA_VERIFICADOR]=" + QByteArray::number(porta) + "\r\n");
    ASSERT_TRUE(servidor->iniciou()) << servidor->log().toStdString();
    servidor->noHost([&] {
        servidor->host().tmrMonitorTimer();
        EXPECT_TRUE(servidor->host().monitorLigado());
    });
    Verificador verificador(porta);
    servidor->noHost([&] { servidor->host().tmrMonitorTimer(); });
    EXPECT_EQ(verificador.proximaLinha(), linhaEsperada(servidor->porta()));

    // A listener that accepts and never reads: every tick still ends, the timer stays on.
    Verificador surdo;
    auto outro = servidorCom(surdo.extra());
    ASSERT_TRUE(outro->iniciou());
    for (int i = 0; i < 3; ++i)
        outro->noHost([&] {
            outro->host().tmrMonitorTimer();
            EXPECT_TRUE(outro->host().monitorLigado());
        });
}

TEST(MestrioHeartbeat, NoWatchdogPortNoHeartbeat) {
    for (const QByteArray &extra : {QByteArray(), QByteArray("[PORTA_VERIFICADOR]=0\r\n")}) {
        RelogioFalso relogio(hora(10, 0));
        auto servidor = servidorCom(extra, 20ms, &relogio);
        ASSERT_TRUE(servidor->iniciou());
        relogio.avanca(20min);
        ClienteConexao cliente(servidor->opcoesCliente("Ajustor"));
        cliente.chama("ConectaBanco", {true});
        servidor->noHost([&] { EXPECT_FALSE(servidor->host().monitorLigado()) << extra.constData(); });
    }
}

struct CasoReinicio {
    const char *nome;
    rtl::DateTime inicio;
    rtl::DateTime tick;
    bool reinicia;
};

TEST(MestrioRestart, OnlyStrictlyInsideTheNightWindowAndAfterTwoHours) {
    const rtl::DateTime vespera = hora(22, 0) - 1;
    const CasoReinicio casos[] = {
        {"00:30, tick 02:20 (1 h 50 min)", hora(0, 30), hora(2, 20), false},
        {"00:30, tick 02:30:01", hora(0, 30), hora(2, 30, 1), true},
        {"00:30, tick 02:59:59", hora(0, 30), hora(2, 59, 59), true},
        {"00:30, tick 03:00:00", hora(0, 30), hora(3, 0), false},
        {"00:30, tick 03:10", hora(0, 30), hora(3, 10), false},
        {"01:30, tick 02:59:59", hora(1, 30), hora(2, 59, 59), false},
        {"22:00 da véspera, tick 02:00:00", vespera, hora(2, 0), false},
        {"22:00 da véspera, tick 02:00:01", vespera, hora(2, 0, 1), true},
        {"22:00 da véspera, tick 01:59:59", vespera, hora(1, 59, 59), false},
    };
    for (const CasoReinicio &caso : casos) {
        RelogioFalso relogio(caso.inicio);
        QStringList scripts;
        OpcoesServidor opcoes;
        opcoes.antesDoInicio = [&](TMestrioService &host) {
            host.executaScript = [&](const QString &caminho, const service::ShellScript &) {
                scripts << caminho;
            };
        };
        ServidorMestrio servidor(opcoes);
        ASSERT_TRUE(servidor.iniciou());
        relogio.ajusta(caso.tick);
        servidor.noHost([&] {
            EXPECT_TRUE(servidor.host().reiniciaLigado());
            servidor.host().tmrReiniciaTimer();
        });
        EXPECT_EQ(scripts.size(), caso.reinicia ? 1 : 0) << caso.nome;
    }
}

TEST(MestrioRestart, TheScriptStopsKillsThisProgramAndStartsWithThePausesOfTheSettings) {
    settings::Registry r(settings::Hive::Machine);
    r.writeInteger(QString::fromLatin1(kChaveMestrio), kValorPausaParadaReinicio, 3);
    r.writeInteger(QString::fromLatin1(kChaveMestrio), kValorPausaInicioReinicio, 1);
    QString caminho;
    QByteArray texto;
    OpcoesServidor opcoes;
    opcoes.antesDoInicio = [&](TMestrioService &host) {
        host.executaScript = [&](const QString &c, const service::ShellScript &script) {
            caminho = c;
            texto = script.text();
        };
    };
    ServidorMestrio servidor(opcoes);
    ASSERT_TRUE(servidor.iniciou());
    servidor.noHost([&] { servidor.host().ReiniciaServico(); });
    r.deleteValue(QString::fromLatin1(kChaveMestrio), kValorPausaParadaReinicio);
    r.deleteValue(QString::fromLatin1(kChaveMestrio), kValorPausaInicioReinicio);

    EXPECT_EQ(QFileInfo(caminho).absoluteFilePath(),
              QFileInfo(servidor.pasta().file("log/MestrioRestart.sh")).absoluteFilePath());
    const QByteArray svc = "'" + service::svcProgram().toUtf8() + "'";
    const QByteArray exe = "'" + QCoreApplication::applicationFilePath().toUtf8() + "'";
    EXPECT_EQ(texto, "#!/bin/sh\n" + svc + " 'sc' 'stop' 'MestrioService'\nsleep 3\n" + svc +
                         " 'taskkill' '/F' '/IM' " + exe + "\nsleep 1\n" + svc +
                         " 'sc' 'start' 'MestrioService'\n");
}

}  // namespace
}  // namespace qxs::server::testing
