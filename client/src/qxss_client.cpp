/*
 * Implements the proxy for the integration services as thin calls into ProxyServidor, using the
 * same catalogue as the connection proxy but another class name. The module's event handlers go
 * through chamaRecusado and drop the reply, while the working methods go through chama and convert
 * the result. Dates cross as text in both directions, by way of dataHora. Calls that return
 * nothing report failure only by an exception.
 */
#include "client/qxss_client.h"

#include "server/catalogue.h"

namespace qxs::client {

TdmQxSSClient::TdmQxSSClient(rpc::Client *ADBXConnection)
    : ProxyServidor(ADBXConnection, server::catalogoMestrio(), kClasseQxSS) {}

void TdmQxSSClient::DSServerModuleCreate(const QCborValue &Sender) {
    // The argument is still needed: chamaRecusado counts values against the catalogue and throws
    // std::invalid_argument, without contacting the server, when the numbers differ.
    chamaRecusado(QStringLiteral("DSServerModuleCreate"), {Sender});
}

void TdmQxSSClient::sdsPadraoAfterOpen(const QCborValue &DataSet) {
    // The reply is ignored because the method has nothing to return; a refusal leaves as an
    // exception from this call.
    chamaRecusado(QStringLiteral("sdsPadraoAfterOpen"), {DataSet});
}

void TdmQxSSClient::sdsPadraoBeforeOpen(const QCborValue &DataSet) {
    chamaRecusado(QStringLiteral("sdsPadraoBeforeOpen"), {DataSet});
}

void TdmQxSSClient::sdsProcessoAfterOpen(const QCborValue &DataSet) {
    chamaRecusado(QStringLiteral("sdsProcessoAfterOpen"), {DataSet});
}

void TdmQxSSClient::sdsRegistroAfterOpen(const QCborValue &DataSet) {
    chamaRecusado(QStringLiteral("sdsRegistroAfterOpen"), {DataSet});
}

void TdmQxSSClient::sdsCampoAfterOpen(const QCborValue &DataSet) {
    chamaRecusado(QStringLiteral("sdsCampoAfterOpen"), {DataSet});
}

void TdmQxSSClient::sdsGruposAfterOpen(const QCborValue &DataSet) {
    chamaRecusado(QStringLiteral("sdsGruposAfterOpen"), {DataSet});
}

void TdmQxSSClient::sdsWSCamposAfterOpen(const QCborValue &DataSet) {
    chamaRecusado(QStringLiteral("sdsWSCamposAfterOpen"), {DataSet});
}

void TdmQxSSClient::sdsWSAfterOpen(const QCborValue &DataSet) {
    chamaRecusado(QStringLiteral("sdsWSAfterOpen"), {DataSet});
}

void TdmQxSSClient::sdsParamAfterOpen(const QCborValue &DataSet) {
    chamaRecusado(QStringLiteral("sdsParamAfterOpen"), {DataSet});
}

void TdmQxSSClient::sdsSAPEnvioAfterOpen(const QCborValue &DataSet) {
    chamaRecusado(QStringLiteral("sdsSAPEnvioAfterOpen"), {DataSet});
}

void TdmQxSSClient::sdsSAPRetornoAfterOpen(const QCborValue &DataSet) {
    chamaRecusado(QStringLiteral("sdsSAPRetornoAfterOpen"), {DataSet});
}

void TdmQxSSClient::sdsAgDiaAfterOpen(const QCborValue &DataSet) {
    chamaRecusado(QStringLiteral("sdsAgDiaAfterOpen"), {DataSet});
}

void TdmQxSSClient::sdsParSvcAfterOpen(const QCborValue &DataSet) {
    chamaRecusado(QStringLiteral("sdsParSvcAfterOpen"), {DataSet});
}

void TdmQxSSClient::sdsMonitorAfterOpen(const QCborValue &DataSet) {
    chamaRecusado(QStringLiteral("sdsMonitorAfterOpen"), {DataSet});
}

qint32 TdmQxSSClient::AgendaUmProcesso(const QString &pProcesso, rtl::DateTime pHoraIni,
                                       rtl::DateTime pDtHrAtual) {
    return qint32(
        chama(QStringLiteral("AgendaUmProcesso"), {pProcesso, dataHora(pHoraIni), dataHora(pDtHrAtual)})
            .result()
            .toInteger());
}

qint32 TdmQxSSClient::AgendouProcessos() {
    // The CBOR integer is 64 bits wide and is narrowed to the declared type. A result that is not
    // a number reads as 0.
    return qint32(chama(QStringLiteral("AgendouProcessos")).result().toInteger());
}

qint32 TdmQxSSClient::SetaNaoExecutados() {
    return qint32(chama(QStringLiteral("SetaNaoExecutados")).result().toInteger());
}

bool TdmQxSSClient::ConectaOrigem(const QString &pBanco, const QString &pHost, const QString &pDataBase,
                                  const QString &pUsuario, const QString &pSenha) {
    // Five values of the same type follow one another, so swapping two would pass the count check
    // unnoticed. A result that is not a boolean reads as false.
    return chama(QStringLiteral("ConectaOrigem"), {pBanco, pHost, pDataBase, pUsuario, pSenha})
        .result()
        .toBool();
}

QString TdmQxSSClient::ObtemProximoID(const QString &pID, const QString &pCodigoWS,
                                      const QString &pNumeroDN) {
    // A result that is not a string, null included, comes back as an empty string.
    return chama(QStringLiteral("ObtemProximoID"), {pID, pCodigoWS, pNumeroDN}).result().toString();
}

rtl::DateTime TdmQxSSClient::DataBD() {
    // Throws rpc::TransportError when the text in the reply is not a date-time.
    return dataHora(chama(QStringLiteral("DataBD")).result());
}

rtl::DateTime TdmQxSSClient::DataHoraBD() {
    return dataHora(chama(QStringLiteral("DataHoraBD")).result());
}

QCborValue TdmQxSSClient::RetornaListaUsuariosServer() {
    // Handed over as raw CBOR, with no check of its type, so the caller has to interpret it.
    return chama(QStringLiteral("RetornaListaUsuariosServer")).result();
}

bool TdmQxSSClient::MostraMonitor(const QString &pID, QByteArray &pFileStr) {
    const rpc::MethodCall &comando = chama(QStringLiteral("MostraMonitor"), {pID});
    // pFileStr is an output at ordinal 1, so it is not among the values sent. It is overwritten
    // even when the method returns false, and a value that is not a byte array leaves it empty.
    pFileStr = comando.value(1).toByteArray();
    return comando.result().toBool();
}

void TdmQxSSClient::KickUser(qint32 pUsuario) {
    chama(QStringLiteral("KickUser"), {pUsuario});
}

void TdmQxSSClient::HabilitaMonitor(bool pAtivar, const QString &pID) {
    // Takes an identifier besides the switch, unlike the method of the same name in
    // TdmConexaoMestrioClient, and the order must stay switch first.
    chama(QStringLiteral("HabilitaMonitor"), {pAtivar, pID});
}

void TdmQxSSClient::RetornaValoresServer(qint32 &pMemoria, qint32 &pThreads, rtl::DateTime &pHoraInicServer) {
    const rpc::MethodCall &comando =
        chama(QStringLiteral("RetornaValoresServer"), {pMemoria, pThreads, dataHora(pHoraInicServer)});
    pMemoria = qint32(comando.value(0).toInteger());
    pThreads = qint32(comando.value(1).toInteger());
    // Converted last: if the date text cannot be read, this throws after pMemoria and pThreads
    // have already been replaced.
    pHoraInicServer = dataHora(comando.value(2));
}

void TdmQxSSClient::CriaDMServer() {
    chama(QStringLiteral("CriaDMServer"));
}

}  // namespace qxs::client
