// The bench's `live` scenario: knob turns during a running clip with the driver's shader cache
// off, each change's twelve frames against the steady frames around it.
#pragma once

#include "tools/cli/BenchSections.h"
#include "tools/host/GLObjects.h"

#include <string>
#include <vector>

namespace ffglhost
{
class TestHost;

namespace cli
{
struct LiveChange
{
    std::string label;       // "Studio_3D=1"
    std::vector<double> ms;  // the frames after the change, wall time
    std::vector<double> cpu; // the same frames, process CPU time (every thread)
    double before = 0;       // steady median before the change (wall)
    double after = 0;        // steady median once the change has settled (wall)
    double cpuBefore = 0, cpuAfter = 0;
    std::vector<SectionTimes> sections; // the same frames' sections, with --live-sections
    GLObjectCounts made;    // GL objects alive after the change's frames that were not before
    double Worst() const;   // the slowest of `ms`
    int WorstFrame() const; // 1-based
    double Ratio() const;   // Worst() / max(before, after)
    // By CPU time, which does not grow when other processes share the cores.
    double CpuRatio() const;
};

struct LiveResult
{
    int width = 0, height = 0;
    int steadyFrames = 0;
    std::vector<LiveChange> changes;
};

// On the host's current context, with its target and inputs set: a fresh instance at the
// defaults, warmed up, then each change in turn. With `sections` the plugin is the bench build
// loaded with its section switch: each change frame's "sections ms:" line is read back from
// standard error. False with `error` set on a host failure.
bool RunLive(TestHost& host, int inputs, int warmup, int steadyFrames, bool sections,
             LiveResult& out, std::string& error);

void PrintLive(const std::vector<LiveResult>& results, bool cacheOn, FILE* out);
bool WriteLiveJson(const std::vector<LiveResult>& results, const std::string& path,
                   std::string& error);
} // namespace cli
} // namespace ffglhost
