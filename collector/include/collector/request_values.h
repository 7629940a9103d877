#pragma once

#include <pugixml.hpp>

#include <QString>
#include <memory>

// The values the collector reads out of a request (the first REQUEST of its COMMAND):
//   DTD, NAME, ID, VERSION     attributes of //MESSAGE/COMMAND/REQUEST
//   DEALER                     VALUE of //MESSAGE/COMMAND/REQUEST/PARAM[@NAME="DEALER"]
// A missing node or attribute, or a text that is not XML, reads as empty. The text is parsed once, in
// LePedido; every later look-up of the request reads the parsed document.
namespace qxs::collector {

struct PedidoColetor {
    QString dtd;
    QString name;
    QString id;
    QString version;
    QString dealer;
    QString texto;  // the whole request text
    // The text parsed; none when it is not XML.
    std::shared_ptr<const pugi::xml_document> documento;

    // common::LeValorXPath on the parsed request (index 0); empty when the text is not XML.
    QString valor(const QString &xpath, const QString &attribute = {}) const;
    // The VALUE of the request's PARAM of that NAME.
    QString parametro(const QString &nome) const;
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
