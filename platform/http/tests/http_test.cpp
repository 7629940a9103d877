/*
 * Runs the HTTP client against a small server on the loopback address. The server runs on its own
 * thread for as long as the test's EchoServer object lives, and its routes echo, fail or answer
 * late. The tests check that bytes and headers arrive unchanged, that a status alone is no error
 * for the plain send, and that transport failures name the address without its credentials.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <QElapsedTimer>
#include <chrono>
#include <thread>

#include "http/http.h"
#include "testsupport/free_port.h"

namespace {

using namespace std::chrono_literals;
using qxs::http::HttpError;
using qxs::http::Request;

// A loopback server that echoes what it received and can answer slowly or with another status.
class EchoServer {
public:
    EchoServer() {
        server_.Post("/echo", [](const httplib::Request &req, httplib::Response &res) {
            // Returning the header and the body joined by '|' lets one comparison check both.
            res.set_content(req.get_header_value("X-Test") + "|" + req.body, "text/plain");
        });
        server_.Post("/fail", [](const httplib::Request &, httplib::Response &res) {
            res.status = 500;
            res.set_content("oops", "text/xml");
        });
        server_.Get("/slow", [](const httplib::Request &, httplib::Response &res) {
            std::this_thread::sleep_for(1s);
            res.set_content("late", "text/plain");
        });
        // Bound and listening before the constructor returns: early requests wait in the backlog.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~EchoServer() {
        // Stopping makes the listening call return, so the join can finish; destroying a thread
        // that was not joined would end the program.
        server_.stop();
        thread_.join();
    }
    QString url(const char *path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

TEST(Http, PostsBodyAndHeadersAndReturnsAnyStatus) {
    EchoServer server;
    Request request;
    request.url = server.url("/echo");
    request.headers = {{"X-Test", "sim"}, {"Content-Type", "text/xml; charset=utf-8"}};
    // The length is given because the text holds a zero byte, where a plain C string would end.
    request.body = QByteArray("a\0b<c>", 6);
    const qxs::http::Response ok = qxs::http::send(request);
    EXPECT_EQ(ok.status, 200);
    // Four bytes of "sim|" and the six sent make 10.
    EXPECT_EQ(ok.body, QByteArray("sim|a\0b<c>", 10));
    EXPECT_EQ(ok.contentType, "text/plain");

    request.url = server.url("/fail");
    const qxs::http::Response fail = qxs::http::send(request);
    EXPECT_EQ(fail.status, 500);
    EXPECT_EQ(fail.body, "oops");

    EXPECT_EQ(fail.statusLine, "HTTP/1.1 500 Internal Server Error");
    try {
        qxs::http::sendExpectingSuccess(request);
        // Reached only when nothing was thrown; without it the test would pass silently.
        FAIL() << "a 500 answer was accepted";
    } catch (const HttpError &e) {
        EXPECT_EQ(e.text(), "HTTP/1.1 500 Internal Server Error");
    }
    request.url = server.url("/echo");
    EXPECT_EQ(qxs::http::sendExpectingSuccess(request).body, QByteArray("sim|a\0b<c>", 10));

    // Exercises the reset between requests: options left from one must not spoil the next.
    qxs::http::Transport transport;  // one transport, several requests
    request.url = server.url("/echo");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(transport.send(request).status, 200);
}

TEST(Http, TransportFailuresNameTheAddressWithoutCredentials) {
    EchoServer server;
    Request slow;
    // The default method is POST, but "/slow" is registered for GET only.
    slow.method = "GET";
    slow.url = server.url("/slow").replace("http://", "http://eu:segredo@");
    // Far below the server's one second of sleep, so the client must give up first; the 900 ms
    // bound below shows that it did not wait for the answer.
    slow.timeout = 200ms;
    QElapsedTimer clock;
    clock.start();
    try {
        qxs::http::send(slow);
        FAIL() << "no timeout";
    } catch (const HttpError &e) {
        EXPECT_LT(clock.elapsed(), 900);
        // The expected prefix is built from the address without "eu:segredo@", so it checks the
        // removal as well as the format.
        EXPECT_TRUE(e.text().startsWith(server.url("/slow") + ": ")) << e.text().toStdString();
        EXPECT_FALSE(e.text().contains("segredo"));
    }

    Request refused;
    // A port that was just free should have no listener, so the connection is refused.
    refused.url = QStringLiteral("http://127.0.0.1:%1/x").arg(qxs::testing::freePort());
    EXPECT_THROW(qxs::http::send(refused), HttpError);
    // Fails because of the scheme, as only http and https are allowed.
    refused.url = "ftp://127.0.0.1/x";
    EXPECT_THROW(qxs::http::send(refused), HttpError);
}

TEST(Http, UrlWithoutUserInfo) {
    // In the first case only the '@' before the path ends the user info, and the one in the query
    // stays. Text without "://" comes back unchanged.
    const struct {
        const char *in;
        const char *out;
    } casos[] = {
        {"http://u:p@h:8/x?a@b", "http://h:8/x?a@b"},
        {"https://u@h", "https://h"},
        {"http://h/x@y", "http://h/x@y"},
        {"sem esquema@x", "sem esquema@x"},
    };
    for (const auto &c : casos) EXPECT_EQ(qxs::http::urlWithoutUserInfo(c.in), QString(c.out)) << c.in;
}

}  // namespace
