#pragma once

#include "rpc/keep_alive.h"

namespace qxs::rpc::detail {

// Switch keep-alive on with the given times; false when the kernel refused an option.
bool setKeepAlive(int socket, const KeepAlive &keepAlive);
// Requests and replies are small frames written whole: send them at once.
bool setNoDelay(int socket);

}  // namespace qxs::rpc::detail
