// Memory readings of this process for the soak: heap bytes in use and resident memory.
#pragma once

namespace soak
{

struct MemoryReading
{
    long long heapBytes = 0; // allocated by malloc and not freed, over every arena
    long residentKiB = 0;    // resident set after the allocator handed its free pages back
};

// Free heap pages go back to the system first: how many the allocator keeps depends on which
// thread happened to allocate in which arena, which is noise, not a leak.
MemoryReading ReadMemory();

} // namespace soak
