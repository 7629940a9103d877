// The remote-call transport against a plain TCP echo of the same bytes, both on 127.0.0.1 in the same run:
// a small call's round trip, and a 10 000-row data packet sent to the server and back.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCborArray>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QtEndian>
#include <stdexcept>
#include <thread>

#include "rpc/client.h"
#include "rpc/frame.h"
#include "rpc/protocol.h"
#include "rpc/server.h"
#include "rpc/values.h"

using namespace qxs::rpc;

namespace {

// Both ends read these constants: ServerThread puts them in its options and clientOptions in the
// client's, so the two cannot drift apart.
const QString kUser = QStringLiteral("QORV");
const QString kPassword = QStringLiteral("bench");

struct Bench {
    void soma(Call &call) { call.setResult(call.int32(0) + call.int32(1)); }
    // Returns its argument unchanged, so a packet sent to it crosses the connection twice, once in
    // each direction.
    void eco(Call &call) { call.setResult(call.arg(0)); }
};

// The catalogue declares the class and its signatures first; the handlers are then attached under
// "Class.Method" names, which have to match those declarations. A new benchmark method needs both
// entries.
std::shared_ptr<Dispatcher> benchDispatcher() {
    Catalogue catalogue;
    catalogue.addClass(QStringLiteral("TdmBench"))
        .method(QStringLiteral("Soma"), {inParam("a", ParamType::Int32), inParam("b", ParamType::Int32)},
                ParamType::Int32)
        .method(QStringLiteral("Eco"), {inParam("pValor", ParamType::Variant)}, ParamType::Variant);
    auto d = std::make_shared<Dispatcher>(catalogue);
    d->addClass<Bench>(QStringLiteral("TdmBench"),
                       [](const CallContext &) { return std::make_unique<Bench>(); });
    d->bind(QStringLiteral("TdmBench.Soma"), &Bench::soma);
    d->bind(QStringLiteral("TdmBench.Eco"), &Bench::eco);
    return d;
}

// The server on a thread of its own with its event loop, as the program's main thread would run it.
class ServerThread {
public:
    // The server is created inside the lambda, on thread_, so its Qt objects belong to the thread
    // whose event loop serves them. The blocking call returns only when the lambda has finished,
    // so port_ is already set when the constructor ends and needs no lock.
    ServerThread() {
        context_ = new QObject;
        // The move has to come before invokeMethod: the context object's thread decides where the
        // lambda runs, and a blocking queued call to the caller's own thread would deadlock.
        context_->moveToThread(&thread_);
        thread_.start();
        QMetaObject::invokeMethod(
            context_,
            [this] {
                ServerOptions options;
                options.user = kUser;
                options.password = kPassword;
                server_ = std::make_unique<Server>(benchDispatcher(), options);
                // Port 0 lets the system pick a free port, which is why the real number is read
                // back only after listen succeeds.
                if (!server_->listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("listen failed");
                port_ = server_->port();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServerThread() {
        // The server is destroyed on its own thread while the event loop still runs. After quit()
        // nothing would process the queued lambda, and this blocking call would wait forever.
        QMetaObject::invokeMethod(
            context_,
            [this] {
                server_.reset();
                delete context_;
            },
            Qt::BlockingQueuedConnection);
        thread_.quit();
        // A QThread must not be destroyed while running, so the loop's end is awaited before the
        // members go.
        thread_.wait();
    }
    quint16 port() const { return port_; }

private:
    QThread thread_;
    QObject *context_ = nullptr;
    std::unique_ptr<Server> server_;
    quint16 port_ = 0;
};

// The baseline: reads one length-prefixed frame and writes the same bytes back, with plain sockets.
class EchoServer {
public:
    // sin_port stays zero, so the kernel picks the port and getsockname reads it back. Listening
    // starts before the thread does, so a client may connect before run() reaches accept: the
    // connection waits in the backlog.
    EchoServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            throw std::runtime_error("echo listen failed");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~EchoServer() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        // run() ends when accept fails or the client's connection closes, so echoRoundTrip closes
        // its socket before this destructor joins the thread.
        thread_.join();
    }
    quint16 port() const { return port_; }

private:
    // Serves a single connection, then returns; each benchmark run creates its own EchoServer.
    void run() {
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0) return;
        const int on = 1;
        // Turns off Nagle's algorithm, which could hold back small segments while earlier data
        // awaits acknowledgement and distort the round trip. connectTo does the same at the other
        // end.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        QByteArray frame;
        while (readFrame(fd, frame) && writeAll(fd, frame)) {
        }
        ::close(fd);
    }
    int listener_ = -1;
    quint16 port_ = 0;
    std::thread thread_;

public:
    // recv may deliver fewer bytes than asked, so the loop advances until size reaches zero. A
    // closed connection (0) and an error (-1) both give false; a size of zero succeeds without
    // reading.
    static bool readExactly(int fd, char *data, qsizetype size) {
        while (size > 0) {
            const ssize_t n = ::recv(fd, data, size_t(size), 0);
            if (n <= 0) return false;
            data += n;
            size -= n;
        }
        return true;
    }
    // The first four bytes hold the payload length in big-endian order, not counting themselves. A
    // header of 00 00 00 05 gives a 9-byte frame, header included, so writeAll can send it back
    // unchanged.
    static bool readFrame(int fd, QByteArray &frame) {
        char header[4];
        if (!readExactly(fd, header, 4)) return false;
        const qsizetype length = qFromBigEndian<quint32>(header);
        frame.resize(4 + length);
        std::memcpy(frame.data(), header, 4);
        return readExactly(fd, frame.data() + 4, length);
    }
    static bool writeAll(int fd, const QByteArray &bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            // send may accept only part of the buffer, hence the offset. MSG_NOSIGNAL turns a
            // write to a closed connection into an error return instead of a SIGPIPE that would
            // end the process.
            const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += n;
        }
        return true;
    }
};

// The caller owns the returned descriptor and has to close it.
int connectTo(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        throw std::runtime_error("echo connect failed");
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// A data packet of 10 000 rows and eight columns of the usual kinds.
QCborMap packet10k() {
    QCborArray fields;
    for (const char *name : {"ID", "PROCESSO", "VALOR", "DATA_HORA", "TAXA", "OBS", "ATIVO", "CONTADOR"})
        fields.append(QCborMap{{QStringLiteral("n"), QString::fromLatin1(name)}});
    QCborArray rows;
    for (int i = 0; i < 10000; ++i) {
        // Values follow the order of the field names. Row 100 gives 100, "PROCESSO-000003" (100 %
        // 97), "1300.00", "2025-12-17T10:01:40.1234", 25.0, null, true and 858993459200; the last
        // column exceeds 32 bits from row 1 on.
        rows.append(QCborArray{i, QStringLiteral("PROCESSO-%1").arg(i % 97, 6, 10, QLatin1Char('0')),
                               QStringLiteral("%1.%2").arg(i * 13).arg(i % 100, 2, 10, QLatin1Char('0')),
                               QStringLiteral("2025-12-17T10:%1:%2.1234")
                                   .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                   .arg(i % 60, 2, 10, QLatin1Char('0')),
                               i * 0.25, QCborValue(nullptr), (i % 2) == 0, qint64(i) << 33});
    }
    return QCborMap{{QStringLiteral("fields"), fields}, {QStringLiteral("rows"), rows}};
}

ClientOptions clientOptions(quint16 port) {
    ClientOptions options;
    options.host = QStringLiteral("127.0.0.1");
    options.port = port;
    options.user = kUser;
    options.password = kPassword;
    return options;
}

// Opening the connection stays outside the timed loop. The server is declared before the client,
// so the client is destroyed first, while the server still runs.
void rpcRoundTrip(benchmark::State &state, const QString &method, const QCborArray &params) {
    ServerThread server;
    Client client;
    client.open(clientOptions(server.port()));
    const qint64 bytes = encodeFrame(protocol::call(1, method, params)).size();
    for (auto _ : state) benchmark::DoNotOptimize(client.call(method, params));
    // The reply is counted at the request's size, the same rule echoRoundTrip uses, so the two
    // throughput figures rest on equal byte counts.
    state.SetBytesProcessed(state.iterations() * bytes * 2);
}

void echoRoundTrip(benchmark::State &state, const QString &method, const QCborArray &params) {
    EchoServer echo;
    const int fd = connectTo(echo.port());
    // Encoded once before the loop, so the baseline times only moving the bytes, with no encoding
    // or decoding.
    const QByteArray frame = encodeFrame(protocol::call(1, method, params));
    QByteArray back;
    for (auto _ : state) {
        if (!EchoServer::writeAll(fd, frame) || !EchoServer::readFrame(fd, back))
            state.SkipWithError("echo failed");
    }
    ::close(fd);
    state.SetBytesProcessed(state.iterations() * frame.size() * 2);
}

QCborValue embeddedPacket() {
    // The tree is turned into CBOR bytes here, once, before any timing starts.
    return embeddedCbor(QCborValue(packet10k()).toCbor());
}

void BM_RpcSmallCall(benchmark::State &state) {
    rpcRoundTrip(state, QStringLiteral("TdmBench.Soma"), {20, 22});
}
void BM_EchoSmallCall(benchmark::State &state) {
    echoRoundTrip(state, QStringLiteral("TdmBench.Soma"), {20, 22});
}
// The packet as a value tree: every hop encodes or decodes 80 000 values.
void BM_RpcPacket10kRowsTree(benchmark::State &state) {
    rpcRoundTrip(state, QStringLiteral("TdmBench.Eco"), {packet10k()});
}
void BM_EchoPacket10kRowsTree(benchmark::State &state) {
    echoRoundTrip(state, QStringLiteral("TdmBench.Eco"), {packet10k()});
}
// The packet as embedded CBOR: what the transport itself costs.
void BM_RpcPacket10kRowsEmbedded(benchmark::State &state) {
    rpcRoundTrip(state, QStringLiteral("TdmBench.Eco"), {embeddedPacket()});
}
void BM_EchoPacket10kRowsEmbedded(benchmark::State &state) {
    echoRoundTrip(state, QStringLiteral("TdmBench.Eco"), {embeddedPacket()});
}
// The value tree's encoding and decoding alone.
void BM_EncodePacket10kRowsTree(benchmark::State &state) {
    const QCborMap message = protocol::call(1, QStringLiteral("TdmBench.Eco"), {packet10k()});
    for (auto _ : state) benchmark::DoNotOptimize(encodeFrame(message));
}
void BM_DecodePacket10kRowsTree(benchmark::State &state) {
    const QByteArray frame = encodeFrame(protocol::call(1, QStringLiteral("TdmBench.Eco"), {packet10k()}));
    for (auto _ : state) {
        // Declared inside the loop so that each pass decodes into an empty map; releasing the
        // previous tree is therefore timed too.
        QCborMap decoded;
        // The view skips the length prefix without copying, so frame has to outlive it.
        benchmark::DoNotOptimize(decodePayload(QByteArrayView(frame).sliced(kFrameHeaderSize), decoded));
    }
}

// Much of a round trip happens on the server's thread, which the calling thread's CPU time would
// miss, so wall time is used. The encode and decode benchmarks work on the calling thread and keep
// the default.
BENCHMARK(BM_RpcSmallCall)->UseRealTime();
BENCHMARK(BM_EchoSmallCall)->UseRealTime();
BENCHMARK(BM_RpcPacket10kRowsEmbedded)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EchoPacket10kRowsEmbedded)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RpcPacket10kRowsTree)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EchoPacket10kRowsTree)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePacket10kRowsTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePacket10kRowsTree)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);  // the server's threads run Qt event loops
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows, so whatever is left is a mistyped option
    // and stops the run before any benchmark.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
