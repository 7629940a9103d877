#pragma once

// `TdmConexaoQxSZK`: the one module through which every client program reaches the application server.
// It holds the connection `ConexaoBD`, the proxy `xPbConexaoSC` of `TdmConexaoMestrio`, the provider
// connections to `TdmConexaoMestrio` and `TdmQxSS`, the query set `cdsConsulta`, the status-monitor set
// `cdsMonitor` and the IP watcher. Its operations forward to `TdmConexaoMestrio`; three do work of their
// own: `TestaConexaoBD` (connect and identify), `RetornaDataset` (a query's rows in a set of the caller's
// that saves its own edits) and `ApplyUpdatesMem` (send a set's pending changes).
//
// One module per program, used by one thread; every call blocks until the server answers. The module
// never logs or shows the pair's password.

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "client/conexao_mestrio_client.h"
#include "client/ip_watch.h"
#include "client/parametros_conexao.h"
#include "dataset/client_data_set.h"
#include "dataset/field.h"
#include "db/value.h"
#include "rpc/client.h"

namespace qxs::client {

inline const QString kUsuarioDesconhecido = QStringLiteral("Usuário desconhecido");
inline const QString kErroDataSnap = QStringLiteral("Erro ao DataSnap/Banco de Dados!");
inline const QString kErroGravarRegistro = QStringLiteral("Erro ao gravar registro. ");
// What the connection uses when the kind is not "DATASNAP".
inline const QString kHostArmazenado = QStringLiteral("localhost");
inline constexpr quint16 kPortaArmazenada = 255;

using TratadorReconcilia =
    std::function<dataset::ReconcileAction(dataset::ClientDataSet &, const dataset::ReconcileError &)>;

struct OpcoesConexaoQxSZK {
    // The installation's pair: leParArquivo() in GUI programs, leParRegistro() in services.
    ParRemoto par;
    // Programs with a main window show the connection error in a dialog; services show nothing.
    bool mostraErroConexao = false;
    // The IP watcher; Semeio's build keeps no history (an empty file name).
    TIdIPWatch::Opcoes ip{{}, std::chrono::milliseconds(1000), TIdIPWatch::arquivoHistoricoPadrao()};
    // nullopt: the running executable's file name; the computer's network name.
    std::optional<QString> nomeExecutavel;
    std::optional<QString> nomeComputador;
    // The reconcile dialog of GUI programs; empty: the change is skipped (stays in the change log).
    TratadorReconcilia reconcilia;
};

// The arguments of TestaConexaoBD, by name: pBanco is the server's host, pDataBase the connection kind
// and pPorta the port; pHost, pUsuario and pSenha are accepted and not used.
struct ArgumentosConexao {
    QString pBanco{};
    QString pHost{};
    QString pDataBase{};
    QString pUsuario{};
    QString pSenha{};
    QString pPorta{};
};

// A statement with its parameters for ExecutaDMLParam: the parameters in the order of the statement,
// each with its field type and value (Booleans as 0 or 1).
struct ParametroSql {
    QString nome;
    dataset::FieldType tipo = dataset::FieldType::String;
    db::Value valor;
};
struct ComandoSql {
    QString comando;
    QList<ParametroSql> parametros;
};

class TdmConexaoQxSZK {
public:
    explicit TdmConexaoQxSZK(OpcoesConexaoQxSZK opcoes = {});
    ~TdmConexaoQxSZK();
    TdmConexaoQxSZK(const TdmConexaoQxSZK &) = delete;
    TdmConexaoQxSZK &operator=(const TdmConexaoQxSZK &) = delete;

    // Connects and identifies; false with the reason in sPbMensagem. True also when the server could
    // not open its own database (that shows at the first statement).
    bool TestaConexaoBD(const ArgumentosConexao &argumentos);
    // Sets the connection's parameters and opens it; nothing when it is open already. An error while
    // opening stays here (a dialog in programs with a main window) and leaves the connection closed.
    void AtribuiConexao();
    // A new proxy on the open connection, replacing the one before.
    void CriaProxy();

