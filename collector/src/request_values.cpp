/*
 * Parses a request's XML once and reads from it the values that routing and logging need. LePedido
 * fills the header fields up front and keeps the parsed tree behind a shared pointer, so valor and
 * parametro can query it later. The two id functions derive log keys from those values.
 */
#include "collector/request_values.h"

#include "common/xml_reply.h"
#include "xml/xml.h"

namespace qxs::collector {

namespace {

const QString kXPathRequest = QStringLiteral("//MESSAGE/COMMAND/REQUEST");
const QString kXPathDealer = QStringLiteral("//MESSAGE/COMMAND/REQUEST/PARAM[@NAME=\"DEALER\"]");
const QString kXPathOrderNo = QStringLiteral("//MESSAGE/COMMAND/REQUEST/PARAM[@NAME=\"ORDER_NO\"]");
const QString kXPathDataOrderNo = QStringLiteral("//MESSAGE/COMMAND/REQUEST/DATA/ORDER/ORDER_NO");
const QString kValue = QStringLiteral("VALUE");

}  // namespace

QString PedidoColetor::valor(const QString &xpath, const QString &attribute) const {
    return documento ? common::LeValorXPath(*documento, xpath, attribute, 0) : QString();
}

// nome goes into the XPath literal as it stands, so it must not hold a double quote.
QString PedidoColetor::parametro(const QString &nome) const {
    return valor(QStringLiteral("//MESSAGE/COMMAND/REQUEST/PARAM[@NAME=\"%1\"]").arg(nome), kValue);
}

PedidoColetor LePedido(const QString &texto) {
    PedidoColetor p;
    p.texto = texto;
    auto documento = std::make_shared<pugi::xml_document>();
    // On a parse failure documento stays null and valor gives empty strings; texto is still there
    // for logging and text searches.
    if (xml::load(*documento, texto)) p.documento = std::move(documento);
    p.dtd = p.valor(kXPathRequest, QStringLiteral("DTD"));
    p.name = p.valor(kXPathRequest, QStringLiteral("NAME"));
    p.id = p.valor(kXPathRequest, QStringLiteral("ID"));
    p.version = p.valor(kXPathRequest, QStringLiteral("VERSION"));
    p.dealer = p.valor(kXPathDealer, kValue);
    return p;
}

// Dealer 123 with order 4567 gives "DN123C4567"; Calculate takes the order from the DATA element,
// not from a PARAM. Other requests give an empty id.
QString IdDmsDoPedido(const PedidoColetor &pedido) {
    QString ordem;
    if (pedido.dtd == QLatin1String("WorkshopOrder") &&
        (pedido.name == QLatin1String("GetOrder") || pedido.name == QLatin1String("UpdateOrder")))
        ordem = pedido.valor(kXPathOrderNo, kValue);
    else if (pedido.dtd == QLatin1String("WorkshopOrder") && pedido.name == QLatin1String("Calculate"))
        ordem = pedido.valor(kXPathDataOrderNo);
    else if (pedido.dtd == QLatin1String("ClaimProcessing") && pedido.name == QLatin1String("NewClaim"))
        ordem = pedido.valor(kXPathOrderNo, kValue);
    else
        return {};
    return QStringLiteral("DN") + pedido.dealer + QLatin1Char('C') + ordem;
}

// " 42 " gives 42; empty, non-numeric, overflowing, zero or negative text gives 0, which thus
// means no id.
qint64 IdComandoDoPedido(const QString &id) {
    bool ok = false;
    const qint64 value = id.trimmed().toLongLong(&ok);
    return ok && value > 0 ? value : 0;
}

}  // namespace qxs::collector
