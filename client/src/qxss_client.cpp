#include "client/qxss_client.h"

#include "server/catalogue.h"

namespace qxs::client {

TdmQxSSClient::TdmQxSSClient(rpc::Client *ADBXConnection)
    : ProxyServidor(ADBXConnection, server::catalogoMestrio(), kClasseQxSS) {}

qint32 TdmQxSSClient::AgendaUmProcesso(const QString &pProcesso, rtl::DateTime pHoraIni,
                                       rtl::DateTime pDtHrAtual) {
    return qint32(
        chama(QStringLiteral("AgendaUmProcesso"), {pProcesso, dataHora(pHoraIni), dataHora(pDtHrAtual)})
            .result()
            .toInteger());
}

qint32 TdmQxSSClient::AgendouProcessos() {
    return qint32(chama(QStringLiteral("AgendouProcessos")).result().toInteger());
}

qint32 TdmQxSSClient::SetaNaoExecutados() {
    return qint32(chama(QStringLiteral("SetaNaoExecutados")).result().toInteger());
}

bool TdmQxSSClient::ConectaOrigem(const QString &pBanco, const QString &pHost, const QString &pDataBase,
                                  const QString &pUsuario, const QString &pSenha) {
    return chama(QStringLiteral("ConectaOrigem"), {pBanco, pHost, pDataBase, pUsuario, pSenha})
        .result()
        .toBool();
}

QString TdmQxSSClient::ObtemProximoID(const QString &pID, const QString &pCodigoWS,
                                      const QString &pNumeroDN) {
    return chama(QStringLiteral("ObtemProximoID"), {pID, pCodigoWS, pNumeroDN}).result().toString();
}

rtl::DateTime TdmQxSSClient::DataBD() {
    return dataHora(chama(QStringLiteral("DataBD")).result());
}

rtl::DateTime TdmQxSSClient::DataHoraBD() {
    return dataHora(chama(QStringLiteral("DataHoraBD")).result());
}

QCborValue TdmQxSSClient::RetornaListaUsuariosServer() {
    return chama(QStringLiteral("RetornaListaUsuariosServer")).result();
}

bool TdmQxSSClient::MostraMonitor(const QString &pID, QByteArray &pFileStr) {
    const rpc::MethodCall &comando = chama(QStringLiteral("MostraMonitor"), {pID});
    pFileStr = comando.value(1).toByteArray();
    return comando.result().toBool();
}

void TdmQxSSClient::KickUser(qint32 pUsuario) {
    chama(QStringLiteral("KickUser"), {pUsuario});
}

void TdmQxSSClient::HabilitaMonitor(bool pAtivar, const QString &pID) {
    chama(QStringLiteral("HabilitaMonitor"), {pAtivar, pID});
}

void TdmQxSSClient::RetornaValoresServer(qint32 &pMemoria, qint32 &pThreads, rtl::DateTime &pHoraInicServer) {
    const rpc::MethodCall &comando =
        chama(QStringLiteral("RetornaValoresServer"), {pMemoria, pThreads, dataHora(pHoraInicServer)});
    pMemoria = qint32(comando.value(0).toInteger());
    pThreads = qint32(comando.value(1).toInteger());
    pHoraInicServer = dataHora(comando.value(2));
}

void TdmQxSSClient::CriaDMServer() {
    chama(QStringLiteral("CriaDMServer"));
}

}  // namespace qxs::client
