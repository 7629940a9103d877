#pragma once

#include <QString>
#include <chrono>
#include <memory>
#include <stdexcept>

#include "http/http.h"

// The client of the outside SOAP query service QxCSService, to which the message engine sends every
// statement it needs. SOAP 1.1, rpc/encoded: each operation is a POST of
//
//   <SOAP-ENV:Envelope …><SOAP-ENV:Body SOAP-ENV:encodingStyle="…/soap/encoding/">
//     <NS1:GetBuscar xmlns:NS1="urn:uQxCServicesIntf-QxCSService">
//       <Value xsi:type="xsd:string">request text, escaped</Value>
//     </NS1:GetBuscar></SOAP-ENV:Body></SOAP-ENV:Envelope>
//
// with "Content-Type: text/xml; charset=utf-8" and SOAPAction "urn:uQxCServicesIntf-QxCSService#GetBuscar".
// The answer is the text of the first child element of the Body's first element (any prefix).
namespace qxs::engine {

inline const QString kQxCSNamespace = QStringLiteral("urn:uQxCServicesIntf-QxCSService");

// The built-in endpoint: machine setting "Software\Qorv\QxCSService", values "URL_PADRAO" and "WSDL_PADRAO".
inline const QString kChaveQxCSService = QStringLiteral("Software\\Qorv\\QxCSService");
inline const QString kValorUrlPadrao = QStringLiteral("URL_PADRAO");
inline const QString kValorWsdlPadrao = QStringLiteral("WSDL_PADRAO");
inline const QString kUrlPadrao = QStringLiteral("http://127.0.0.1:8089/soap/QxCSService");
inline const QString kWsdlPadrao = QStringLiteral("http://127.0.0.1:8089/wsdl/QxCSService");

// A failed call: no connection, a timeout, an HTTP status other than 200 without a Fault, an answer that is
// not SOAP, or a SOAP Fault (its faultstring). The text names the operation, the address without user
// info and the cause; never the request text, the password or the token.
class QxCSServiceError : public std::runtime_error {
public:
    explicit QxCSServiceError(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString &text() const { return text_; }

private:
    QString text_;
};

struct SoapTimeouts {
    std::chrono::milliseconds connect{30000};
    std::chrono::milliseconds call{120000};  // one whole operation
};

class QxCSService {
public:
    // url: the SOAP endpoint. Without a transport each operation opens a fresh connection that it closes;
    // a given transport is used for every operation and stays the caller's.
    QxCSService(const QString &url, http::Transport *transport, const SoapTimeouts &timeouts);

    const QString &url() const { return url_; }

    QString GetBuscar(const QString &value);
    QString GetInserir(const QString &value);
    QString GetAlterar(const QString &value);
    QString GetRemover(const QString &value);
    QString GravaLog(const QString &servico, const QString &metodo, const QString &tipoServico,
                     const QString &dn, const QString &status, const QString &complemento,
                     const QString &xmlEnviado, const QString &xmlRecebido);

private:
    QString call(const QString &operation, const QList<QPair<QString, QString>> &arguments);

    QString url_;
    http::Transport *transport_;
    SoapTimeouts timeouts_;
};

// The service at an address; an empty address takes the built-in endpoint (its WSDL form when useWsdl is
// set). With useWsdl the address is a WSDL document, read here, and the operations go to the soap:address
// of the service "QxCSServiceservice", port "QxCSServicePort". Throws QxCSServiceError when that cannot be
// read.
std::unique_ptr<QxCSService> GetQxCSService(bool useWsdl, const QString &address,
                                            http::Transport *transport = nullptr,
                                            const SoapTimeouts &timeouts = {});

}  // namespace qxs::engine
