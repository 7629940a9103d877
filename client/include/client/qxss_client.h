#pragma once

// `TdmQxSSClient`: the client proxy of the server class `TdmQxSS` (integration services), one method per
// method of its catalogue, in the catalogue's order, each calling "TdmQxSS.<method>" with the catalogue's
// ordinals and types. The server class's event handlers are sent as well; the server refuses them, and the
// proxy hands that refusal to the caller as rpc::Error ("EMethodNotFound", naming the method).

#include <QByteArray>
#include <QCborValue>
#include <QString>

#include "client/proxy_servidor.h"

namespace qxs::client {

inline const QString kClasseQxSS = QStringLiteral("TdmQxSS");

class TdmQxSSClient : public ProxyServidor {
public:
    // On the open connection, checked against the server's catalogue; throws rpc::Error with
    // kConexaoNula when the connection is null or not open. The proxy must not outlive the connection.
    explicit TdmQxSSClient(rpc::Client *ADBXConnection);

    // Event handlers of the server module, refused by the server.
    void DSServerModuleCreate(const QCborValue &Sender);
    void sdsPadraoAfterOpen(const QCborValue &DataSet);
    void sdsPadraoBeforeOpen(const QCborValue &DataSet);
    void sdsProcessoAfterOpen(const QCborValue &DataSet);
    void sdsRegistroAfterOpen(const QCborValue &DataSet);
    void sdsCampoAfterOpen(const QCborValue &DataSet);
    void sdsGruposAfterOpen(const QCborValue &DataSet);
    void sdsWSCamposAfterOpen(const QCborValue &DataSet);
    void sdsWSAfterOpen(const QCborValue &DataSet);
    void sdsParamAfterOpen(const QCborValue &DataSet);
    void sdsSAPEnvioAfterOpen(const QCborValue &DataSet);
    void sdsSAPRetornoAfterOpen(const QCborValue &DataSet);
    void sdsAgDiaAfterOpen(const QCborValue &DataSet);
    void sdsParSvcAfterOpen(const QCborValue &DataSet);
    void sdsMonitorAfterOpen(const QCborValue &DataSet);

    qint32 AgendaUmProcesso(const QString &pProcesso, rtl::DateTime pHoraIni, rtl::DateTime pDtHrAtual);
    qint32 AgendouProcessos();
    qint32 SetaNaoExecutados();
    bool ConectaOrigem(const QString &pBanco, const QString &pHost, const QString &pDataBase,
                       const QString &pUsuario, const QString &pSenha);
    QString ObtemProximoID(const QString &pID, const QString &pCodigoWS, const QString &pNumeroDN);
    rtl::DateTime DataBD();
    rtl::DateTime DataHoraBD();
    // The data packet of the server's connected-users table.
    QCborValue RetornaListaUsuariosServer();
    // The trace file's bytes come back in pFileStr (a copy of its own).
    bool MostraMonitor(const QString &pID, QByteArray &pFileStr);
    void KickUser(qint32 pUsuario);
    void HabilitaMonitor(bool pAtivar, const QString &pID);
    // Sends the three values and replaces them with the server's.
    void RetornaValoresServer(qint32 &pMemoria, qint32 &pThreads, rtl::DateTime &pHoraInicServer);
    void CriaDMServer();
};

}  // namespace qxs::client
