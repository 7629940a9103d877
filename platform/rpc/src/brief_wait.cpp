/*
 * Counts the process's busy-waiting threads and decides whether a connection's next wait may be
 * one of them. BriefWait::begin() takes a slot and end() returns it, so a true from begin() must
 * be followed by one end().
 */
#include "brief_wait.h"

#include <poll.h>

#include <algorithm>
#include <thread>

namespace qxs::rpc::detail {

SpinSlots &SpinSlots::process() {
    static SpinSlots shared(std::max(1, int(std::thread::hardware_concurrency() / 16)));
    return shared;
}

bool SpinSlots::take() {
    int taken = taken_.load(std::memory_order_relaxed);
    while (taken < limit_)
        if (taken_.compare_exchange_weak(taken, taken + 1, std::memory_order_relaxed)) return true;
    return false;
}

void SpinSlots::give() {
    taken_.fetch_sub(1, std::memory_order_relaxed);
}

bool BriefWait::begin() {
    if (skip_ > 0) {
        --skip_;
        return false;
    }
    return slots_.take();
}

void BriefWait::end(bool came) {
    slots_.give();
    if (came) {
        backoff_ = 0;
        return;
    }
    // Failures in a row skip 1, 2, 4 and so on up to 256 waits.
    backoff_ = std::min(std::max(1u, backoff_ * 2), kMaxSkip);
    skip_ = backoff_;
}

bool readableNow(int socket) {
    pollfd p{socket, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

}  // namespace qxs::rpc::detail
