/*
 * Sleeps in short steps so that a stop request cuts a long pause short. The sleeping function sits
 * in one replaceable slot; ScopedPause swaps it for its own lifetime, so nested replacements must
 * end in reverse order.
 */
#include "service/pause.h"

#include <QThread>

#include "service/service_signals.h"

namespace qxs::service {
namespace {

constexpr std::chrono::milliseconds kStep{50};

void sleepUnlessStopped(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (!stopRequested()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        // A 120 ms pause sleeps 50, 50 and about 20 ms, so a stop is noticed after one step at
        // most.
        QThread::msleep(static_cast<unsigned long>(std::min(left, kStep).count()));
    }
}

std::function<void(std::chrono::milliseconds)> &currentPause() {
    static std::function<void(std::chrono::milliseconds)> pause = sleepUnlessStopped;
    return pause;
}

}  // namespace

void pause(std::chrono::milliseconds duration) {
    currentPause()(duration);
}

bool stopRequested() {
    return stopSignalReceived();
}

ScopedPause::ScopedPause(std::function<void(std::chrono::milliseconds)> replacement)
    : previous_(std::move(currentPause())) {
    currentPause() = std::move(replacement);
}

ScopedPause::~ScopedPause() {
    currentPause() = std::move(previous_);
}

}  // namespace qxs::service
