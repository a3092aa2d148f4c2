// Performance log: per-instance CPU and GPU frame times, one line every 5 s appended to perf.log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct PluginInfoStruct;

// Per-instance state; FXBase holds one as `perf`. All zero or empty at construction.
struct PerfLogState
{
    bool loggingOn = false;
    bool queriesMade = false;
    uint32_t queries[8] = {}; // ring slot i: start 2i, end 2i + 1
    bool slotPending[4] = {}; // end issued, result not read yet
    int ringPos = 0;
    double nextCheck = 0.0; // seconds, monotonic
    double nextWrite = 0.0;
    double windowStart = 0.0;
    double frameStart = 0.0;
    double cpuTotal = 0.0, cpuMax = 0.0; // ms
    double gpuTotal = 0.0, gpuMax = 0.0; // ms
    int frames = 0;
    int gpuSamples = 0;
    std::string logFolder; // ends in a separator; empty: the current directory
};

// Start of every frame: looks at the switch every 3 s, polls finished GPU samples without
// waiting, stamps the GPU start. Never fails, never waits.
void PerfFrameCheck(PerfLogState& s);

// End of every frame, with the host viewport and the render scale (1.0 at full size).
void PerfFrameRecord(PerfLogState& s, int vpW, int vpH, float scale);

// GL release: deletes the eight queries and clears the pending slots; the next check remakes them.
void PerfReleaseGL(PerfLogState& s);

// --- Seams for tests: injected clock, GPU samples and identity; the line as a pure function. ---

struct PerfGpuOps
{
    bool (*create)(int n, uint32_t* ids); // false when queries cannot be made
    void (*destroy)(int n, const uint32_t* ids);
    void (*stamp)(uint32_t id);    // GPU timestamp into the query
    bool (*ready)(uint32_t id);    // result available, never waits
    uint64_t (*read)(uint32_t id); // the timestamp, nanoseconds
};

struct PerfSources
{
    double (*now)();                         // monotonic seconds
    bool (*stamp)(char* out, size_t cap);    // local time, "%Y-%m-%d %H:%M:%S"
    const PluginInfoStruct* (*pluginInfo)(); // the registration record, may return null
    const std::string& (*documentsFolder)(); // empty when unknown
    PerfGpuOps gpu;
};

// The real ones: monotonic clock, local time, the kit's record, the OS documents folder, GL.
const PerfSources& DefaultPerfSources();

// Replaces the sources process-wide (null restores the real ones). Tests only.
void SetPerfSources(const PerfSources* sources);

// Forgets the switch cache and the candidate folders, as at load. Tests only.
void ResetPerfProcessState();

// Candidate folders in order, each ending in a separator (builds the list when empty).
const std::string* PerfCandidateFolder(size_t i);

struct PerfLineFields
{
    const char* stamp = "";
    char name[17] = {};
    int vpW = 0, vpH = 0;
    float scale = 1.0f;
    int frames = 0;
    double window = 0.0; // seconds
    int gpuSamples = 0;
    double gpuTotal = 0.0, gpuMax = 0.0;
    double cpuTotal = 0.0, cpuMax = 0.0;
};

// The name column: the record's 16-byte name field up to its first zero; empty without a record.
void PerfNameFromInfo(const PluginInfoStruct* info, char out[17]);

// One log line, newline included; returns its length (truncated to cap - 1).
size_t FormatPerfLine(char* out, size_t cap, const PerfLineFields& f);
