/*
 * Watches the status of services listed in a remote database and reports those that stop. FormShow
 * loads the parameters, opens dmConexao_ and starts two timers: tmrHoraTimer shows the server's
 * clock and so probes the connection, while tmrMonitorTimer rereads cdsMonitor and has
 * VerificaServicos compare the rows with the last known status. A stopped service goes out through
 * engine_, then as rows in ger_mensagem, and at the least into the log. The handlers coordinate
 * through bPvTentandoConexao (no connection yet), bPvParouMonitor (monitoring suspended) and
 * ocupado_ (a pass is running). FormShow has to come first, since the timer handlers use
 * dmConexao_ without a null check.
 */
#include "monitor/vigilo.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QThread>

#include "common/log_file.h"
#include "files/drive_path.h"
#include "rtl/clock.h"
#include "rtl/datetime_format.h"
#include "monitor/arquivo_conexao.h"
#include "utility/dialogs.h"

namespace qxs::monitor {

namespace {

const QString kSqlTempoMonitor = QStringLiteral("select tempo_monitor from qxs_parametros_servico");
const QString kSqlUsuariosMensagem = QStringLiteral("select usuarios_mensagem from qxs_parametros_servico");
const QString kSqlMensagem =
    QStringLiteral("select dta_mensagem, usuario_origem, usuario_destino,  assunto, mensagem, situacao, "
                   "situacao_origem  from ger_mensagem where dta_mensagem is null");
const QString kTabelaMensagem = QStringLiteral("ger_mensagem");
const QString kAssuntoMensagem = QStringLiteral("Serviços Integração ZK");
const QString kAlertaPerdido = QStringLiteral("Alerta sem e-mail nem mensagem interna: ");

// Keeps the work marked as under way while it runs, also when it raises.
class Ocupado {
public:
    explicit Ocupado(int &contador) : contador_(contador) { ++contador_; }
    ~Ocupado() { --contador_; }
    Ocupado(const Ocupado &) = delete;
    Ocupado &operator=(const Ocupado &) = delete;

private:
    // A count and not a flag, because marks nest: tmrMonitorTimer holds one while VerificaServicos
    // takes another, so the value reaches 2 and the inner release still leaves the work marked as
    // under way.
    int &contador_;
};

}  // namespace

// The initialisers read opcoes_ and not the parameter, which has been moved from by then, so
// opcoes_ has to be declared before pasta_, arquivoLog_ and engine_ in the class.
VigiloLogica::VigiloLogica(OpcoesVigilo opcoes, QObject *parent)
    : QObject(parent),
      opcoes_(std::move(opcoes)),
      pasta_(opcoes_.pasta.isEmpty() ? QCoreApplication::applicationDirPath() : opcoes_.pasta),
      arquivoLog_(opcoes_.arquivoLog.isEmpty() ? files::drivePath(kLogVigilo) : opcoes_.arquivoLog),
      engine_(opcoes_.limitesSmtp) {
    tmrHora_.setObjectName(QStringLiteral("tmrHora"));
    tmrMonitor_.setObjectName(QStringLiteral("tmrMonitor"));
    tmrHora_.setInterval(int(opcoes_.relogio.count()));
    connect(&tmrHora_, &QTimer::timeout, this, &VigiloLogica::tmrHoraTimer);
    connect(&tmrMonitor_, &QTimer::timeout, this, &VigiloLogica::tmrMonitorTimer);
}

VigiloLogica::~VigiloLogica() {
    tmrHora_.stop();
    tmrMonitor_.stop();
}

std::unique_ptr<client::TdmConexaoQxSZK> VigiloLogica::novoModulo(bool mostraErro) {
    return moduloMonitor(pasta_, mostraErro, opcoes_.ip);
}

// Blocks the calling thread; no timer or window event is handled until it returns.
void VigiloLogica::pausa(std::chrono::milliseconds tempo) {
    QThread::msleep(static_cast<unsigned long>(tempo.count()));
}

// Returns false, with neither timer started, when the parameters, the module or the first
// connection fail. Once connected, a failing query is only logged and monitoring starts all the
// same.
bool VigiloLogica::FormShow() {
    conexao = {};
    try {
        if (!CarregaParametros()) return false;
        dmConexao_ = novoModulo(true);
    } catch (const std::exception &erro) {
        utility::mostraErro(QString::fromUtf8(erro.what()));
        return false;
    }
    if (!TentaConexao()) {
        utility::mostraErro(kSemConexaoBanco);
        return false;
    }
    // Stays -1 if the query raises; intervaloMonitor turns that into its longest interval.
    qint32 tempo = -1;
    try {
        tempo = dmConexao_->ExecutaSQLInteger(kSqlTempoMonitor);
        CarregaUsuariosMensagem();
        // The first rows become the baseline, so a service that is already stopped at this point
        // raises no alert in later passes.
        AtualizaListasStatus();
    } catch (const std::exception &erro) {
        GravaLogMonitor(QString::fromUtf8(erro.what()));
    }
    tmrMonitor_.setInterval(intervaloMonitor(tempo));
    tmrMonitor_.start();
    bPvParouMonitor = false;
    // Called directly to show the clock without waiting for an interval; its last step is what
    // starts tmrHora_.
    tmrHoraTimer();
    return true;
}

bool VigiloLogica::CarregaParametros() {
    const auto arquivo = LeArquivoConexao(pasta_);
    if (!arquivo) return false;
    conexao = ConexaoMonitor::de(*arquivo);
    apl_.LoginPadrao = arquivo->LoginPadrao;
    apl_.SenhaPadrao = arquivo->SenhaPadrao;
    DNsAMonitorar = leDNsMonitorar(QDir(pasta_).filePath(kArquivoVigiloIni));
    dealers_ = entradasDNs(DNsAMonitorar);
    return true;
}

// Succeeds only if the connection test passes and cdsMonitor opens. A failure leaves
// bPvTentandoConexao set, which makes tmrHoraTimer call this again on each tick.
bool VigiloLogica::TentaConexao() {
    GravaLogMonitor(QStringLiteral("Tentando conectar..."));
    GravaLogMonitor(QStringLiteral("DataBase: [") + conexao.DataBase + QStringLiteral("] Host [") + conexao.Host +
                    QStringLiteral("] BD [") + conexao.BancoDados + QStringLiteral("] Usuario [") +
                    conexao.UsuarioBD + QStringLiteral("] Porta [") + conexao.Porta + QStringLiteral("]"));
    bool ok = false;
    try {
        ok = dmConexao_->TestaConexaoBD(conexao.argumentos());
        if (ok) {
            dmConexao_->cdsMonitor.close();
            dmConexao_->cdsMonitor.open();
        }
    } catch (const std::exception &erro) {
        // With ok still true, the test had passed and opening cdsMonitor raised, so that error is
        // the one to report. Otherwise the text already in sPbMensagem is kept.
        if (ok) dmConexao_->sPbMensagem = QString::fromUtf8(erro.what());
        ok = false;
    }
    if (!ok) {
        emit painel(QStringLiteral("Sem conexão..."));
        GravaLogMonitor(QStringLiteral("Tentou conectar e não conseguiu... - ") + dmConexao_->sPbMensagem);
        bPvTentandoConexao = true;
        emit refreshHabilitado(false);
        return false;
    }
    emit painel(conexao.textoPainel(dmConexao_->sPbDatabaseRemoto, true));
    aplicaFiltro();
    emit gradeLigada(&dmConexao_->cdsMonitor);
    emit refreshHabilitado(true);
    bPvTentandoConexao = false;
    return true;
}

void VigiloLogica::aplicaFiltro() {
    if (!dmConexao_) return;
    dataset::ClientDataSet &cds = dmConexao_->cdsMonitor;
    QSet<QString> numeros;
    for (const QString &d : dealers_)
        if (!d.isEmpty()) numeros.insert(d);
    cds.setFilter([numeros](const dataset::RecordView &linha) {
        return numeros.contains(linha.asString(QStringLiteral("NUMERO_DN")));
    });
    cds.setFiltered(!todos_ && !dealers_.isEmpty());
}

void VigiloLogica::tmrHoraTimer() {
    // Stopped here and started at the end, so the interval counts from the end of the work and a
    // slow query or reconnection can't be overlapped by the next tick.
    tmrHora_.stop();
    if (bPvTentandoConexao) TentaConexao();
    // Tested again because the TentaConexao just above may have cleared the flag; the clock is
    // then read in the same tick.
    if (!bPvTentandoConexao) {
        try {
            const double agora = dmConexao_->ExecutaSQLFloat(sqlRelogio(dmConexao_->sPbBancoRemoto));
            emit relogio(rtl::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), agora));
            // A successful query proves the connection is back, so this is where a suspended
            // monitor resumes.
            if (bPvParouMonitor) {
                tmrMonitor_.start();
                bPvParouMonitor = false;
            }
        } catch (const std::exception &) {
            // While a pass is under way the failure is left alone: ReconectaBanco would destroy
            // the dmConexao_ that the pass is still using.
            if (ocupado_ == 0) {
                tmrMonitor_.stop();
                bPvParouMonitor = true;
                pausa(opcoes_.pausaDesconexao);
                GravaLogMonitor(QStringLiteral("Detectou desconexão em tmrHoraTimer"));
                ReconectaBanco();
            }
        }
    }
    tmrHora_.start();
}

