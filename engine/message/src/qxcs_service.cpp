/*
 * Sends operations to a SOAP service as HTTP POSTs and returns the text found in the reply. The
 * operation methods only name their arguments; call() builds the envelope, sends it through the
 * given transport or http::send, decodes the reply and turns transport, HTTP and SOAP failures
 * into QxCSServiceError. GetQxCSService chooses the endpoint: the caller's address, else a
 * registry setting, else a built-in default. With useWsdl that address is the WSDL's, which is
 * downloaded first to find the endpoint.
 */
#include "engine/message/qxcs_service.h"

#include <pugixml.hpp>

#include <cstring>
#include <optional>

#include "http/text_encoding.h"
#include "settings/registry.h"
#include "xml/xml.h"

namespace qxs::engine {

namespace {

// Both names are compared exactly with the name attributes in the WSDL, so a WSDL that spells
// either differently ends in the error for a missing address.
const QString kServicoWsdl = QStringLiteral("QxCSServiceservice");
const QString kPortaWsdl = QStringLiteral("QxCSServicePort");

// Leaves Envelope and Body open for kEnvelopeFim to close. The xsd and xsi prefixes bound here are
// used by every argument that envelope() writes.
const char kEnvelopeIni[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
    "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">";
const char kEnvelopeFim[] = "</SOAP-ENV:Body></SOAP-ENV:Envelope>";

// Operation and argument names are inserted as they are, so they must be valid XML names; only the
// values are escaped, which lets a value carry a whole XML document as text.
QString envelope(const QString &operation, const QList<QPair<QString, QString>> &arguments) {
    QString body = QLatin1String(kEnvelopeIni) +
                   QStringLiteral("<NS1:%1 xmlns:NS1=\"%2\">").arg(operation, kQxCSNamespace);
    // Name and value go into one arg() call, which replaces both in a single pass: a value holding
    // the text %1 stays intact, while chained arg() calls would substitute inside it.
    for (const auto &[name, value] : arguments)
        body += QStringLiteral("<%1 xsi:type=\"xsd:string\">%2</%1>").arg(name, xml::escape(value));
    return body + QStringLiteral("</NS1:%1>").arg(operation) + QLatin1String(kEnvelopeFim);
}

// The first child element of a node whose local name (without prefix) is the name.
pugi::xml_node childByLocalName(const pugi::xml_node &parent, const char *name) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        const char *full = child.name();
        // Servers choose their own prefixes: both SOAP-ENV:Body and a plain Body match the name
        // Body.
        const char *colon = std::strrchr(full, ':');
        if (std::strcmp(colon ? colon + 1 : full, name) == 0) return child;
    }
    // A null node has no children in pugixml, so lookups can be nested and a missing Envelope
    // simply gives a null Body.
    return {};
}

pugi::xml_node firstElement(const pugi::xml_node &parent) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) return child;
    return {};
}

// A std::exception while opening or reading the registry gives the fallback, so a failed read does
// not stop the service from being created.
QString readSetting(const QString &name, const QString &fallback) {
    try {
        return settings::Registry(settings::Hive::Machine).readString(kChaveQxCSService, name, fallback);
    } catch (const std::exception &) {
        return fallback;
    }
}

// The reply's text in the encoding it names: the charset of its content type, else its XML declaration,
// else UTF-8. Bytes that are not valid in that encoding make an error naming the service (an answer with
// a failure status is left to the status check).
std::optional<QString> textoDaResposta(const http::Response &response, const QString &onde) {
    // The content type wins over the document: with charset ISO-8859-1 there and utf-8 in the XML
    // declaration, the bytes are read as ISO-8859-1.
    QByteArray encoding = http::charsetOf(response.contentType);
    if (encoding.isEmpty()) encoding = http::declaredEncoding(response.body);
    if (encoding.isEmpty()) encoding = "UTF-8";
    std::optional<QString> texto = http::decodeText(response.body, encoding);
    // With status 500 an undecodable body returns nullopt instead, and both callers then report
    // the HTTP status.
    if (!texto && response.status == 200)
        throw QxCSServiceError(
            QStringLiteral("%1: a resposta não é texto %2 válido").arg(onde, QString::fromLatin1(encoding)));
    return texto;
}

}  // namespace

// The transport is kept as a plain pointer and not owned, so it must outlive this object; null
// selects http::send.
QxCSService::QxCSService(const QString &url, http::Transport *transport, const SoapTimeouts &timeouts)
    : url_(url), transport_(transport), timeouts_(timeouts) {}

// Returns the service's text as it came: an error code inside that text is an ordinary result
// here, and the caller has to check it.
QString QxCSService::GetBuscar(const QString &value) {
    return call(QStringLiteral("GetBuscar"), {{QStringLiteral("Value"), value}});
}
QString QxCSService::GetInserir(const QString &value) {
    return call(QStringLiteral("GetInserir"), {{QStringLiteral("Value"), value}});
}
QString QxCSService::GetAlterar(const QString &value) {
    return call(QStringLiteral("GetAlterar"), {{QStringLiteral("Value"), value}});
}
QString QxCSService::GetRemover(const QString &value) {
    return call(QStringLiteral("GetRemover"), {{QStringLiteral("Value"), value}});
}

