// Clocks of the OS layer: the monotonic clock for diagnostics and the wall clock for the frame
// clock.
#pragma once

#include <cstdint>

namespace platform
{
// Monotonic clock in seconds (nanoseconds / 1e9). Never goes backwards.
double MonotonicSeconds();

// System real-time clock in nanoseconds since 1970-01-01 UTC, at the finest resolution offered.
int64_t WallClockNanos();
} // namespace platform
