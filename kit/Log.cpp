// Kit messages to standard output and the debugger output.
#include "kit/Log.h"

#include <atomic>
#include <cstdio>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace
{
// Writes each kit line out at once and keeps the host's log function in an atomic, null until one
// is stored, so threads can set and read it without a data race.
std::atomic<FFLogCallback> g_hostLog{nullptr};
}

void KitLog(const char* line)
{
    if (!line) return;
#if defined(_WIN32)
    OutputDebugStringA(line);
    OutputDebugStringA("\n");
#endif
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void StoreHostLogCallback(FFLogCallback cb)
{
    g_hostLog.store(cb);
}

FFLogCallback HostLogCallback()
{
    return g_hostLog.load();
}
