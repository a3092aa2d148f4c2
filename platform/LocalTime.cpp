// Local calendar time through the C runtime's reentrant conversion.
#include "platform/LocalTime.h"

#include <ctime>

namespace platform
{
bool LocalTimeStamp(char* out, size_t cap)
{
    if (!out || cap == 0) return false;
    out[0] = '\0';
    std::time_t t = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    if (localtime_s(&tm, &t) != 0) return false;
#else
    if (!localtime_r(&t, &tm)) return false;
#endif
    if (std::strftime(out, cap, "%Y-%m-%d %H:%M:%S", &tm) == 0)
    {
        out[0] = '\0';
        return false;
    }
    return true;
}
} // namespace platform
