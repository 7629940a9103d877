#include "testsupport/free_port.h"

#include <QFile>
#include <QTcpServer>
#include <random>
#include <stdexcept>

namespace qxs::testing {

namespace {

constexpr int kLowestPort = 10000;

// The first port of the kernel's range for ports it hands out by itself (32768 by default).
int firstEphemeralPort() {
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (!range.open(QIODevice::ReadOnly)) return 32768;
    bool ok = false;
    const int first = QString::fromLatin1(range.readAll()).simplified().section(u' ', 0, 0).toInt(&ok);
    return ok ? first : 32768;
}

bool canListen(quint16 port) {
    QTcpServer probe;
    return probe.listen(QHostAddress::Any, port);
}

}  // namespace

// The port is picked at random below the kernel's own range: the kernel gives ports of that range to every
// outgoing connection and every listen on port 0 of the machine, so a port picked there could be taken by
// another program's connection before the test's server binds it, and a connection to it while nobody
// listens could even meet itself.
std::uint16_t freePort() {
    const int last = firstEphemeralPort() - 1;
    if (last - kLowestPort >= 1000) {
        thread_local std::mt19937 random{std::random_device{}()};
        std::uniform_int_distribution<int> pick(kLowestPort, last);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const auto port = quint16(pick(random));
            if (canListen(port)) return port;
        }
    }
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("no free port on 127.0.0.1");
    return probe.serverPort();
}

}  // namespace qxs::testing