void VigiloLogica::tmrMonitorTimer() {
    tmrMonitor_.stop();
    // Returns with the timer stopped; tmrHoraTimer starts it again once its clock query succeeds.
    if (bPvParouMonitor || bPvTentandoConexao) return;
    if (ocupado_ > 0) {  // an alert of the last pass is still on its way
        tmrMonitor_.start();
        return;
    }
    try {
        {
            const Ocupado marca(ocupado_);
            dmConexao_->cdsMonitor.close();
            dmConexao_->cdsMonitor.open();
            VerificaServicos();
        }
        tmrMonitor_.start();
    } catch (const std::exception &) {
        // Set before reconnecting, because ReconectaBanco starts tmrMonitor_ itself: a tick that
        // comes before the clock query has confirmed the connection then returns at once.
        bPvParouMonitor = true;
        GravaLogMonitor(QStringLiteral("Detectou desconexão em tmrMonitorTimer"));
        ReconectaBanco();
    }
}

void VigiloLogica::btnRefreshClick() {
    if (ocupado_ > 0) return;
    if (bPvTentandoConexao) {
        if (!TentaConexao()) emit refreshHabilitado(false);
        return;
    }
    tmrMonitor_.stop();
    try {
        const Ocupado marca(ocupado_);
        dmConexao_->cdsMonitor.close();
        dmConexao_->cdsMonitor.open();
        VerificaServicos();
    } catch (const std::exception &) {
        // Only the button is disabled. The monitor timer starts again below, and if its next pass
        // fails too, that pass reconnects, and a successful TentaConexao enables the button.
        emit refreshHabilitado(false);
    }
    tmrMonitor_.start();
}

