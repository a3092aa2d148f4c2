// Soak verdicts: floors of thirds for memory, exact counts for GL objects.
#include "tests/soak/SoakVerdict.h"

#include <algorithm>
#include <cstdio>

namespace soak
{
namespace
{
// Keeps checkpoint order, which FloorRise relies on to tell early readings from late ones.
std::vector<long long> Heap(const SoakRecord& r)
{
    std::vector<long long> v;
    for (const Checkpoint& c : r.checkpoints)
        v.push_back(c.heapBytes);
    return v;
}

std::vector<long long> Resident(const SoakRecord& r)
{
    std::vector<long long> v;
    for (const Checkpoint& c : r.checkpoints)
        v.push_back(c.residentKiB);
    return v;
}

std::string Rise(const char* what, const std::vector<long long>& v, long long bound,
                 const char* unit)
{
    const long long rise = FloorRise(v);
    // The bound itself still passes, as does a falling floor: a heap rise of 65536 bytes gives an
    // empty string, 65537 gives the message.
    if (rise <= bound) return {};
    char buf[200];
    std::snprintf(buf, sizeof buf, "%s floor rose by %lld %s (bound %lld) over %zu checkpoints",
                  what, rise, unit, bound, v.size());
    return buf;
}
} // namespace

long long FloorRise(const std::vector<long long>& series)
{
    // One reading has nothing to be compared with, so a run that stopped early shows no rise; the
    // tests assert on the record's fault before they trust this.
    if (series.size() < 2) return 0;
    // At least one reading per end, since 2 / 3 is 0 and min_element over an empty range must not
    // be dereferenced. 100 checkpoints compare the lowest of the first 33 with the lowest of the
    // last 33; the 4 of a shortest run compare just the first and the last.
    const size_t third = std::max<size_t>(1, series.size() / 3);
    const long long first = *std::min_element(series.begin(), series.begin() + third);
    const long long last = *std::min_element(series.end() - third, series.end());
    return last - first;
}

std::string ObjectGrowth(const SoakRecord& r)
{
    if (!r.checkpoints.empty())
    {
        // Held against the first checkpoint, not the previous one, and a drop counts as well as a
        // rise. The earliest frame that differs is the one named.
        const ffglhost::GLObjectCounts& first = r.checkpoints.front().objects;
        for (const Checkpoint& c : r.checkpoints)
            if (c.objects != first)
                return "frame " + std::to_string(c.frame) + ": " + (c.objects - first).Describe();
    }
    // Reached only when the checkpoints agree, so growth during the run is reported ahead of what
    // outlived the instances.
    if (r.left.Total() != 0) return "after release: " + r.left.Describe();
    return {};
}

std::string HeapGrowth(const SoakRecord& r)
{
    return Rise("heap in use", Heap(r), kHeapRiseBytes, "bytes");
}

std::string ResidentGrowth(const SoakRecord& r)
{
    return Rise("resident", Resident(r), kResidentRiseKiB, "KiB");
}

std::string Summary(const SoakRecord& r)
{
    const size_t n = r.checkpoints.size();
    // Stands in for both ends when there are no checkpoints, so the line still prints, with zero
    // memory readings. It must outlive the two references below.
    const Checkpoint none;
    const Checkpoint& first = n ? r.checkpoints.front() : none;
    const Checkpoint& last = n ? r.checkpoints.back() : none;
    // Printed for information only; the verdicts look at the floors.
    long peakKiB = 0;
    for (const Checkpoint& c : r.checkpoints)
        peakKiB = std::max(peakKiB, c.residentKiB);
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "soak: %d frames at 640x360 in %.0f s, %zu checkpoints, heap in use %lld -> "
                  "%lld bytes (floor rise %lld), resident %ld -> %ld KiB (floor rise %lld, peak "
                  "%ld), GL objects %d -> %d, %d left after release, %d state deltas or GL errors",
                  r.frames, r.seconds, n, first.heapBytes, last.heapBytes, FloorRise(Heap(r)),
                  first.residentKiB, last.residentKiB, FloorRise(Resident(r)), peakKiB,
                  first.objects.Total(), last.objects.Total(), r.left.Total(), r.violations);
    return buf;
}

std::string CheckpointTable(const SoakRecord& r)
{
    std::string out;
    for (const Checkpoint& c : r.checkpoints)
    {
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "soak: frame %6d heap %11lld bytes resident %7ld KiB GL objects %d\n",
                      c.frame, c.heapBytes, c.residentKiB, c.objects.Total());
        out += buf;
    }
    return out;
}

} // namespace soak
