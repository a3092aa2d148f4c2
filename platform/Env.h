// Environment access of the OS layer.
#pragma once

#include <string>

namespace platform
{
// True when the variable exists, whatever its value (an empty value counts).
bool EnvExists(const char* name);

// The variable's value; false when it does not exist.
bool EnvValue(const char* name, std::string& out);
} // namespace platform
