#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <chrono>
#include <memory>
#include <stdexcept>

// A thin HTTP client over libcurl (the stand-in for the platform's HTTP transports). Certificates are
// verified with the system's store; redirects are not followed; a proxy comes from the usual environment
// variables, as libcurl reads them.
namespace qxs::http {

// A transport failure (no connection, a timeout, a TLS error, a bad address). The text names the address
// without any user-info part and the cause; it never holds the request body.
class HttpError : public std::runtime_error {
public:
    explicit HttpError(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString &text() const { return text_; }

private:
    QString text_;
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

struct Request {
    QString method = QStringLiteral("POST");  // "GET" or "POST"
    QString url;
    Headers headers;  // e.g. {"Content-Type", "text/xml; charset=utf-8"}
    QByteArray body;  // sent with POST
    std::chrono::milliseconds connectTimeout{30000};
    std::chrono::milliseconds timeout{120000};  // the whole exchange
    // A file of trusted certificates (PEM) taken besides the system's store; empty: the store alone.
    QString caFile;
};

struct Response {
    long status = 0;        // the HTTP status code
    QByteArray statusLine;  // "HTTP/1.1 500 Internal Server Error"
    QByteArray contentType;
    QByteArray body;
};

// One connection's worth of state: requests sent through the same transport may reuse its open
// connection. One thread at a time.
class Transport {
public:
    Transport();
    ~Transport();
    Transport(const Transport &) = delete;
    Transport &operator=(const Transport &) = delete;

    // Any answer with a status is returned, whatever its code; throws HttpError otherwise.
    Response send(const Request &request);

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
};

// Sends one request on a fresh connection that is closed afterwards.
Response send(const Request &request);

// As send, and only an answer with a 2xx status is returned: another status raises HttpError whose text
// is the answer's status line ("HTTP/1.1 500 Internal Server Error"), as the platform's transports raised.
Response sendExpectingSuccess(const Request &request);

// The address without its user-info part ("http://u:p@h/x" gives "http://h/x"), for error texts.
QString urlWithoutUserInfo(const QString &url);

}  // namespace qxs::http
