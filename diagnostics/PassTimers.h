// Per-section frame timing: GPU elapsed-time queries (FX_PASS_TIMES) and the bench's wall times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Sections of the frame, in pipeline order.
enum PassTimerIndex
{
    kPassStab = 0,
    kPassFields,
    kPassHist,
    kPassPre,
    kPassState,
    kPassMain,
    kPassBlit,
    kPassDebris,
    kPassTimerCount
};

// Starts section k (kPassStab..kPassDebris), ending the one before it. Out-of-range k is ignored.
// With neither switch on, one flag test.
void BeginPassTimer(int k);

// Ends the open section and gathers its results; with FX_PASS_TIMES prints the "passes ms:"
// averages to stderr every 30 collections. Called once at the end of every frame.
void CollectPassTimers();

// FX_PASS_TIMES existed (any value, empty included) when the library was loaded.
bool PassTimesEnabled();

// FX_BENCH_SECTIONS existed when the library was loaded; only the bench build reads it (this
// file compiled with FX_BENCH_HOOKS, in fxcore_bench), the shipped library never does.
// Then every section boundary calls glFinish and takes the monotonic clock, and each collection
// prints that frame's wall time per section to stderr as one "sections ms:" line. It serialises
// CPU and GPU, so the numbers are per-section costs, not a picture of pipelined frame time.
bool BenchSectionsEnabled();

// --- The engine behind the calls above, with GL, clock and output injectable for tests. ---

struct PassTimerOps
{
    bool (*genQueries)(int n, uint32_t* ids); // false when queries cannot be made
    void (*beginElapsed)(uint32_t id);
    void (*endElapsed)();
    uint64_t (*waitResult)(uint32_t id); // nanoseconds, waits until available
    void (*finish)();
    double (*now)(); // monotonic seconds
};

// The real ones: GLEW entry points and the monotonic clock.
const PassTimerOps& GLPassTimerOps();

struct PassTimerState
{
    bool timing = false;   // GPU elapsed-time queries, a line every 30 collections
    bool sections = false; // bench wall times, a line every collection
    const PassTimerOps* ops = nullptr;
    FILE* out = nullptr; // null: stderr

    bool queriesMade = false;
    uint32_t queries[kPassTimerCount] = {};
    bool pending[kPassTimerCount] = {};
    double sums[kPassTimerCount] = {}; // ms
    int active = -1;
    int collections = 0;

    int sectionActive = -1;
    double sectionStart = 0.0;
    double sectionMs[kPassTimerCount] = {};
};

void PassTimerBegin(PassTimerState& s, int k);
void PassTimerCollect(PassTimerState& s);

// The two stderr lines; return the length written (truncated to cap - 1).
size_t FormatPassLine(char* out, size_t cap, const double ms[kPassTimerCount]);
size_t FormatSectionsLine(char* out, size_t cap, const double ms[kPassTimerCount]);
