#pragma once

namespace qxs::rpc {

// TCP keep-alive of a connection, so that a peer that vanished without closing ends in a disconnect.
// The system's values are 60 000 ms of idleness before the first probe and 1 000 ms between probes; the
// kernel counts in whole seconds, so each time is rounded up to a second.
struct KeepAlive {
    int idleMs = 60000;
    int intervalMs = 1000;
    int probes = 10;  // unanswered probes before the connection is dropped
};

}  // namespace qxs::rpc
