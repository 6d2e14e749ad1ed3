#pragma once

#include <cstdint>

namespace tavrin {

// The milliseconds from one reading of the 32-bit tick count to another, signed. Tick counts
// are compared only through this: an unsigned difference turns a reading that comes back a
// millisecond behind an earlier one (SDL's tick count does after a sleep) into 49 days, and
// readings on either side of the clock's wrap subtract right either way.
constexpr int32_t TicksBetween(uint32_t from, uint32_t to) {
    return static_cast<int32_t>(to - from);
}

}  // namespace tavrin
