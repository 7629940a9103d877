#pragma once

// Guardio: after a login against the DMS users, the sessions connected to the application server (one row per
// client program, those without a user name left out), refreshed on a timer, with the server's start time and
// process count; a session can be dropped, its SQL trace switched on or off and the trace opened in a text
// editor. GuardioLogica holds the connection module, the proxy of TdmQxSS and the users table; TfrmPrincipal
// (guardio_janela.h) shows them. Errors of the server calls are not caught here: the program's error dialog
// shows them and the timer goes on; the next call after the connection was closed opens a new one.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

#include "client/conexao_qxszk.h"
#include "monitor/arquivo_conexao.h"
#include "client/qxss_client.h"
#include "config/apl_qxs.h"
#include "dataset/client_data_set.h"

namespace qxs::monitor {

inline const QString kTituloGuardio = QStringLiteral("Monitor Serviço DataSnap Server");
// The machine setting naming the text editor that opens a trace (default "xdg-open").
inline constexpr const char *kChaveGuardio = "Software\\Qorv\\Guardio";
inline constexpr const char *kValorEditorTexto = "EditorTexto";
inline const QString kEditorPadrao = QStringLiteral("xdg-open");
inline constexpr int kIntervaloGuardioPadrao = 60;

// The interval answered in the "Intervalo de Atualização" box, in seconds: nullopt (cancelled) keeps the
// current one; a text that is not a whole number gives 60; then kept within 3..300.
int intervaloGuardio(const std::optional<QString> &resposta, int atual);

// The trace file of a session: "monitor" + ID + "Client.txt".
QString nomeArquivoTrace(const QString &id);
// Writes the bytes whole to the file, made anew with mode 0600 and never through a symbolic link; false when it
// cannot be written.
bool gravaArquivoTrace(const QString &caminho, const QByteArray &bytes);

// `TdmServerInterfaceGUI`: the in-memory users table `cdsUsuarios` (ID, USER_NAME 100, COMPUTER_NAME 100,
// COMPUTER_IP 20, HORA_CONEXAO 20, ULTIMA_REQUISICAO 20, DATA_COMPILA 30), ordered by ID, rows without a user
// name filtered out.
class TdmServerInterfaceGUI {
public:
    TdmServerInterfaceGUI();
    // Replaces the rows with the server's packet; the order and the filter stay.
    void carrega(const QCborValue &pacote);
    dataset::ClientDataSet cdsUsuarios;

private:
    void ordenaEFiltra();
};

struct OpcoesGuardio {
    QString pasta;          // conexao.dat and conexaopar.dat; empty: the executable's folder
    QString pastaTrace;     // empty: the current folder
    QStringList argumentos; // the program's arguments (the command-line login)
    std::chrono::milliseconds esperaKick{200};
    std::optional<client::TIdIPWatch::Opcoes> ip;
};

class GuardioLogica : public QObject {
    Q_OBJECT

public:
    explicit GuardioLogica(OpcoesGuardio opcoes = {}, QObject *parent = nullptr);
    ~GuardioLogica() override;

    // Steps 2 to 9 of the start-up; false when the program must end (conexao.dat missing, login failed).
    bool FormShow();
    bool CarregaParametros();
    bool ExecutaLogin();
    void CriaProxyServidor();

    // The refresh (the timer, "Atualiza Grid", after a kick).
    void Timer1Timer();
    // The menu; `id` is the selected row's ID, nullopt when the grid has no row.
    void KickUsurio1Click(std::optional<qint32> id);
    void HabilitaMonitor1Click(std::optional<qint32> id);
    void DesabilitaMonitor1Click(std::optional<qint32> id);
    void VisualizarMonitor1Click(std::optional<qint32> id);
    void IntervaloAtualizao1Click();

    QTimer &Timer1() { return Timer1_; }
    TdmServerInterfaceGUI *dm() { return dm_.get(); }
    client::TdmConexaoQxSZK &modulo() { return *dmConexao_; }
    config::TAplQxS &apl() { return apl_; }

    ConexaoMonitor conexao;
    std::unique_ptr<client::TdmQxSSClient> xPbQxSSSC;

signals:
    void painel(const QString &texto);
    void inicio(const QString &texto);
    void processos(const QString &texto);
    // The grid shows the users table from now on.
    void gradeLigada(dataset::ClientDataSet *usuarios);

private:
    client::TdmQxSSClient &proxy();
    // A closed connection (the server restarted, the session dropped) is replaced by a new one and a new proxy;
    // throws the connection's error when the server cannot be reached.
    void reabreConexao();
    // The status panel; "  [Conexão OK]" only while the connection is open.
    void mostraPainel();
    // A server call of the refresh or the menu: on a connection opened anew when the last one was closed,
    // the status panel shown afterwards, whether the call worked or not (its error goes on to the caller).
    template <class Acao>
    void noServidor(Acao acao);

    OpcoesGuardio opcoes_;
    QString pasta_;
    config::TAplQxS apl_;
    std::unique_ptr<client::TdmConexaoQxSZK> dmConexao_;
    std::unique_ptr<TdmServerInterfaceGUI> dm_;
    QTimer Timer1_;
};

}  // namespace qxs::monitor
