// Calendar time stamps of the OS layer.
#pragma once

#include <cstddef>

namespace platform
{
// The current calendar time in local time as "%Y-%m-%d %H:%M:%S" (19 characters and a zero).
// Writes an empty string and returns false when the time cannot be had or does not fit.
bool LocalTimeStamp(char* out, size_t cap);
} // namespace platform
