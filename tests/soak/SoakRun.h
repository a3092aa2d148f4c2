// The soak run: two instances at 640 x 360 with the features cycling, readings taken at the same
// point of every cycle once a warm-up cycle has compiled and drawn every program it visits.
#pragma once

#include "tools/host/GLObjects.h"

#include <string>
#include <vector>

namespace soak
{

constexpr int kCycle = 100;    // frames per feature cycle
constexpr int kWarmCycles = 1; // cycles before the first reading
// The shortest soak: four readings, the first and the last three cycles apart.
constexpr int kMinFrames = (kWarmCycles + 3) * kCycle;

struct Checkpoint
{
    int frame = 0; // frames rendered when it was taken
    long long heapBytes = 0;
    long residentKiB = 0;
    ffglhost::GLObjectCounts objects;
};

struct SoakRecord
{
    int frames = 0; // rendered
    double seconds = 0.0;
    std::vector<Checkpoint> checkpoints;
    ffglhost::GLObjectCounts left; // live after both instances were released, against before
    int violations = 0;            // host state changes and GL errors
    std::string fault;             // the first host failure, state violation or unsound frame
};

// Renders `frames` frames with the plugin at `pluginPath`; stops at the first fault.
SoakRecord RunSoak(const std::string& pluginPath, int frames);

} // namespace soak
