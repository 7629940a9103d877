#pragma once

// `TdmConexaoMestrioClient`: the client proxy of the server class `TdmConexaoMestrio`, one method per
// method of its catalogue, in the catalogue's order, each calling "TdmConexaoMestrio.<method>" with the
// catalogue's ordinals and types. The server class's event handlers and the methods that would hand out or
// re-point its connection are sent as well; the server refuses them, and the proxy hands that refusal to
// the caller as rpc::Error ("EMethodNotFound", naming the method). Objects and data sets travel as values.

#include <QByteArray>
#include <QCborValue>
#include <QString>

#include "client/proxy_servidor.h"

namespace qxs::client {

class TdmConexaoMestrioClient : public ProxyServidor {
public:
    // On the open connection, checked against the server's catalogue; throws rpc::Error with
    // kConexaoNula when the connection is null or not open. The proxy must not outlive the connection.
    explicit TdmConexaoMestrioClient(rpc::Client *ADBXConnection);

    // Refused by the server.
    void DSServerModuleCreate(const QCborValue &Sender);
    void sdsPadraoBeforeOpen(const QCborValue &DataSet);
    void dspGravaRegistroGetTableName(const QCborValue &Sender, const QCborValue &DataSet,
                                      QString &TableName);
    void sdsMonitorAfterOpen(const QCborValue &DataSet);
    void sdsMonitorBeforeOpen(const QCborValue &DataSet);
    QCborValue SQLConnection();
    QString AtribuiConexao();

    bool ConectaBanco(bool bPfConecta);
    bool EmTransacao();
    bool ExecutaDML(const QString &sPfComando, bool pClonaConexao);
    bool ExecutaDireto(const QString &sPfComando);
    // The statement and its parameters as {sql, params: [{n, t, v}]}; replaced by what the server sends
    // back.
    bool ExecutaDMLParam(QCborValue &sdsPfDataset);
    QString ExecutaSQLString(const QString &sPfComando);
    qint32 ExecutaSQLInteger(const QString &sPfComando);
    double ExecutaSQLFloat(const QString &sPfComando);
    bool IniciaTransacao();
    bool ComitaTransacao();
    bool RollbackTransacao();
    QString GetMensagemErro();
    QString RetornaBanco();
    QString RetornaDatabase();
    QString RetornaUsuarioBanco();
    rtl::DateTime DataHoraBD();
    bool AbreArqDat();  // refused by the server
    bool AbreArqIni();  // refused by the server
    // The trace file's bytes come back in pFileStr (a copy of its own).
    bool MostraMonitor(const QString &pID, QByteArray &pFileStr);
    bool ApplyUpdatesMem(const QCborValue &pDelta, const QString &pTabela, qint32 pMaxErro);
    void AtribuiVariavel(const QString &PVar);  // refused by the server
    void VerificaAtividadeCliente();
    void CriadmServer();
    void FechaSds(const QString &pNomeSds);
    void RemoveListaConexao(qint32 iPfConexao);  // refused by the server
    void HabilitaMonitor(bool pAtivar);
    void SetMensagemErro(const QString &sPfMensagemErro);
};

}  // namespace qxs::client
