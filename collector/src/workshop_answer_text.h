#pragma once

#include <QString>

#include "collector/request_values.h"
#include "collector/workshop_order_binding.h"

// Pieces of the workshop-order answers that Calculate and UpdateOrder write alike.
namespace qxs::collector {

QString blanks(int n);

// A marker of an answer text is replaced at every occurrence, ignoring case.
void troca(QString &text, const QString &marker, const QString &value);

// The request order's SERVICE_ADVISOR, CUSTOMER_REF and VEHICLE_REF as markers, which the answer's ORDER
// carries before its own end; trocaReferencias puts in the request's values, XML-escaped (the advisor as
// given by the caller).
QString fragmentoReferencias();
void trocaReferencias(QString &text, const PedidoColetor &pedido, const QString &consultor);
// The request's SERVICE_ADVISOR text.
QString consultorDoPedido(const PedidoColetor &pedido);

// The attributes COUNTRY_CODE, REGION, BRAND_ID, DEALER and OID of the request's ORDER, in this order, each
// when it is not empty.
void copiaAtributosOrdem(const TXMLORDERType &origem, const TXMLORDERType &ordem);

// The declaration that every workshop-order answer starts with, CR LF included.
inline const QString kDeclaracaoResposta = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");

}  // namespace qxs::collector
