#pragma once

#include <chrono>
#include <functional>

// Pauses of the services and supervision programs ("wait 5 seconds", "pause 100000 ms"). A pause blocks the
// caller, as the platform's sleep does, but ends early once the service has been asked to stop, so a stop
// request is never held up by a long pause. Tests replace the pause to run in milliseconds.
namespace qxs::service {

void pause(std::chrono::milliseconds duration);

// True once the running service has received its stop request.
bool stopRequested();

// Replaces the pause for the life of the object, then puts the previous one back.
class ScopedPause {
public:
    explicit ScopedPause(std::function<void(std::chrono::milliseconds)> replacement);
    ~ScopedPause();
    ScopedPause(const ScopedPause &) = delete;
    ScopedPause &operator=(const ScopedPause &) = delete;

private:
    std::function<void(std::chrono::milliseconds)> previous_;
};

}  // namespace qxs::service
