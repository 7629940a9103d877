/*
 * Reads the status and the data packet out of a service reply by XPath. The readers share
 * LeNoXPath, and data is handed out or loaded only when the status code equals the success code.
 */
#include "engine/message/soap_reply.h"

#include "common/status_reply.h"
#include "common/xml_reply.h"
#include "dataset/xml_packet.h"

namespace qxs::engine {

namespace {

const QString kCodigo = QStringLiteral("//Response/Status/Codigo");
const QString kDescricao = QStringLiteral("//Response/Status/Descricao");
const QString kDetalhe = QStringLiteral("//Response/Status/Detalhe");
const QString kDados = QStringLiteral("//Response/Resultado/Dados");

}  // namespace

QString LeNoXPath(const QString &xml, const QString &xpath, const QString &attribute) {
    return common::LeValorXPath(xml, xpath, attribute, 0);
}

bool StatusResposta::sucesso() const {
    return codigo == common::kStatusSucesso;
}

StatusResposta LeStatusResposta(const QString &reply) {
    return {LeNoXPath(reply, kCodigo), LeNoXPath(reply, kDescricao), LeNoXPath(reply, kDetalhe)};
}

void CarregaDadosResposta(const QString &reply, dataset::ClientDataSet &dataSet) {
    // Tested before close(), so a failed reply leaves the data set open with the rows it had.
    if (LeNoXPath(reply, kCodigo) != common::kStatusSucesso) return;
    dataSet.close();
    dataSet.loadPacket(dataset::readXmlPacket(LeNoXPath(reply, kDados)));
}

QString RetornaDadosResposta(const QString &reply) {
    // A failed reply gives an empty string without a reason; LeStatusResposta supplies it.
    return LeNoXPath(reply, kCodigo) == common::kStatusSucesso ? LeNoXPath(reply, kDados) : QString();
}

}  // namespace qxs::engine
