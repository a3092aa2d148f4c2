// Soak: FX_SOAK_FRAMES frames (10,000 by default) at 640 x 360 with the features cycling, on two
// instances. Resident memory and live GL objects are measured at the same point of every cycle
// and must stay flat; every call is checked for host state changes and GL errors.
#include "tests/gl/ReliabilityKit.h"
#include "tools/host/Clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace ffglhost;
using reliability::Features;

namespace
{
constexpr int kW = 640, kH = 360;
constexpr int kClipFrames = 12;
constexpr int kCycle = 100; // frames per feature cycle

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

long ResidentKiB()
{
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
} // namespace

TEST(Soak, FlatMemoryAndObjectsWithFeaturesCycling)
{
    const char* env = std::getenv("FX_SOAK_FRAMES");
    const int frames = env ? std::max(2 * kCycle, std::atoi(env)) : 10000;
    const char* plugin = std::getenv("FX_SOAK_PLUGIN"); // another build of the library
    TestHost host;
    ASSERT_TRUE(host.Load(plugin ? plugin : FX_PLUGIN_PATH)) << host.Error();
    ASSERT_GE(host.CreateContext(), 0) << host.Error();
    ASSERT_TRUE(host.Initialise()) << host.Error();
    ASSERT_TRUE(host.CreateTarget(kW, kH, PixelFormat::RGBA32F)) << host.Error();
    for (int i = 0; i < kClipFrames; ++i)
        ASSERT_GE(host.AddInput(RenderClipFrame(2 * i, kW, kH)), 0) << host.Error();
    const GLObjectCounts pristine = host.LiveObjects();
    void* a = host.Instantiate();
    void* b = host.Instantiate();
    ASSERT_TRUE(a && b) << host.Error();

    const auto start = std::chrono::steady_clock::now();
    GLObjectCounts firstCount;
    long firstKiB = 0, lastKiB = 0, peakKiB = 0;
    // Resident memory swings by a few MiB between cycles (the rasteriser's threads and the
    // allocator hand pages back and forth), so the check compares floors: the lower of the first
    // two checkpoints against the lower of the last two. A leak raises the floor; a swing does not.
    long firstFloorKiB = 0, previousKiB = 0, lastFloorKiB = 0;
    int checkpoints = 0;
    double t = 0.0;
    for (int n = 0; n < frames; ++n)
    {
        // b runs one stage behind a, so the two instances differ most of the time.
        const Features& fa = FeaturesAt(n);
        const Features& fb = FeaturesAt(n + kCycle - 20);
        const bool changeA = n == 0 || &fa != &FeaturesAt(n - 1);
        const bool changeB = n == 0 || &fb != &FeaturesAt(n + kCycle - 21);
        ASSERT_TRUE(!changeA || reliability::ApplyFeatures(host, fa, a)) << host.Error();
        ASSERT_TRUE(!changeB || reliability::ApplyFeatures(host, fb, b)) << host.Error();
        t += 1.0 / 60.0;
        void* id = n % 2 ? b : a;
        ASSERT_TRUE(host.SetTime(t, id) && host.ProcessInputs({n % kClipFrames}, id))
            << host.Error() << " at frame " << n;
        ASSERT_TRUE(host.Violations().empty()) << "frame " << n << ": " << host.ViolationReport();

        // Checkpoint at the end of every cycle after the first (warm-up) one.
        if ((n + 1) % kCycle == 0 && n + 1 >= 2 * kCycle)
        {
            ASSERT_EQ(reliability::FrameFault(host.ReadPixels()), "") << "frame " << n;
            const GLObjectCounts count = host.LiveObjects();
            lastKiB = ResidentKiB();
            peakKiB = std::max(peakKiB, lastKiB);
            if (checkpoints == 0)
            {
                firstCount = count;
                firstKiB = firstFloorKiB = lastKiB;
            }
            else if (checkpoints == 1)
                firstFloorKiB = std::min(firstFloorKiB, lastKiB);
            lastFloorKiB = checkpoints == 0 ? lastKiB : std::min(previousKiB, lastKiB);
            previousKiB = lastKiB;
            ++checkpoints;
            ASSERT_EQ((count - firstCount).Total(), 0)
                << "frame " << n << ": " << (count - firstCount).Describe();
        }
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(host.Deinstantiate(a) && host.Deinstantiate(b)) << host.Error();
    const GLObjectCounts left = host.LiveObjects() - pristine;
    EXPECT_EQ(left.Total(), 0) << left.Describe();
    // Allocators keep some slack; a leak of a kilobyte a frame would show here.
    EXPECT_LE(lastFloorKiB - firstFloorKiB, 2048)
        << "resident floor " << firstFloorKiB << " -> " << lastFloorKiB << " KiB (first "
        << firstKiB << ", last " << lastKiB << ")";
    std::printf("soak: %d frames at %dx%d in %.0f s, %d checkpoints, resident %ld -> %ld KiB "
                "(floor %ld -> %ld, peak %ld), GL objects flat at %d, %d left after release, "
                "%zu state deltas or GL errors\n",
                frames, kW, kH, took.count(), checkpoints, firstKiB, lastKiB, firstFloorKiB,
                lastFloorKiB, peakKiB, firstCount.Total(), left.Total(), host.Violations().size());
}