    // Forwarders to TdmConexaoMestrio; before the first successful TestaConexaoBD they throw
    // rpc::Error with kConexaoNula.
    bool ConectaBanco(bool bPfConecta);
    bool ExecutaDML(const QString &sPfComando, bool pClonaConexao);
    bool ExecutaDireto(const QString &sPfComando);
    QString ExecutaSQLString(const QString &sPfComando);
    qint32 ExecutaSQLInteger(const QString &sPfComando);
    double ExecutaSQLFloat(const QString &sPfComando);
    bool IniciaTransacao();
    bool ComitaTransacao();
    bool RollbackTransacao();
    bool EmTransacao();
    QString GetMensagemErro();
    void SetMensagemErro(const QString &sPfMensagemErro);
    void HabilitaMonitor(bool pAtivar);
    QString RetornaUsuarioBanco();

    // Runs the statement with its parameters through the provider "dspExecutaDMLParamDS". False with
    // the error's text stored on the server.
    bool ExecutaDMLParam(const ComandoSql &sdsPfDataset);
    // The query's rows in a new set handed to the caller; the set carries the table name (tableName()).
    // With a table name the set saves itself to that table after each post and delete. False with the error's
    // text stored on the server; PfcdsTemp is then left as it was.
    bool RetornaDataset(std::unique_ptr<dataset::ClientDataSet> &PfcdsTemp, const QString &sPfComando,
                        const QString &pTabela);
    // The same for a query with parameters (as for ExecutaDMLParam): the values are bound by the server,
    // never written into the statement's text.
    bool RetornaDataset(std::unique_ptr<dataset::ClientDataSet> &PfcdsTemp, const ComandoSql &sdsPfConsulta,
                        const QString &pTabela);
    // Sends the set's pending changes to the table; true without calling the server when there are
    // none. On true the change log is merged; on false it stays and GetMensagemErro has the reason.
    bool ApplyUpdatesMem(dataset::ClientDataSet &pCds, const QString &pTabela, qint32 pMaxErro);

    // The connection and the provider connections for the programs' own sets.
    rpc::Client &ConexaoBD() { return ConexaoBD_; }
    dataset::RemoteProvider dspcDMConexao(const QString &provedor);
    dataset::RemoteProvider dspcDMQxSS(const QString &provedor);
    TIdIPWatch &IdIPWatch1() { return *IdIPWatch1_; }
    // The reconcile handler of the sets that save themselves: the program's dialog (OpcoesConexaoQxSZK::
    // reconcilia), or Skip (the change stays pending) without one.
    dataset::ReconcileAction TrataErroReconcilia(dataset::ClientDataSet &cds,
                                                 const dataset::ReconcileError &erro);
    // After a cancel: a set that still holds pending changes drops them.
    static void CancelaAlteracoes(dataset::ClientDataSet &cds);

    dataset::ClientDataSet cdsConsulta;  // over "dspConsulta"
    dataset::ClientDataSet cdsMonitor;   // over "dspMonitor"; DTR_STATUS centred

    QString sPbBancoRemoto;     // the database kind the server reports
    QString sPbDatabaseRemoto;  // the database name the server reports
    QString sPbMensagem;        // the error text of the last failed TestaConexaoBD
    std::unique_ptr<TdmConexaoMestrioClient> xPbConexaoSC;

private:
    TdmConexaoMestrioClient &proxy();
    // The handlers of a set with a table: they save its changes to the set's tableName().
    void GravaAlteracoesEdita(dataset::ClientDataSet &cds);
    void GravaAlteracoes(dataset::ClientDataSet &cds);
    rpc::ClientOptions parametrosConexao();

    OpcoesConexaoQxSZK opcoes_;
    rpc::Client ConexaoBD_;
    std::unique_ptr<TIdIPWatch> IdIPWatch1_;
    // Lets the handlers of the sets handed out find the module while it lives.
    std::shared_ptr<TdmConexaoQxSZK *> vivo_;

    QString sPvUserName;
    QString sPvComputerName;
    QString sPvDatabase;
    QString sPvPorta;
    QString sPvBancoDados;
};

// A parameter of ExecutaDMLParam as the provider receives it: integers and decimals as decimals, texts as
// text, dates and times as date-times, floats as doubles, Booleans as Booleans, large integers as 64-bit
// integers, bytes as a blob; a null value keeps its type.
rpc::ProviderParam parametroDoProvedor(const ParametroSql &parametro);

}  // namespace qxs::client
