#include "collector/request_values.h"

#include "common/xml_reply.h"

namespace qxs::collector {

namespace {

const QString kXPathRequest = QStringLiteral("//MESSAGE/COMMAND/REQUEST");
const QString kXPathDealer = QStringLiteral("//MESSAGE/COMMAND/REQUEST/PARAM[@NAME=\"DEALER\"]");
const QString kXPathOrderNo = QStringLiteral("//MESSAGE/COMMAND/REQUEST/PARAM[@NAME=\"ORDER_NO\"]");
const QString kXPathDataOrderNo = QStringLiteral("//MESSAGE/COMMAND/REQUEST/DATA/ORDER/ORDER_NO");
const QString kValue = QStringLiteral("VALUE");

}  // namespace

PedidoColetor LePedido(const QString &texto) {
    PedidoColetor p;
    p.texto = texto;
    p.dtd = common::LeValorXPath(texto, kXPathRequest, QStringLiteral("DTD"), 0);
    p.name = common::LeValorXPath(texto, kXPathRequest, QStringLiteral("NAME"), 0);
    p.id = common::LeValorXPath(texto, kXPathRequest, QStringLiteral("ID"), 0);
    p.version = common::LeValorXPath(texto, kXPathRequest, QStringLiteral("VERSION"), 0);
    p.dealer = common::LeValorXPath(texto, kXPathDealer, kValue, 0);
    return p;
}

QString IdDmsDoPedido(const PedidoColetor &pedido) {
    QString ordem;
    if (pedido.dtd == QLatin1String("WorkshopOrder") &&
        (pedido.name == QLatin1String("GetOrder") || pedido.name == QLatin1String("UpdateOrder")))
        ordem = common::LeValorXPath(pedido.texto, kXPathOrderNo, kValue, 0);
    else if (pedido.dtd == QLatin1String("WorkshopOrder") && pedido.name == QLatin1String("Calculate"))
        ordem = common::LeValorXPath(pedido.texto, kXPathDataOrderNo, QString(), 0);
    else if (pedido.dtd == QLatin1String("ClaimProcessing") && pedido.name == QLatin1String("NewClaim"))
        ordem = common::LeValorXPath(pedido.texto, kXPathOrderNo, kValue, 0);
    else
        return {};
    return QStringLiteral("DN") + pedido.dealer + QLatin1Char('C') + ordem;
}

qint64 IdComandoDoPedido(const QString &id) {
    bool ok = false;
    const qint64 value = id.trimmed().toLongLong(&ok);
    return ok && value > 0 ? value : 0;
}

}  // namespace qxs::collector
