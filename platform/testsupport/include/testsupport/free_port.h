#pragma once

#include <cstdint>

namespace qxs::testing {

// A TCP port that was free on every address a moment ago, outside the range of ports that the kernel hands
// out by itself (the kernel's choice for port 0 when that range leaves no room below it).
std::uint16_t freePort();

}  // namespace qxs::testing
