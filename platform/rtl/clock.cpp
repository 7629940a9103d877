/*
 * Supplies the current date and time from a replaceable source guarded by one mutex, so that a
 * caller can substitute the clock for a while and a scope object can put the earlier source back.
 */
#include "rtl/clock.h"

#include <QDateTime>
#include <cmath>
#include <mutex>

namespace qxs::rtl {

namespace {

DateTime systemNow() {
    return fromQDateTime(QDateTime::currentDateTime());
}

std::mutex &clockMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<DateTime()> &clockSource() {
    static std::function<DateTime()> source = systemNow;
    return source;
}

// Returns a copy, so the source runs after the lock is released and may itself call setClock
// without deadlock.
std::function<DateTime()> currentSource() {
    std::lock_guard lock(clockMutex());
    return clockSource();
}

}  // namespace

DateTime now() {
    return currentSource()();
}

DateTime date() {
    return dateOf(now());
}

DateTime time() {
    int h, n, s, z;
    decodeTime(now(), h, n, s, z);
    return encodeTime(h, n, s, z);
}

void setClock(std::function<DateTime()> source) {
    std::lock_guard lock(clockMutex());
    clockSource() = source ? std::move(source) : std::function<DateTime()>(systemNow);
}

void resetClock() {
    setClock(nullptr);
}

ScopedClock::ScopedClock(std::function<DateTime()> source) : previous_(currentSource()) {
    setClock(std::move(source));
}

// Nested scopes must end in reverse order of creation.
ScopedClock::~ScopedClock() {
    setClock(std::move(previous_));
}

}  // namespace qxs::rtl
