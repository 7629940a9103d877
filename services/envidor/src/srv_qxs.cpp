/*
 * Runs the sender's life cycle. The start reads the settings, connects, builds the engine module
 * on that connection and arms a single-shot timer; each timeout takes the lock flag, does the work
 * and arms the timer again. Log lines go first to a file under the drive root and, once the
 * dealer's row has been read, to the dealer's own folder. A std::exception from the start or from
 * a tick is logged there and handed to ReiniciaServico, whose script runs only when the recovery
 * setting is "N".
 */
#include "envidor/srv_qxs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <stdexcept>

#include "client/parametros_conexao.h"
#include "common/log_file.h"
#include "files/drive_path.h"
#include "rpc/errors.h"
#include "rtl/clock.h"
#include "rtl/text.h"
#include "service/pause.h"
#include "services/config/configuracao_servico.h"
#include "services/config/frm_config.h"
#include "services/pasta_banco.h"

namespace qxs::envidor {

namespace {

// Holds the lines of a start that fails before the dealer's log folder is known.
const QString kLogInicial = QStringLiteral("\\ZK\\SrvQxS.log");
const QString kArquivoLog = QStringLiteral("SrvQxS.log");
const QString kArquivoRecuperacao = QStringLiteral("\\ZK\\EnvidorRec.log");
const QString kScriptReinicio = QStringLiteral("QxSerRestart.sh");
// Of the rows returned, the start reads just the first, the one with the lowest ID.
const QString kSqlParametros = QStringLiteral("select * from QXS_PARAMETROS_SERVICO order by ID");
const QString kSqlPastas = QStringLiteral(
    "select DIRETORIO_LOG, DIRETORIO_TRABALHO from ZKB_PARAMETRO where NUMERO_DN = :NUMERO_DN");

}  // namespace

service::ServiceDefinition definicaoServico() {
    return {kNomeServico, kNomeExibicao, kDescricao, service::StartType::Automatic};
}

// Each tunable passes its built-in value as the fallback, so without "EnvidorEsperaFalha" the wait
// stays 10000 ms. The tick interval, the lock tries and the success interval are not read here and
// keep their initial values.
ConfiguracaoEnvidor LeConfiguracaoEnvidor() {
    const services::config::ConfiguracaoServico instalacao = services::config::ConfiguracaoServico::Le();
    ConfiguracaoEnvidor c;
    c.Servidor = instalacao.Servidor;
    c.Porta = instalacao.Porta;
    c.Numero_DN = instalacao.Numero_DN;
    c.Utiliza_Recover = instalacao.Utiliza_Recover;
    c.tempos.esperaInicio = std::chrono::milliseconds(
        services::LeInteiroQxS("EnvidorEsperaInicio", qint32(c.tempos.esperaInicio.count())));
    c.tempos.esperaFalha = std::chrono::milliseconds(
        services::LeInteiroQxS("EnvidorEsperaFalha", qint32(c.tempos.esperaFalha.count())));
    c.tempos.pausaParada = services::LeInteiroQxS("EnvidorPausaParada", c.tempos.pausaParada);
    c.tempos.pausaInicio = services::LeInteiroQxS("EnvidorPausaInicio", c.tempos.pausaInicio);
    c.postagem = services::LeOpcoesPostagem();
    return c;
}

// The hooks get their production versions here, so a test has to replace them after construction
// and before start.
TUSrvQxS::TUSrvQxS(std::function<ConfiguracaoEnvidor()> leConfiguracao)
    : agora(rtl::now),
      executaScript([](const QString &caminho, const service::ShellScript &script) {
          service::writeAndRunScript(caminho, script);
      }),
      arquivoRecuperacao(files::drivePath(kArquivoRecuperacao)),
      leConfiguracao_(std::move(leConfiguracao)) {
    trabalho = [this] { TrabalhoDoModulo(); };
    // Single shot keeps a tick that lasts longer than the interval from having another one due
    // behind it; tmrVerComandoTimer arms the timer again when it ends.
    tmrVerComando.setSingleShot(true);
    tmrVerComando.setInterval(int(tempos.intervalo.count()));
    QObject::connect(&tmrVerComando, &QTimer::timeout, [this] { tmrVerComandoTimer(); });
}

TUSrvQxS::~TUSrvQxS() = default;

QString TUSrvQxS::DescreveBanco() const {
    return QStringLiteral("Banco de Dados [servidor:") + GServidor + QStringLiteral(" porta:") + GPorta +
           u']';
}

// Does not look at LogAtivo; callers that want the switch respected test it first. Start failures
// and the success line are written even with the log off.
void TUSrvQxS::GravaLog(const QString &texto) const {
    common::GravaLogArquivo(DirLog, texto);
}

// contador records how far the start came and closes the failure line: 0 until the module has its
// proxy, 1 while parameters and folders are read, 3 once the module knows its log and work folder.
// A port where nothing listens therefore logs "-> 0".
bool TUSrvQxS::start() {
    int contador = 0;
    // Set before anything can throw, so that the catch block has a file to write to, also on a
    // second start of the same object.
    DirLog = files::drivePath(kLogInicial);
    try {
        const ConfiguracaoEnvidor configuracao = leConfiguracao_();
        tempos = configuracao.tempos;
        // Comes after the settings are read because the length of the wait is itself one of them.
        service::pause(tempos.esperaInicio);
        // Zero makes the first successful tick write its success line at once.
        UltLog = 0;
        GServidor = configuracao.Servidor;
        GPorta = configuracao.Porta;
        GUtilizaRecover = configuracao.Utiliza_Recover;
        GNumeroDN = configuracao.Numero_DN;

        client::OpcoesConexaoQxSZK opcoes;
        opcoes.par = client::leParRegistro();
        conexao = std::make_unique<client::TdmConexaoQxSZK>(opcoes);
        conexao->TestaConexaoBD({.pBanco = GServidor, .pDataBase = client::kTipoDataSnap, .pPorta = GPorta});
        conexao->CriaProxy();

        modulo = std::make_unique<services::TdmSvColExp>(*conexao, configuracao.postagem);
        modulo->sPbNumeroDN = GNumeroDN;
        modulo->ConexaoOrigem.close();
        modulo->CriaProxyQxSS();
        contador = 1;

        services::AbreComParametros(modulo->cdsGenerico, kSqlParametros, {});
        // Set again so that an empty parameter table gives the defaults and not the values of an
        // earlier start. The port 5050 holds only without a row; a row's TCP_PORTA replaces it
        // even when it reads as 0.
        LogAtivo = false;
        ApenasXML = false;
        PortaTCP = 5050;
        if (!modulo->cdsGenerico.isEmpty()) {
            dataset::ClientDataSet &p = modulo->cdsGenerico;
            LogAtivo = p.field(QStringLiteral("LOGATIVO")).asString() == QLatin1String("S");
            ApenasXML = p.field(QStringLiteral("WS_APENAS_XML")).asString() == QLatin1String("S");
            PortaTCP = int(p.field(QStringLiteral("TCP_PORTA")).asInteger());
        }
        services::AbreComParametros(modulo->cdsGenerico, kSqlPastas,
                                    {services::ParametroTexto(QStringLiteral("NUMERO_DN"), GNumeroDN)});
        if (!modulo->cdsGenerico.isEmpty()) {
            const QString pastaLog =
                services::PastaDoBanco(modulo->cdsGenerico.field(QStringLiteral("DIRETORIO_LOG")).asString());
            DirTrab =
                services::PastaDoBanco(modulo->cdsGenerico.field(QStringLiteral("DIRETORIO_TRABALHO")).asString());
            // No separator is added because the folder from PastaDoBanco already ends in "/":
            // "/x/logs" in the row gives "/x/logs/SrvQxS.log".
            DirLog = pastaLog + kArquivoLog;
        } else {
            // Without a row for the dealer the log is relative to the current directory and there
            // is no work folder.
            DirLog = kArquivoLog;
            DirTrab.clear();
        }
        modulo->cdsGenerico.close();

        if (LogAtivo) {
            GravaLog(QStringLiteral("Requisição de Início."));
            // An empty DirTrab counts as missing too. The start only reports it and goes on.
            if (!QFileInfo(DirTrab).isDir())
                GravaLog(QStringLiteral("Não foi possível encontrar o diretório de trabalho: ") + DirTrab);
        }
        // The module gets the paths only now, after both branches above have settled them.
        modulo->setArquivoLog(DirLog);
        modulo->DirTrabalho = DirTrab;
        contador = 3;
        if (LogAtivo) {
            GravaLog(DescreveBanco());
            GravaLog(QStringLiteral("Porta TCP [") + QString::number(PortaTCP) + u']');
            GravaLog(QStringLiteral("DirTrabalho [") + DirTrab + u']');
            GravaLog(QStringLiteral("Monitor habilitado."));
            GravaLog(QStringLiteral("Serviço iniciado."));
            GravaLog(QStringLiteral("Utiliza MQ [") + QString::number(UtilizaMQSeries ? 1 : 0) + u']');
        }
        modulo->Sinaliza_Atividade_Monitor(services::kServicoEnvidor, services::kDescricaoEnvidor, QString(),
                                           QStringLiteral("A"));
        // The constructor used the default times; tempos has been replaced since then.
        tmrVerComando.setInterval(int(tempos.intervalo.count()));
        tmrVerComando.start();
        return true;
    } catch (const std::exception &erro) {
        GravaLog(QStringLiteral("Erro ao iniciar serviço. ") + DescreveBanco() + QStringLiteral(" -> ") +
                 QString::number(contador));
        GravaLog(rpc::errorText(erro));
        tmrVerComando.stop();
        // Spaces out the attempts, so that a start that keeps failing does not restart the service
        // without a break.
        service::pause(tempos.esperaFalha);
        ReiniciaServico();
        return false;
    }
}

void TUSrvQxS::stop() {
    try {
        if (LogAtivo) GravaLog(QStringLiteral("Requisição de Parada."));
        tmrVerComando.stop();
        // There is no module when the start failed early or never ran.
        if (modulo) {
            modulo->Sinaliza_Atividade_Monitor(services::kServicoEnvidor, services::kDescricaoEnvidor,
                                               QString(), QStringLiteral("P"));
            modulo->ConexaoOrigem.close();
        }
        if (LogAtivo) GravaLog(QStringLiteral("Serviço Parado."));
    } catch (const std::exception &) {
        // Reported stopped all the same.
    }
}

void TUSrvQxS::afterInstall() {
    services::config::ConfiguraInstalacao();
}

// The exchange sets the flag and returns its former value in one atomic step: 0 means the caller
// has just taken it, 1 that it was already held.
int TUSrvQxS::TentaBloquear() {
    return trava.exchange(1);
}

// Waits for the lock in steps of esperaTrava. With 21 tries of 1000 ms the restart is requested at
// the 20th busy try, after about 19 seconds; the equality test makes that happen once per tick.
void TUSrvQxS::tmrVerComandoTimer() {
    tmrVerComando.stop();
    int ocupada = 0;
    for (int tentativa = 0; tentativa < tempos.tentativasTrava; ++tentativa) {
        if (TentaBloquear() == 0) break;
        if (++ocupada == tempos.tentativasTrava - 1) ReiniciaServico();
        service::pause(tempos.esperaTrava);
    }
    try {
        VerificaComandos();
    } catch (const std::exception &erro) {
        if (LogAtivo) GravaLog(rpc::errorText(erro));
        ReiniciaServico();
    }
    // Reached after success and after a caught exception alike; a flag left at 1 would make the
    // next tick wait for it.
    trava.store(0);
    // Also arms the timer that ReiniciaServico stopped, so when no restart script runs the sender
    // tries again after the interval.
    tmrVerComando.start();
}

// Turns the engine's false result into an exception, so that a failed command takes the same path
// in the tick as a lost connection: log, then restart.
void TUSrvQxS::TrabalhoDoModulo() {
    if (!modulo) throw std::runtime_error("Erro ao verificar/executar comando - módulo não criado");
    modulo->VerificaTestePendente();
    if (!modulo->ExecutaComando(ApenasXML))
        throw std::runtime_error(
            (QStringLiteral("Erro ao verificar/executar comando - ") + modulo->Desc_Exception).toStdString());
}

// The order matters: trabalho raises on failure, so neither the success line nor the heartbeat
// file is written for a failed tick.
void TUSrvQxS::VerificaComandos() {
    trabalho();
    const rtl::DateTime momento = agora();
    // Times are in days, so the interval is 15/1440. After a line at 10:00, ticks before 10:15
    // write none.
    if (momento > UltLog + tempos.intervaloSucesso) {
        UltLog = momento;
        GravaLog(QStringLiteral("Registros processados com sucesso."));
    }
    if (GUtilizaRecover == QLatin1String("S")) services::TdmSvColExp::GravaArquivoOK(arquivoRecuperacao);
}

// Any recovery setting other than "N", an empty one included, ends here with just the timer
// stopped.
void TUSrvQxS::ReiniciaServico() {
    tmrVerComando.stop();
    if (GUtilizaRecover != QLatin1String("N")) return;
    try {
        service::ShellScript script;
        // The kill comes after the first pause so that the sender can end by itself, and the start
        // after the second, once the old process is gone. The kill names the full program path.
        script.svc({QStringLiteral("sc"), QStringLiteral("stop"), kNomeServico})
            .pause(tempos.pausaParada)
            .svc({QStringLiteral("taskkill"), QStringLiteral("/F"), QStringLiteral("/IM"),
                  QCoreApplication::applicationFilePath()})
            .pause(tempos.pausaInicio)
            .svc({QStringLiteral("sc"), QStringLiteral("start"), kNomeServico});
        // The script lies beside the current log: "/x/logs/SrvQxS.log" gives
        // "/x/logs/QxSerRestart.sh". A relative log path is resolved against the current
        // directory.
        executaScript(QFileInfo(DirLog).absolutePath() + u'/' + kScriptReinicio, script);
    } catch (const std::exception &) {
        // Errors of the restart script are ignored.
    }
}

}  // namespace qxs::envidor
