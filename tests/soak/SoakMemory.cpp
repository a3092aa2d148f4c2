// Memory readings: glibc's heap statistics and /proc/self/statm.
#include "tests/soak/SoakMemory.h"

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace soak
{

MemoryReading ReadMemory()
{
    MemoryReading r;
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    // glibc counts blocks it maps directly in hblkhd, apart from the arenas' uordblks, so both are
    // added or large allocations would go unseen.
    r.heapBytes = static_cast<long long>(info.uordblks + info.hblkhd);
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    // statm counts pages: with 4096-byte pages, 25000 resident pages give 100000 KiB. An
    // unreadable file leaves 0.
    r.residentKiB = resident * (sysconf(_SC_PAGESIZE) / 1024);
    return r;
}

} // namespace soak
