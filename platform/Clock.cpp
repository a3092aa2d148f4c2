// Clocks of the OS layer, on std::chrono so both Linux and Windows builds share one body.
#include "platform/Clock.h"

#include <chrono>

namespace platform
{
double MonotonicSeconds()
{
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::steady_clock::now().time_since_epoch())
                  .count();
    return double(ns) / 1e9;
}

int64_t WallClockNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}
} // namespace platform
