#pragma once

#include <functional>

#include "rtl/datetime.h"

namespace qxs::rtl {

// The current local date and time; tests replace the source with setClock() or ScopedClock.
DateTime now();
// Today without the time.
DateTime date();
// The time of day without the date.
DateTime time();

void setClock(std::function<DateTime()> source);
void resetClock();

// Replaces the clock for the life of the object, then puts the previous one back.
class ScopedClock {
public:
    explicit ScopedClock(std::function<DateTime()> source);
    ~ScopedClock();
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;

private:
    std::function<DateTime()> previous_;
};

}  // namespace qxs::rtl