void VigiloLogica::chkTodosClick(bool todos) {
    todos_ = todos;
    aplicaFiltro();
}

void VigiloLogica::FormClose() {
    tmrHora_.stop();
    tmrMonitor_.stop();
}

void VigiloLogica::ReconectaBanco() {
    GravaLogMonitor(QStringLiteral("Vai tentar reconectar banco"));
    tmrHora_.stop();
    tmrMonitor_.stop();
    // The grid's model refers to cdsMonitor inside dmConexao_, so it has to be dropped before the
    // reset destroys the dataset.
    emit gradeLigada(nullptr);
    dmConexao_.reset();
    pausa(opcoes_.pausaReconexao);
    GravaLogMonitor(QStringLiteral("Dormiu 1000"));
    try {
        dmConexao_ = novoModulo(false);
    } catch (const std::exception &erro) {
        GravaLogMonitor(QString::fromUtf8(erro.what()));
        // A module with default options keeps dmConexao_ non-null, as TentaConexao and the timers
        // dereference it.
        dmConexao_ = std::make_unique<client::TdmConexaoQxSZK>(client::OpcoesConexaoQxSZK{});
    }
    GravaLogMonitor(QStringLiteral("Recriou dmConexao"));
    // The result needs no check: on failure bPvTentandoConexao stays set and tmrHoraTimer keeps
    // trying.
    TentaConexao();
    tmrHora_.start();
    tmrMonitor_.start();
}

