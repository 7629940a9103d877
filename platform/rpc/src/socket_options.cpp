/*
 * Sets keep-alive and no-delay on the sockets of both SessionWorker and TcpStream; neither lets a
 * refused option end the connection.
 */
#include "socket_options.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>

namespace qxs::rpc::detail {

namespace {

// The kernel counts these times in seconds and refuses zero: 1500 ms becomes 2, 0 ms becomes 1.
int wholeSeconds(int ms) {
    return std::max(1, (ms + 999) / 1000);
}

bool setInt(int socket, int level, int option, int value) {
    return setsockopt(socket, level, option, &value, sizeof value) == 0;
}

}  // namespace

// Stops at the first refusal, so false can still leave keep-alive on.
bool setKeepAlive(int socket, const KeepAlive &keepAlive) {
    return setInt(socket, SOL_SOCKET, SO_KEEPALIVE, 1) &&
           setInt(socket, IPPROTO_TCP, TCP_KEEPIDLE, wholeSeconds(keepAlive.idleMs)) &&
           setInt(socket, IPPROTO_TCP, TCP_KEEPINTVL, wholeSeconds(keepAlive.intervalMs)) &&
           setInt(socket, IPPROTO_TCP, TCP_KEEPCNT, std::max(1, keepAlive.probes));
}

bool setNoDelay(int socket) {
    return setInt(socket, IPPROTO_TCP, TCP_NODELAY, 1);
}

}  // namespace qxs::rpc::detail
