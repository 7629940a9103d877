#include "testsupport/free_port.h"

#include <QTcpServer>
#include <stdexcept>

namespace qxs::testing {

std::uint16_t freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("no free port on 127.0.0.1");
    return probe.serverPort();
}

}  // namespace qxs::testing
