#pragma once

#include <QByteArray>
#include <QString>

// What a host hands the collector and what it gets back. The hosts (the FastCGI program Colektra, the
// stand-alone Colektrix) only carry these across their transport.
namespace qxs::collector {

struct HttpRequest {
    QString method;         // "POST", "GET"… (every method is dispatched the same way)
    QString pathInfo;       // the path after the collector's own URL ("/WorkshopOrder"); empty = "/"
    QString remoteAddress;  // the peer's address as text ("127.0.0.1", "::1")
    QByteArray body;        // as received
};

struct HttpResponse {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
};

// Every answer's media type: the body is encoded in ISO-8859-1 (characters outside it as numeric character
// references), which is what the answers' rewritten XML declaration names.
inline constexpr const char *kContentType = "text/html; charset=ISO-8859-1";

}  // namespace qxs::collector