QList<LinhaStatus> VigiloLogica::linhasVisiveis() {
    QList<LinhaStatus> linhas;
    dataset::ClientDataSet &cds = dmConexao_->cdsMonitor;
    if (!cds.isActive()) return linhas;
    const int dn = cds.field(QStringLiteral("NUMERO_DN")).index();
    const int servico = cds.field(QStringLiteral("SERVICO")).index();
    const int status = cds.field(QStringLiteral("STATUS_CALC")).index();
    for (int linha = 0; linha < cds.recordCount(); ++linha)
        linhas.append({chaveServico(cds.valueAt(linha, dn).toString(), cds.valueAt(linha, servico).toString()),
                       cds.valueAt(linha, status).toString()});
    return linhas;
}

// Compares and rebuilds from one copy of the rows, so the lists end up matching what was alerted,
// even if the dataset changes while alerts are sent. The rebuild comes last: if sending raises,
// the old lists stay and the next pass finds the same stops again.
void VigiloLogica::VerificaServicos() {
    const Ocupado marca(ocupado_);
    const QList<LinhaStatus> linhas = linhasVisiveis();
    const ListasStatus::Verificacao v = listas_.verifica(linhas);
    for (const QString &alerta : v.alertas) EnviaAlerta(alerta);
    if (v.reconstruir) listas_.atualiza(linhas);
}

void VigiloLogica::AtualizaListasStatus() { listas_.atualiza(linhasVisiveis()); }

void VigiloLogica::CarregaUsuariosMensagem() {
    usuariosMensagem_ = divideUsuariosMensagem(dmConexao_->ExecutaSQLString(kSqlUsuariosMensagem));
}

// Settings are reloaded for each alert, so a change saved in the dialog counts from the next one.
// A negative result from the engine falls back to the internal message.
void VigiloLogica::EnviaAlerta(const QString &texto) {
    engine_.CarregaConfiguracao();
    if (engine_.EnviaMensagens(texto) < 0) GravaMensagemInterna(texto);
}

// Adds one row per user in usuariosMensagem_, from last to first. Exceptions end here, so a
// failure to write isn't taken for a lost connection by the calling pass. If no row was posted,
// the alert's text goes to the log.
void VigiloLogica::GravaMensagemInterna(const QString &texto) {
    bool gravou = false;
    try {
        std::unique_ptr<dataset::ClientDataSet> cds;
        if (!usuariosMensagem_.isEmpty() && dmConexao_ &&
            dmConexao_->RetornaDataset(cds, kSqlMensagem, kTabelaMensagem) && cds) {
            for (qsizetype i = usuariosMensagem_.size() - 1; i >= 0; --i) {
                cds->append();
                cds->field(QStringLiteral("DTA_MENSAGEM")).setAsDateTime(rtl::now());
                cds->field(QStringLiteral("USUARIO_ORIGEM")).setValue(db::Value(0));
                cds->field(QStringLiteral("USUARIO_DESTINO")).setValue(db::Value(numeroUsuario(usuariosMensagem_[i])));
                cds->field(QStringLiteral("ASSUNTO")).setAsString(kAssuntoMensagem);
                cds->field(QStringLiteral("MENSAGEM")).setAsString(texto);
                cds->field(QStringLiteral("SITUACAO")).setAsString(QStringLiteral("N"));
                cds->post();
                gravou = true;
            }
        }
    } catch (const std::exception &erro) {
        GravaLogMonitor(QString::fromUtf8(erro.what()));
    }
    if (!gravou) GravaLogMonitor(kAlertaPerdido + texto);
}

void VigiloLogica::GravaLogMonitor(const QString &texto) {
    common::GravaLogArquivo(arquivoLog_, texto, kPrefixoLogVigilo, kLogsVigiloMantidos);
}

}  // namespace qxs::monitor
