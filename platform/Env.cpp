// Environment access of the OS layer.
#include "platform/Env.h"

#include <cstdlib>

namespace platform
{
bool EnvExists(const char* name)
{
    return name && std::getenv(name) != nullptr;
}

bool EnvValue(const char* name, std::string& out)
{
    const char* v = name ? std::getenv(name) : nullptr;
    if (!v) return false;
    out = v;
    return true;
}
} // namespace platform
