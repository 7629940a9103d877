/*
 * Sends HTTP requests through a libcurl easy handle and gathers the answer in a Response.
 * Transport::send sets up the handle, and during the transfer libcurl calls back with header lines
 * and body pieces that fill the Response. The free functions build on it with a transport of their
 * own, and one of them also turns a status outside 2xx into an error. Failures are thrown as
 * HttpError, with the address stripped of its user-info part when the transfer itself fails.
 */
#include "http/http.h"

#include <curl/curl.h>

#include <mutex>

namespace qxs::http {

namespace {

void initGlobal() {
    // Global set-up must come before the first easy handle and run once, even when several threads
    // create transports together.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Called once per piece, so the body grows by appending. Returning fewer bytes than were given
// would make libcurl abort the transfer.
size_t appendBody(char *data, size_t size, size_t count, void *target) {
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    return size * count;
}

// The header lines of each answer (an interim "100 Continue" answer comes first and is replaced).
size_t readHeader(char *data, size_t size, size_t count, void *target) {
    auto *response = static_cast<Response *>(target);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    // A status line opens a new answer, so the content type of an interim one must not carry over.
    if (line.startsWith("HTTP/")) {
        response->statusLine = line;
        response->contentType.clear();
        return size * count;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().compare("content-type", Qt::CaseInsensitive) == 0)
        response->contentType = line.mid(colon + 1).trimmed();
    return size * count;
}

}  // namespace

// Defined here so that the header needs no libcurl types; the destructor must stay in this file
// too, where the type is complete.
struct Transport::Handle {
    CURL *curl = nullptr;
};

Transport::Transport() : handle_(std::make_unique<Handle>()) {
    initGlobal();
    handle_->curl = curl_easy_init();
}

Transport::~Transport() {
    if (handle_->curl) curl_easy_cleanup(handle_->curl);
}

Response Transport::send(const Request &request) {
    const QString semCredenciais = urlWithoutUserInfo(request.url);
    if (!handle_->curl)
        throw HttpError(QStringLiteral("%1: the HTTP client could not start").arg(semCredenciais));
    CURL *curl = handle_->curl;
    // Drops the options of the previous request, which still point at that call's local buffers,
    // but keeps open connections for reuse.
    curl_easy_reset(curl);

    const QByteArray url = request.url.toUtf8();
    Response response;
    curl_slist *headers = nullptr;
    for (const auto &[name, value] : request.headers)
        headers = curl_slist_append(headers, name + ": " + value);
    // libcurl would otherwise announce "Expect: 100-continue" for larger bodies and wait for the answer.
    headers = curl_slist_append(headers, "Expect:");

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Other schemes, such as ftp, fail in the transfer and end as HttpError.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(request.timeout.count()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response);
    const QByteArray caFile = request.caFile.toLocal8Bit();
    if (!caFile.isEmpty()) {
        // The file replaces libcurl's bundle; the system's store stays through its folder.
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
        curl_easy_setopt(curl, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    if (request.method.compare(QLatin1String("POST"), Qt::CaseInsensitive) == 0) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl keeps only the pointer, so the body must live until the transfer ends. The
        // explicit size lets it contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    } else {
        // Any method other than POST is sent as GET, without the body.
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    char erro[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, erro);
    const CURLcode code = curl_easy_perform(curl);
    // The list must last through the transfer; freeing it before the check covers both the return
    // and the throw.
    curl_slist_free_all(headers);
    if (code != CURLE_OK) {
        // The buffer can stay empty on failure; the general text for the code then serves.
        const QString causa = erro[0] ? QString::fromUtf8(erro) : QString::fromUtf8(curl_easy_strerror(code));
        throw HttpError(QStringLiteral("%1: %2").arg(semCredenciais, causa));
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    return response;
}

Response send(const Request &request) {
    Transport transport;
    return transport.send(request);
}

Response sendExpectingSuccess(const Request &request) {
    Response response = send(request);
    if (response.status < 200 || response.status > 299)
        throw HttpError(response.statusLine.isEmpty() ? QStringLiteral("HTTP %1").arg(response.status)
                                                      : QString::fromLatin1(response.statusLine));
    return response;
}

QString urlWithoutUserInfo(const QString &url) {
    const qsizetype scheme = url.indexOf(QLatin1String("://"));
    if (scheme < 0) return url;
    const qsizetype path = url.indexOf(u'/', scheme + 3);
    const qsizetype at = url.lastIndexOf(u'@', path < 0 ? -1 : path);
    if (at <= scheme) return url;
    return url.left(scheme + 3) + url.mid(at + 1);
}

}  // namespace qxs::http