QString QxCSService::GravaLog(const QString &servico, const QString &metodo, const QString &tipoServico,
                              const QString &dn, const QString &status, const QString &complemento,
                              const QString &xmlEnviado, const QString &xmlRecebido) {
    return call(QStringLiteral("GravaLog"), {{QStringLiteral("Servico"), servico},
                                             {QStringLiteral("Metodo"), metodo},
                                             {QStringLiteral("TipoServico"), tipoServico},
                                             {QStringLiteral("DN"), dn},
                                             {QStringLiteral("Status"), status},
                                             {QStringLiteral("Complemento"), complemento},
                                             {QStringLiteral("XmlEnviado"), xmlEnviado},
                                             {QStringLiteral("XmlRecebido"), xmlRecebido}});
}

// Failures are reported in a fixed order: transport error, undecodable text at status 200, SOAP
// Fault, any status but 200, and last a reply that is not SOAP.
QString QxCSService::call(const QString &operation, const QList<QPair<QString, QString>> &arguments) {
    // This prefix ends up in exception texts, so the user info is taken out of the URL; the
    // request itself uses the full url_.
    const QString onde = QStringLiteral("QxCSService.%1 (%2)").arg(operation, http::urlWithoutUserInfo(url_));
    http::Request request;
    request.url = url_;
    // SOAP 1.1 wants the action as a quoted URI, so the double quotes are part of the header
    // value.
    request.headers = {{"Content-Type", "text/xml; charset=utf-8"},
                       {"SOAPAction", '"' + (kQxCSNamespace + u'#' + operation).toUtf8() + '"'}};
    // The bytes must agree with the utf-8 named in both the Content-Type header and the envelope's
    // XML declaration.
    request.body = envelope(operation, arguments).toUtf8();
    request.connectTimeout = timeouts_.connect;
    request.timeout = timeouts_.call;
    http::Response response;
    try {
        response = transport_ ? transport_->send(request) : http::send(request);
    } catch (const http::HttpError &e) {
        throw QxCSServiceError(QStringLiteral("%1: %2").arg(onde, e.text()));
    }

    const std::optional<QString> texto = textoDaResposta(response, onde);
    pugi::xml_document doc;
    // A failed decode or parse is only noted here, because a Fault or an HTTP status explains more
    // and is checked first.
    const bool xmlOk = texto && xml::load(doc, *texto);
    const pugi::xml_node body = childByLocalName(childByLocalName(doc, "Envelope"), "Body");
    // Comes before the status check because SOAP 1.1 sends a Fault with status 500; in the other
    // order the faultstring would be lost behind a bare HTTP 500.
    if (const pugi::xml_node fault = childByLocalName(body, "Fault"))
        throw QxCSServiceError(QStringLiteral("%1: %2").arg(
            onde, xml::trimXmlSpace(xml::textOf(pugi::xpath_node(childByLocalName(fault, "faultstring"))))));
    if (response.status != 200)
        throw QxCSServiceError(QStringLiteral("%1: HTTP %2").arg(onde, QString::number(response.status)));
    const pugi::xml_node operationNode = firstElement(body);
    if (!xmlOk || !operationNode)
        throw QxCSServiceError(QStringLiteral("%1: a resposta não é SOAP").arg(onde));
    // The result is the first child element whatever its name; an operation element without
    // children gives an empty string, not an error.
    const pugi::xml_node result = firstElement(operationNode);
    return result ? xml::textOf(pugi::xpath_node(result)) : QString();
}

std::unique_ptr<QxCSService> GetQxCSService(bool useWsdl, const QString &address, http::Transport *transport,
                                            const SoapTimeouts &timeouts) {
    if (!useWsdl) {
        const QString url = address.isEmpty() ? readSetting(kValorUrlPadrao, kUrlPadrao) : address;
        return std::make_unique<QxCSService>(url, transport, timeouts);
    }
    const QString wsdl = address.isEmpty() ? readSetting(kValorWsdlPadrao, kWsdlPadrao) : address;
    const QString onde = QStringLiteral("QxCSService WSDL (%1)").arg(http::urlWithoutUserInfo(wsdl));
    http::Request request;
    request.method = QStringLiteral("GET");
    request.url = wsdl;
    request.connectTimeout = timeouts.connect;
    request.timeout = timeouts.call;
    http::Response response;
    try {
        response = transport ? transport->send(request) : http::send(request);
    } catch (const http::HttpError &e) {
        throw QxCSServiceError(QStringLiteral("%1: %2").arg(onde, e.text()));
    }
    const std::optional<QString> texto = textoDaResposta(response, onde);
    pugi::xml_document doc;
    // The order matters: texto is dereferenced only after it is known to hold a value.
    if (response.status != 200 || !texto || !xml::load(doc, *texto))
        throw QxCSServiceError(
            QStringLiteral("%1: HTTP %2, sem WSDL").arg(onde, QString::number(response.status)));
    // local-name() makes the search independent of the WSDL's prefixes, and the port name keeps
    // the address of another port in the same service from being taken.
    const QString location = xml::textOf(xml::selectFirst(
        doc, QStringLiteral("//*[local-name()='service'][@name='%1']/*[local-name()='port'][@name='%2']"
                            "/*[local-name()='address']/@location")
                 .arg(kServicoWsdl, kPortaWsdl)));
    if (location.isEmpty())
        throw QxCSServiceError(
            QStringLiteral("%1: o WSDL não tem o endereço de %2/%3").arg(onde, kServicoWsdl, kPortaWsdl));
    return std::make_unique<QxCSService>(location, transport, timeouts);
}

}  // namespace qxs::engine
