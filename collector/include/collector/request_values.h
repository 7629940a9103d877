#pragma once

#include <QString>

// The values the collector reads out of a request (the first REQUEST of its COMMAND):
//   DTD, NAME, ID, VERSION     attributes of //MESSAGE/COMMAND/REQUEST
//   DEALER                     VALUE of //MESSAGE/COMMAND/REQUEST/PARAM[@NAME="DEALER"]
// A missing node or attribute, or a text that is not XML, reads as empty.
namespace qxs::collector {

struct PedidoColetor {
    QString dtd;
    QString name;
    QString id;
    QString version;
    QString dealer;
    QString texto;  // the whole request text
};

PedidoColetor LePedido(const QString &texto);

// The DMS id of a request, "DN" + dealer + "C" + order number:
//   WorkshopOrder GetOrder/UpdateOrder, ClaimProcessing NewClaim: the VALUE of the PARAM "ORDER_NO";
//   WorkshopOrder Calculate: the text of //MESSAGE/COMMAND/REQUEST/DATA/ORDER/ORDER_NO;
//   any other request: empty.
QString IdDmsDoPedido(const PedidoColetor &pedido);

// The command id of a call row: the ID as a 64-bit integer above 0; 0 for anything else ("abc", "-5", "").
qint64 IdComandoDoPedido(const QString &id);

}  // namespace qxs::collector
