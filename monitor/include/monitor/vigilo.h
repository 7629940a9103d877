#pragma once

// Vigilo: the heartbeat rows of every dealer's services from the application server's status monitor, the
// database's clock, and an alert (by e-mail, or as internal DMS messages to the users of USUARIOS_MENSAGEM)
// each time a service leaves the active status. VigiloLogica holds the connection module, the timers, the
// alert lists and the log; TfrmVigilo (vigilo_janela.h) shows it.
//
// The alert rule reads STATUS_CALC, the status the grid shows (a service whose heartbeat stopped shows "P"
// there even when it never wrote it). A disconnection seen while an alert is on its way or a refresh walks
// the rows waits for the next clock tick, since the connection module cannot be replaced under that work.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "client/conexao_qxszk.h"
#include "monitor/arquivo_conexao.h"
#include "config/apl_qxs.h"
#include "monitor/msg_engine.h"
#include "monitor/vigilo_regras.h"

namespace qxs::monitor {

inline const QString kArquivoVigiloIni = QStringLiteral("Vigilo.ini");
inline const QString kLogVigilo = QStringLiteral("C:\\Temp\\LogQxS.txt");
inline const QString kPrefixoLogVigilo = QStringLiteral("SvQxSLog");
inline constexpr int kLogsVigiloMantidos = 5;
inline const QString kSemConexaoBanco =
    QStringLiteral("Sem conexão com banco de dados!\r\nVerifique servidor e parâmetros de conexão.");

struct OpcoesVigilo {
    QString pasta;  // where conexao.dat, conexaopar.dat and Vigilo.ini are; empty: the executable's folder
    QString arquivoLog;  // empty: C:\Temp\LogQxS.txt under the drive root
    std::chrono::milliseconds relogio{5000};
    std::chrono::milliseconds pausaDesconexao{2000};
    std::chrono::milliseconds pausaReconexao{1000};
    LimitesSmtp limitesSmtp;
    // The connection module's IP watcher and names (tests).
    std::optional<client::TIdIPWatch::Opcoes> ip;
};

class VigiloLogica : public QObject {
    Q_OBJECT

public:
    explicit VigiloLogica(OpcoesVigilo opcoes = {}, QObject *parent = nullptr);
    ~VigiloLogica() override;

    // The start-up; false when the program must end (the reason was shown).
    bool FormShow();
    void tmrHoraTimer();
    void tmrMonitorTimer();
    void btnRefreshClick();
    void chkTodosClick(bool todos);
    void FormClose();

    // Reads conexao.dat and Vigilo.ini; false (after the dialog) when conexao.dat is missing.
    bool CarregaParametros();
    bool TentaConexao();
    void ReconectaBanco();
    void VerificaServicos();
    void AtualizaListasStatus();
    void CarregaUsuariosMensagem();
    void EnviaAlerta(const QString &texto);
    void GravaMensagemInterna(const QString &texto);
    void GravaLogMonitor(const QString &texto);

    client::TdmConexaoQxSZK *modulo() { return dmConexao_.get(); }
    TfrmMsgEngine &engine() { return engine_; }
    QTimer &tmrHora() { return tmrHora_; }
    QTimer &tmrMonitor() { return tmrMonitor_; }
    const QStringList &dealers() const { return dealers_; }
    const QStringList &usuariosMensagem() const { return usuariosMensagem_; }
    QString arquivoLog() const { return arquivoLog_; }
    bool todosHabilitado() const { return !dealers_.isEmpty(); }
    QString textoEdtDNS() const { return textoDNs(dealers_); }

    // The session object: Vigilo logs nobody in; it keeps conexao.dat's default login and password.
    config::TAplQxS &apl() { return apl_; }

    ConexaoMonitor conexao;
    QString DNsAMonitorar;
    bool bPvParouMonitor = false;
    bool bPvTentandoConexao = false;

signals:
    void painel(const QString &texto);
    void relogio(const QString &texto);
    void refreshHabilitado(bool habilitado);
    // The grid shows the module's cdsMonitor from now on, or nothing (before the module goes).
    void gradeLigada(dataset::ClientDataSet *monitor);

private:
    QList<LinhaStatus> linhasVisiveis();
    void aplicaFiltro();
    std::unique_ptr<client::TdmConexaoQxSZK> novoModulo(bool mostraErro);
    void pausa(std::chrono::milliseconds tempo);

    OpcoesVigilo opcoes_;
    config::TAplQxS apl_;
    QString pasta_;
    QString arquivoLog_;
    std::unique_ptr<client::TdmConexaoQxSZK> dmConexao_;
    TfrmMsgEngine engine_;
    QTimer tmrHora_;
    QTimer tmrMonitor_;
    ListasStatus listas_;
    QStringList dealers_;
    QStringList usuariosMensagem_;
    bool todos_ = false;
    int ocupado_ = 0;  // > 0 while a refresh or an alert is under way
};

}  // namespace qxs::monitor
