#pragma once

// `TdmConexaoMestrioClient`: the client proxy of the server class `TdmConexaoMestrio`, one method per
// callable method of the catalogue, each calling "TdmConexaoMestrio.<method>" with the catalogue's
// ordinals and types. The server class's event handlers and the methods that would hand out or re-point
// its connection are not callable, so the proxy does not offer them.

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
    // The trace file's bytes come back in pFileStr (a copy of its own).
    bool MostraMonitor(const QString &pID, QByteArray &pFileStr);
    bool ApplyUpdatesMem(const QCborValue &pDelta, const QString &pTabela, qint32 pMaxErro);
    void VerificaAtividadeCliente();
    void CriadmServer();
    void FechaSds(const QString &pNomeSds);
    void HabilitaMonitor(bool pAtivar);
    void SetMensagemErro(const QString &sPfMensagemErro);
};

}  // namespace qxs::client
