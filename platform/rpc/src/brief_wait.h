#pragma once

#include <atomic>
#include <chrono>

namespace qxs::rpc::detail {

// The threads of the process that may wait busily at the same time.
class SpinSlots {
public:
    explicit SpinSlots(int limit) : limit_(limit) {}
    SpinSlots(const SpinSlots &) = delete;
    SpinSlots &operator=(const SpinSlots &) = delete;
    // The process's own: one for every 16 of its processors, at least one.
    static SpinSlots &process();

    bool take();
    void give();

private:
    const int limit_;
    std::atomic<int> taken_{0};
};

// A short busy wait, before a thread blocks, for bytes that usually come at once: the answer to a quick
// call, or the next call of a busy client on the same machine. Waking a blocked thread costs tens of
// microseconds (more on a virtual machine), more than such bytes take to come. One per connection end.
// A wait that ends empty-handed makes the following ones block at once, twice as many after each failure
// (up to kMaxSkip), so a peer whose bytes never come that soon (across a network, or behind a slow
// statement) costs one short wait in hundreds; a wait that succeeds ends the skipping. Only threads that
// hold one of the process's slots wait busily; the others block at once.
class BriefWait {
public:
    static constexpr std::chrono::microseconds kBudget{80};
    static constexpr unsigned kMaxSkip = 256;

    explicit BriefWait(SpinSlots &shared = SpinSlots::process()) : slots_(shared) {}

    // Asks `ready` until it says yes or the budget is spent, when this wait may be busy; true on a yes.
    template <class Ready>
    bool spin(Ready &&ready) {
        if (!begin()) return false;
        const auto until = std::chrono::steady_clock::now() + kBudget;
        bool came = false;
        do {
            came = ready();
        } while (!came && std::chrono::steady_clock::now() < until);
        end(came);
        return came;
    }

    // Whether this wait may be busy: not while skipping, and only with a free slot. end() follows a true.
    bool begin();
    void end(bool came);

private:
    SpinSlots &slots_;
    unsigned skip_ = 0;     // waits left that block at once
    unsigned backoff_ = 0;  // how many the last failure made skip
};

// True when the socket has bytes to read (or its end or an error to tell), without waiting.
bool readableNow(int socket);

}  // namespace qxs::rpc::detail
