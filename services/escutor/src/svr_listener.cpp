/*
 * Runs the listener's timed pass and keeps it alive. Starting the service connects, builds the
 * engine module, reads log folder and interval from the database and arms a single-shot timer;
 * each pass that ends well arms it again, while one that fails goes to the restart routine
 * instead. Two repeating timers share the time of the last finished pass with it: one refreshes
 * the monitor rows, the other restarts a stalled listener. Once an update has been found, a flag
 * ends further update checks and makes the restart script leave the start to the updater.
 */
#include "escutor/svr_listener.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <stdexcept>

#include "client/parametros_conexao.h"
#include "common/log_file.h"
#include "escutor/atualizacoes.h"
#include "files/copy_file.h"
#include "files/drive_path.h"
#include "rpc/errors.h"
#include "rtl/clock.h"
#include "rtl/convert.h"
#include "rtl/text.h"
#include "service/pause.h"
#include "service/process_launch.h"
#include "services/config/configuracao_servico.h"
#include "services/config/frm_config.h"
#include "services/pasta_banco.h"

namespace qxs::escutor {

namespace {

const QString kLogInicial = QStringLiteral("\\ZK\\SrvMonZK.log");
const QString kArquivoLog = QStringLiteral("SrvMonZK.log");
const QString kArquivoRecuperacao = QStringLiteral("\\ZK\\EscutorRec.log");
const QString kScriptReinicio = QStringLiteral("QxLisRestart.sh");
const QString kSqlBusca = QStringLiteral(
    "select PROCESSO, SQL_LISTENER, SQL_LISTENER_UPDATE from QXS_REGISTROS where SQL_LISTENER is not null");
const QString kSqlCollectors = QStringLiteral("select URL_OUVEX from ZKB_PARAMETRO where NUMERO_DN = :NUMERO_DN");
const QString kSqlDiretorioLog =
    QStringLiteral("select DIRETORIO_LOG from ZKB_PARAMETRO where NUMERO_DN = :NUMERO_DN");
const QString kSqlTempoListener =
    QStringLiteral("select TEMPO_LISTENER from QXS_PARAMETROS_SERVICO order by ID");
const QString kSqlMonitorando = QStringLiteral("update QXS_PARAMETROS_SERVICO set MONITORANDO = :MONITORANDO");
const QString kSqlPastasAtualizacao = QStringLiteral(
    "select PASTA_ATUALIZA_QXS, PASTA_PROGRAMA_QXS, PASTA_SERVICO_WEB_QXS from ZKB_PARAMETRO where NUMERO_DN "
    "= :NUMERO_DN");
const QString kErroListener = QStringLiteral("Exception ao verficar serviços monitorados: [");
// Bounds of the pass interval in milliseconds, 5 to 120 seconds.
constexpr qint64 kIntervaloMinimo = 5000;
constexpr qint64 kIntervaloMaximo = 120000;
constexpr int kLinhasProgresso = 100;
// DateTime counts days, so limits in seconds are divided by this: 180 seconds become 180 / 86400,
// about 0.00208 of a day.
constexpr double kSegundosDia = 24.0 * 60 * 60;

// A folder of ZKB_PARAMETRO as this system names it, without its last separator; an empty or missing one is
// the drive's root, as "" + "\" + a file name names it.
QString PastaLocal(const QString &valor) {
    QString pasta = services::CaminhoDaPasta(valor);
    if (pasta.size() > 1) pasta.chop(1);
    return pasta;
}

// Log text for one side of a comparison: the path and its modification time, or the path and a
// blank when the file is missing.
QString DataLinha(const QString &caminho) {
    const QDateTime data = DataArquivo(caminho);
    return caminho + u' ' + (data.isValid() ? rtl::dateTimeToStr(rtl::fromQDateTime(data)) : QString());
}

}  // namespace

service::ServiceDefinition definicaoServico() {
    return {kNomeServico, kNomeExibicao, kDescricao, service::StartType::Automatic};
}

ConfiguracaoEscutor LeConfiguracaoEscutor() {
    const services::config::ConfiguracaoServico instalacao = services::config::ConfiguracaoServico::Le();
    ConfiguracaoEscutor c;
    c.Servidor = instalacao.Servidor;
    c.Porta = instalacao.Porta;
    c.Numero_DN = instalacao.Numero_DN;
    c.Utiliza_Recover = instalacao.Utiliza_Recover;
    // The defaults handed over are the struct's own initial values. The timer intervals and the
    // hang limits are not read here and keep those values.
    c.tempos.esperaFalha = std::chrono::milliseconds(
        services::LeInteiroQxS("EscutorEsperaFalha", qint32(c.tempos.esperaFalha.count())));
    c.tempos.pausaParada = services::LeInteiroQxS("EscutorPausaParada", c.tempos.pausaParada);
    c.tempos.pausaInicio = services::LeInteiroQxS("EscutorPausaInicio", c.tempos.pausaInicio);
    c.postagem = services::LeOpcoesPostagem();
    return c;
}

TUEscutor::TUEscutor(std::function<ConfiguracaoEscutor()> leConfiguracao)
    : executaScript([](const QString &caminho, const service::ShellScript &script) {
          service::writeAndRunScript(caminho, script);
      }),
      iniciaAtualizador([](const QString &programa, const QStringList &argumentos, QString *erro) {
          return service::startDetached(programa, argumentos, {}, erro).has_value();
      }),
      arquivoRecuperacao(files::drivePath(kArquivoRecuperacao)),
      leConfiguracao_(std::move(leConfiguracao)) {
    // Single shot, so the interval runs from the end of one pass to the start of the next, and a
    // pass that fails is not followed by another unless something arms the timer.
    tmrMonitor.setSingleShot(true);
    QObject::connect(&tmrMonitor, &QTimer::timeout, [this] { tmrMonitorTimer(); });
    QObject::connect(&tmrMonitorWS, &QTimer::timeout, [this] { tmrMonitorWSTimer(); });
    QObject::connect(&tmrTravamento, &QTimer::timeout, [this] { tmrTravamentoTimer(); });
    // Both timers run from construction, before start() has built anything; their handlers do
    // nothing while modulo is null.
    tmrMonitorWS.start(int(tempos.intervaloWS.count()));
    tmrTravamento.start(int(tempos.intervaloTravamento.count()));
}

TUEscutor::~TUEscutor() = default;

void TUEscutor::GravaLog(const QString &texto) const {
    common::GravaLogArquivo(DirLog, texto);
}

bool TUEscutor::start() {
    // Set first, because the guard measures from this time. Left at 0, the listener would count as
    // hung as soon as modulo exists.
    bPvUltimaLeitura = rtl::now();
    // The log used until the database has named a folder, so that a failed connection can be
    // logged too.
    DirLog = files::drivePath(kLogInicial);
    try {
        const ConfiguracaoEscutor configuracao = leConfiguracao_();
        tempos = configuracao.tempos;
        // The timers are already running with the default intervals; this applies the configured
        // ones without a new start.
        tmrMonitorWS.setInterval(int(tempos.intervaloWS.count()));
        tmrTravamento.setInterval(int(tempos.intervaloTravamento.count()));
        client::OpcoesConexaoQxSZK opcoes;
        opcoes.par = client::leParRegistro();
        conexao = std::make_unique<client::TdmConexaoQxSZK>(opcoes);
        bLcAtualiza = false;
        GServidor = configuracao.Servidor;
        GPorta = configuracao.Porta;
        GUtilizaRecover = configuracao.Utiliza_Recover;
        GNumeroDN = configuracao.Numero_DN;
        conexao->TestaConexaoBD({.pBanco = GServidor, .pDataBase = client::kTipoDataSnap, .pPorta = GPorta});
        conexao->CriaProxy();

        modulo = std::make_unique<services::TdmSvColExp>(*conexao, configuracao.postagem);
        modulo->sPbNumeroDN = GNumeroDN;
        modulo->ConexaoOrigem.close();
        modulo->CriaProxyQxSS();
        modulo->Escuta = escuta;
        // Has to follow the assignment of Escuta, which replaces the whole structure, path
        // included.
        modulo->Escuta.arquivoRecuperacao = arquivoRecuperacao;
        sPvSQLBusca = kSqlBusca;
        sPvSQLCollectors = kSqlCollectors;

        dataset::ClientDataSet &cds = modulo->cdsGenericoI;
        services::AbreComParametros(cds, kSqlDiretorioLog,
                                    {services::ParametroTexto(QStringLiteral("NUMERO_DN"), GNumeroDN)});
        const QString pastaLog =
            cds.isEmpty() ? QString() : rtl::trim(cds.field(QStringLiteral("DIRETORIO_LOG")).asString());
        // A value of one character or less after trimming, such as a lone separator, keeps the
        // initial log. The file name is appended directly, so the folder has to come with its
        // separator.
        if (pastaLog.size() > 1) DirLog = services::PastaDoBanco(pastaLog) + kArquivoLog;
        modulo->setArquivoLog(DirLog);

        services::AbreComParametros(cds, kSqlTempoListener, {});
        qint64 intervalo = cds.isEmpty() ? 0 : cds.field(QStringLiteral("TEMPO_LISTENER")).asInteger() * 1000;
        cds.close();
        // A value outside the bounds falls back to the minimum, not to the nearest bound: 3 gives
        // 3000 and 150 gives 150000, and both become 5000, while 60 stays at 60000. An empty table
        // gives 0 and so 5000 as well.
        if (intervalo < kIntervaloMinimo || intervalo > kIntervaloMaximo) intervalo = kIntervaloMinimo;
        GravaLog(QStringLiteral("Monitoramento iniciado em intervalo de ") + QString::number(intervalo / 1000) +
                 QStringLiteral(" segundos."));
        iPvConta = 0;
        modulo->GUtilizaRecover = GUtilizaRecover;
        modulo->Sinaliza_Atividade_Monitor(services::kServicoEscutor, services::kDescricaoEscutor, QString(),
                                           QStringLiteral("A"));
        tmrMonitor.setInterval(int(intervalo));
        tmrMonitor.start();
        passagemDesligada_ = false;
        // The result is not looked at: the service counts as started even when the server did not
        // take the update.
        MarcaMonitorando(true);
        return true;
    } catch (const std::exception &erro) {
        GravaLog(QStringLiteral("Exception ao Iniciar: [") + rpc::errorText(erro) + u']');
        // The failure may come after the timer was armed, so it is stopped before the wait;
        // otherwise a pass could begin on a service that is about to report failure.
        tmrMonitor.stop();
        service::pause(tempos.esperaFalha);
        ReiniciaServico();
        return false;
    }
}

void TUEscutor::stop() {
    try {
        GravaLog(QStringLiteral("Requisição de Parada."));
        // Stopped before the "P" row is written, so that no new pass follows and marks the
        // listener "A" again.
        tmrMonitor.stop();
        // modulo is still null when start() failed before building it.
        if (modulo)
            modulo->Sinaliza_Atividade_Monitor(services::kServicoEscutor, services::kDescricaoEscutor,
                                               QString(), QStringLiteral("P"));
        GravaLog(QStringLiteral("Serviço Parado."));
    } catch (const std::exception &erro) {
        GravaLog(QStringLiteral("Exception ao Parar: [") + rpc::errorText(erro) + u']');
    }
}

void TUEscutor::afterInstall() {
    services::config::ConfiguraInstalacao();
}

// Uses conexao unchecked, so it may be called only after start() has made the connection.
bool TUEscutor::MarcaMonitorando(bool monitorando) {
    return conexao->ExecutaDMLParam(
        {kSqlMonitorando,
         {services::ValorTexto(QStringLiteral("MONITORANDO"),
                               monitorando ? QStringLiteral("S") : QStringLiteral("N"))}});
}

void TUEscutor::SinalizaEscutor() {
    modulo->Sinaliza_Atividade_Monitor(services::kServicoEscutor, services::kDescricaoEscutor, QString(),
                                       QStringLiteral("A"));
    // The heartbeat file is written just for the exact "S". It comes after the row, so an
    // exception from the row leaves the file to age.
    if (GUtilizaRecover == QLatin1String("S")) services::TdmSvColExp::GravaArquivoOK(arquivoRecuperacao);
}

void TUEscutor::tmrMonitorTimer() {
    // Number of the step under way. It goes into the error line, so the log tells where a pass
    // broke off.
    QString passo = QStringLiteral("01");
    try {
        tmrMonitor.stop();
        // The first pass finds 0 and logs, then leaves the counter at 1. The next 99 find 1 to 99
        // and stay quiet; the one that finds 100 logs, resets it and leaves 1 again. The counter
        // thus stays between 1 and 100 after the first pass, and a failed pass does not move it.
        const bool progresso = iPvConta % kLinhasProgresso == 0;
        if (progresso) GravaLog(QStringLiteral("Verificando Atualizações."));
        // Handles its own errors, so the pass goes on even after a failed check has called
        // ReiniciaServico.
        VerificaAtualizacoes();
        if (progresso) GravaLog(QStringLiteral("Verificando Serviços Monitorados."));

        passo = QStringLiteral("10");
        dataset::ClientDataSet &cds = modulo->cdsGenericoI;
        services::AbreComParametros(cds, sPvSQLCollectors,
                                    {services::ParametroTexto(QStringLiteral("NUMERO_DN"), GNumeroDN)});
        if (!cds.isEmpty()) {
            const QString endereco = rtl::trim(cds.field(QStringLiteral("URL_OUVEX")).asString());
            // The address is already copied out, so the module's shared dataset is closed before
            // the module is called again.
            cds.close();
            modulo->Sinaliza_Atividade_Collector(endereco);
        }
        cds.close();
        SinalizaEscutor();

        passo = QStringLiteral("20");
        services::AbreComParametros(cds, sPvSQLBusca, {});
        struct Registro {
            QString processo, consulta, marcas;
        };
        // The rows are copied first because cds belongs to the module that Procura_Envia_OS runs
        // on; the loop then does not depend on what the module does with that dataset.
        QList<Registro> registros;
        for (cds.first(); !cds.eof(); cds.next())
            registros.append({cds.field(QStringLiteral("PROCESSO")).asString(),
                              cds.field(QStringLiteral("SQL_LISTENER")).asString(),
                              cds.field(QStringLiteral("SQL_LISTENER_UPDATE")).asString()});
        cds.close();
        passo = QStringLiteral("21");
        for (const Registro &r : registros) {
            // Leaves the remaining records for later; the steps after the loop still run.
            if (modulo->ParadaSolicitada()) break;
            passo = QStringLiteral("22");
            if (progresso) GravaLog(QStringLiteral("Processo [") + r.processo + u']');
            passo = QStringLiteral("23");
            try {
                if (modulo->Procura_Envia_OS(r.consulta, r.marcas, r.processo)) {
                    passo = QStringLiteral("24");
                    GravaLog(QStringLiteral("Gravou QXS_COMANDO - Processo [") + r.processo + u']');
                    // A long pass that keeps producing commands renews the time with each record
                    // and so does not count as hung.
                    bPvUltimaLeitura = rtl::now();
                }
            } catch (const services::ErroConfiguracaoEscuta &erro) {
                // One record at fault: the others are served, and its rows wait until it is mended.
                GravaLog(kErroListener + QStringLiteral("23 - ") + QString::fromStdString(erro.what()) + u']');
            }
            passo = QStringLiteral("25");
        }
        passo = QStringLiteral("30");
        if (progresso) iPvConta = 0;
        ++iPvConta;
        passo = QStringLiteral("40");
        tmrMonitor.start();
        // The update check of this same pass, or the guard, may have set the flag. The timer is
        // armed again here, so the watch may vouch for the pass once more.
        passagemDesligada_ = false;
        bPvUltimaLeitura = rtl::now();
    } catch (const std::exception &erro) {
        // The timer is not armed on this path; what follows depends on ReiniciaServico.
        GravaLog(kErroListener + passo + QStringLiteral(" - ") + rpc::errorText(erro) + u']');
        ReiniciaServico();
    }
}

bool TUEscutor::PassagemParada() const {
    // Strictly later than the limit: with 180 seconds, a pass that ended exactly 180 seconds ago
    // is not yet stalled.
    return rtl::now() > bPvUltimaLeitura + tempos.limiteTravamento / kSegundosDia;
}

void TUEscutor::tmrMonitorWSTimer() {
    if (!modulo) return;
    try {
        // Nothing to do while the last monitor write is at most limiteMonitor seconds old, so
        // passes that write often enough keep the watch idle.
        if (rtl::now() <= modulo->tPbUltMon + tempos.limiteMonitor / kSegundosDia) return;
        // The collector is signalled with an empty address, and this happens even when the
        // listener itself is no longer vouched for.
        modulo->Sinaliza_Atividade_Collector(QString());
        // A stalled pass, or one switched off for good, leaves the listener's row and heartbeat to age, so
        // that the recovery service and the monitors see that it no longer listens.
        if (!PassagemParada() && !passagemDesligada_) SinalizaEscutor();
    } catch (const std::exception &erro) {
        // An error is just logged. The timer repeats, so the next tick tries again.
        GravaLog(rpc::errorText(erro));
    }
}

void TUEscutor::tmrTravamentoTimer() {
    // Checked every 60 seconds by default against a limit of 180, so a stall is noticed up to a
    // minute after the limit. While it lasts, each tick calls ReiniciaServico again.
    if (modulo && PassagemParada()) ReiniciaServico();
}

void TUEscutor::AvisoAtualizacao(const QString &texto) {
    // Missing lists and refused paths share this counter. With 100, calls 1, 101 and 201 are
    // logged, whichever kind they are; avisosLista must not be 0.
    if (avisos_++ % tempos.avisosLista == 0)
        GravaLog(QStringLiteral("Exception ao verficar atualizações: [") + texto + u']');
}

// Stops at the first refused path, so one warning names one path even if several would fail.
bool TUEscutor::Confiavel(const QStringList &caminhos) {
    for (const QString &caminho : caminhos) {
        if (SoDoServico(caminho)) continue;
        AvisoAtualizacao(QStringLiteral("Atualização recusada: [") + caminho +
                         QStringLiteral("] pertence a outra conta ou outra conta pode alterá-lo."));
        return false;
    }
    return true;
}

void TUEscutor::VerificaAtualizacoes() {
    // After an update has been found the check stays off until start() clears the flag.
    if (bLcAtualiza) return;
    try {
        dataset::ClientDataSet &cds = modulo->cdsGenericoI;
        services::AbreComParametros(cds, kSqlPastasAtualizacao,
                                    {services::ParametroTexto(QStringLiteral("NUMERO_DN"), GNumeroDN)});
        // Reads the open row, so all three folders must be fetched before cds is closed. Without a
        // row each one becomes the root.
        const auto pasta = [&cds](const char *coluna) {
            return PastaLocal(cds.isEmpty() ? QString() : cds.field(QLatin1String(coluna)).asString());
        };
        const QString atualiza = pasta("PASTA_ATUALIZA_QXS");
        const QString programa = pasta("PASTA_PROGRAMA_QXS");
        const QString web = pasta("PASTA_SERVICO_WEB_QXS");
        cds.close();
        // Besides answering, this call may copy a newer updater into the program folder. The
        // ownership check below therefore looks at the updater as it is after that copy.
        if (!ExistemAtualizacoes(atualiza, programa, web)) return;
        const QString atualizador = programa + u'/' + kAtualizador;
        if (!Confiavel({atualizador})) return;
        // From here on ReiniciaServico writes a script without the start, whatever the recovery
        // setting says.
        bLcAtualiza = true;
        QString erro;
        if (!iniciaAtualizador(atualizador, {QStringLiteral("/AUT=S"), QStringLiteral("/DN=") + GNumeroDN},
                               &erro))
            GravaLog(QStringLiteral("Exception ao verficar atualizações: [") + erro + u']');
    } catch (const common::ErroListaAusente &erro) {
        // A missing list is logged at the reduced rate and the pass goes on; other errors are
        // logged each time and also lead to ReiniciaServico.
        AvisoAtualizacao(QString::fromStdString(erro.what()));
    } catch (const std::exception &erro) {
        GravaLog(QStringLiteral("Exception ao verficar atualizações: [") + rpc::errorText(erro) + u']');
        ReiniciaServico();
    }
}

bool TUEscutor::ExistemAtualizacoes(const QString &pastaAtualiza, const QString &pastaPrograma,
                                    const QString &pastaWeb) {
    const common::ListaPacote lista = common::LeListaPacote(pastaAtualiza + u'/' + common::kListaDN);
    // Folders that another account may change are not compared at all: nothing of them is copied or run.
    if (!Confiavel({pastaAtualiza, pastaPrograma})) return false;
    const QString novoAtualizador = pastaAtualiza + u'/' + kAtualizador;
    const QString atualizador = pastaPrograma + u'/' + kAtualizador;
    // The index just bounds the attempts by the number of application entries, so an empty list
    // copies no updater. After each copy the times are compared again, and the loop ends once the
    // source is no longer newer.
    for (qsizetype i = 0; i < lista.aplicacao.size(); ++i) {
        if (!MaisNovo(novoAtualizador, atualizador)) break;
        GravaLog(DataLinha(novoAtualizador));
        GravaLog(DataLinha(atualizador));
        // The folders were checked above, but the file in them may still belong to another
        // account.
        if (!Confiavel({novoAtualizador})) break;
        const files::CopyResult copia = files::copyFile(novoAtualizador, atualizador);
        if (!copia.ok) {
            GravaLog(QStringLiteral("Exception ao verficar atualizações: [") + copia.error + u']');
            // A failed copy ends just this loop; the listed files are still compared, and the
            // installed updater may still be started for them.
            break;
        }
    }
    // Only the names the updater copies are compared: any other would start it again at every pass.
    for (const QString &arquivo : lista.aplicacao) {
        if (!common::NomeArquivoSimples(arquivo)) continue;
        const QString novo = pastaAtualiza + u'/' + arquivo;
        const QString instalado = pastaPrograma + u'/' + arquivo;
        if (!MaisNovo(novo, instalado)) continue;
        GravaLog(DataLinha(novo));
        GravaLog(DataLinha(instalado));
        // One newer program file settles the answer, so the web files are then neither compared
        // nor logged.
        return true;
    }
    // The web files are gone through to the end, so that the log names each newer one.
    bool resultado = false;
    for (const QString &arquivo : lista.web) {
        if (!common::NomeArquivoSimples(arquivo)) continue;
        const QString novo = pastaAtualiza + u'/' + arquivo;
        const QString instalado = pastaWeb + u'/' + arquivo;
        if (!MaisNovo(novo, instalado)) continue;
        GravaLog(DataLinha(novo));
        GravaLog(DataLinha(instalado));
        resultado = true;
    }
    return resultado;
}

void TUEscutor::ReiniciaServico() {
    // Done in each mode: after this call no pass follows unless the timer is armed again.
    tmrMonitor.stop();
    // "N" without an update writes the full script; any other setting without an update, "S" or
    // empty alike, runs none; an update under way writes the script without the start.
    if (GUtilizaRecover != QLatin1String("N") && !bLcAtualiza) {
        // No script restarts the listener and nothing in this process starts the pass again: the watch no
        // longer vouches for it, and with "S" the recovery service restarts it once its heartbeat has aged.
        passagemDesligada_ = true;
        return;
    }
    try {
        service::ShellScript script;
        // The steps run from a script because they end this very process: stop, a pause for it to
        // finish by itself, then the kill by program path for one that hangs.
        script.svc({QStringLiteral("sc"), QStringLiteral("stop"), kNomeServico})
            .pause(tempos.pausaParada)
            .svc({QStringLiteral("taskkill"), QStringLiteral("/F"), QStringLiteral("/IM"),
                  QCoreApplication::applicationFilePath()});
        // With an update under way the updater starts the services when it has finished.
        if (!bLcAtualiza)
            script.pause(tempos.pausaInicio).svc({QStringLiteral("sc"), QStringLiteral("start"), kNomeServico});
        // The script lies beside the current log, so its folder changes once start() has read
        // DIRETORIO_LOG.
        executaScript(QFileInfo(DirLog).absolutePath() + u'/' + kScriptReinicio, script);
    } catch (const std::exception &) {
        // Errors of the restart script are ignored.
    }
}

}  // namespace qxs::escutor
