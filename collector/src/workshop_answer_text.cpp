/*
 * Supplies the marker text and request values that workshop-order answers share. Values are read
 * from the request's ORDER by XPath, escaped, and put into the answer text by replacing markers. A
 * caller must insert fragmentoReferencias into its text before it calls trocaReferencias, because
 * a marker that is not there yet is never filled later. The ORDER attributes take another way:
 * they are copied between the bound documents, so that has to happen before the answer is turned
 * into text.
 */
#include "workshop_answer_text.h"

#include "xml/xml.h"

namespace qxs::collector {

namespace {

const QString kXPathOrder = QStringLiteral("//MESSAGE/COMMAND/REQUEST/DATA/ORDER/");

QString doPedido(const PedidoColetor &pedido, const char *caminho, const QString &atributo = {}) {
    return pedido.valor(kXPathOrder + QLatin1String(caminho), atributo);
}

}  // namespace

QString blanks(int n) {
    return QString(n, QLatin1Char(' '));
}

void troca(QString &text, const QString &marker, const QString &value) {
    text.replace(marker, value, Qt::CaseInsensitive);
}

QString fragmentoReferencias() {
    return blanks(10) + QStringLiteral("<SERVICE_ADVISOR><IN>SERVICE_ADVISOR</IN></SERVICE_ADVISOR>") +
           QString(5, QLatin1Char('\t')) +
           QStringLiteral("<CUSTOMER_REF><IN>CUSTOMER_REF</IN></CUSTOMER_REF>") + blanks(10) +
           QStringLiteral(
               "<VEHICLE_REF ORIGIN=\"<IN>VEHICLE_REF_ORIGIN</IN>\"><IN>VEHICLE_REF</IN></VEHICLE_REF>");
}

QString consultorDoPedido(const PedidoColetor &pedido) {
    return doPedido(pedido, "SERVICE_ADVISOR");
}

void trocaReferencias(QString &text, const PedidoColetor &pedido, const QString &consultor) {
    // Escaping turns "<" in a request value into an entity, so an inserted value cannot form a
    // marker that a later replacement would hit.
    troca(text, QStringLiteral("<IN>SERVICE_ADVISOR</IN>"), xml::escape(consultor));
    troca(text, QStringLiteral("<IN>CUSTOMER_REF</IN>"), xml::escape(doPedido(pedido, "CUSTOMER_REF")));
    troca(text, QStringLiteral("<IN>VEHICLE_REF_ORIGIN</IN>"),
          xml::escape(doPedido(pedido, "VEHICLE_REF", QStringLiteral("ORIGIN"))));
    troca(text, QStringLiteral("<IN>VEHICLE_REF</IN>"), xml::escape(doPedido(pedido, "VEHICLE_REF")));
}

void copiaAtributosOrdem(const TXMLORDERType &origem, const TXMLORDERType &ordem) {
    const QString pais = origem.COUNTRY_CODE(), regiao = origem.REGION(), marca = origem.BRAND_ID(),
                  dealer = origem.DEALER(), oid = origem.OID();
    if (!pais.isEmpty()) ordem.SetCOUNTRY_CODE(pais);
    if (!regiao.isEmpty()) ordem.SetREGION(regiao);
    if (!marca.isEmpty()) ordem.SetBRAND_ID(marca);
    if (!dealer.isEmpty()) ordem.SetDEALER(dealer);
    if (!oid.isEmpty()) ordem.SetOID(oid);
}

}  // namespace qxs::collector
