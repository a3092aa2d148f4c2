// The soak run: the feature cycle, the two instances, the checkpoints.
#include "tests/soak/SoakRun.h"

#include "tests/gl/ReliabilityKit.h"
#include "tests/soak/SoakMemory.h"
#include "tools/host/Clip.h"

#include <chrono>

using ffglhost::PixelFormat;
using ffglhost::TestHost;
using reliability::Features;

namespace soak
{
namespace
{
constexpr int kW = 640, kH = 360;
constexpr int kClipFrames = 12;

// One cycle: a run of each combination, and a short burst of debris (costly on a software
// renderer, so brief) at the end.
struct Stage
{
    int frames;
    Features features;
};
const Stage kStages[] = {
    {20, {}},
    {20, {3, 1, 1, 1.0f, 0, 0.0f, 2.0f}},
    {20, {2, 0, 1, 0.0f, 0, 0.0f, 0.0f}},
    {17, {1, 1, 0, 1.0f, 0, 0.0f, 1.0f}},
    {17, {3, 0, 0, 0.0f, 0, 0.0f, 1.0f}},
    {3, {3, 1, 1, 0.0f, 2, 1.0f, 1.0f}},
    {3, {3, 1, 0, 1.0f, 9, 0.6f, 1.0f}},
};

const Features& FeaturesAt(int frame)
{
    int f = frame % kCycle;
    for (const Stage& s : kStages)
    {
        if (f < s.frames) return s.features;
        f -= s.frames;
    }
    return kStages[0].features;
}

std::string At(int frame, const std::string& what)
{
    return "frame " + std::to_string(frame) + ": " + what;
}
} // namespace

SoakRecord RunSoak(const std::string& pluginPath, int frames)
{
    SoakRecord r;
    TestHost host;
    if (!host.Load(pluginPath) || host.CreateContext() < 0 || !host.Initialise() ||
        !host.CreateTarget(kW, kH, PixelFormat::RGBA32F))
    {
        r.fault = host.Error();
        return r;
    }
    for (int i = 0; i < kClipFrames; ++i)
        if (host.AddInput(ffglhost::RenderClipFrame(2 * i, kW, kH)) < 0)
        {
            r.fault = host.Error();
            return r;
        }
    const ffglhost::GLObjectCounts pristine = host.LiveObjects();
    void* a = host.Instantiate();
    void* b = host.Instantiate();
    if (!a || !b)
    {
        r.fault = host.Error();
        return r;
    }

    const auto start = std::chrono::steady_clock::now();
    double t = 0.0;
    for (int n = 0; n < frames && r.fault.empty(); ++n)
    {
        // b runs one stage behind a, so the two instances differ most of the time.
        const Features& fa = FeaturesAt(n);
        const Features& fb = FeaturesAt(n + kCycle - 20);
        const bool changeA = n == 0 || &fa != &FeaturesAt(n - 1);
        const bool changeB = n == 0 || &fb != &FeaturesAt(n + kCycle - 21);
        if ((changeA && !reliability::ApplyFeatures(host, fa, a)) ||
            (changeB && !reliability::ApplyFeatures(host, fb, b)))
        {
            r.fault = At(n, host.Error());
            break;
        }
        t += 1.0 / 60.0;
        void* id = n % 2 ? b : a;
        if (!host.SetTime(t, id) || !host.ProcessInputs({n % kClipFrames}, id))
            r.fault = At(n, host.Error());
        else if (!host.Violations().empty())
            r.fault = At(n, host.ViolationReport());
        r.frames = n + 1;

        // The same point of every cycle: each instance is in the same stage with the same
        // targets alive, so equal readings mean nothing was kept.
        if (r.fault.empty() && r.frames % kCycle == 0 && r.frames >= kWarmCycles * kCycle)
        {
            const std::string bad = reliability::FrameFault(host.ReadPixels());
            if (!bad.empty()) r.fault = At(n, bad);
            Checkpoint c;
            c.frame = r.frames;
            c.objects = host.LiveObjects();
            const MemoryReading m = ReadMemory();
            c.heapBytes = m.heapBytes;
            c.residentKiB = m.residentKiB;
            r.checkpoints.push_back(c);
        }
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.violations = int(host.Violations().size());
    if (!host.Deinstantiate(a) || !host.Deinstantiate(b))
    {
        if (r.fault.empty()) r.fault = host.Error();
        return r;
    }
    r.left = host.LiveObjects() - pristine;
    return r;
}

} // namespace soak
