// Every feature combination through the host: host GL state unchanged, no GL error, sound
// frames, and no GL object left behind by an instance or, once the last one is gone, by the
// process-wide program cache and shared targets.
#include "tests/gl/ReliabilityKit.h"
#include "tools/host/Clip.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace ffglhost;
using reliability::Features;

namespace
{
constexpr int kW = 64, kH = 36;
constexpr int kFramesPerCombination = 3;
constexpr int kClipFrames = 4;

struct MatrixHost
{
    TestHost host;

    bool Start()
    {
        if (!host.Load(FX_PLUGIN_PATH) || host.CreateContext() < 0 || !host.Initialise() ||
            !host.CreateTarget(kW, kH, PixelFormat::RGBA32F))
            return false;
        // The walking figure, a few frames apart, so motion and debris have something to do.
        for (int i = 0; i < kClipFrames; ++i)
            if (host.AddInput(RenderClipFrame(6 * i, kW, kH)) < 0) return false;
        return true;
    }

    // Renders n frames on the instance, each checked; returns the first fault.
    std::string Render(void* inst, int n, double& t, int& frames)
    {
        for (int i = 0; i < n; ++i, ++frames)
        {
            t += 1.0 / 60.0;
            if (!host.SetTime(t, inst) || !host.ProcessInputs({frames % kClipFrames}, inst))
                return host.Error();
            const std::string fault = reliability::FrameFault(host.ReadPixels());
            if (!fault.empty()) return fault;
        }
        return {};
    }
};
} // namespace

TEST(ReliabilityMatrix, StateErrorsAndLeaksAcrossEveryCombination)
{
    MatrixHost m;
    ASSERT_TRUE(m.Start()) << m.host.Error();
    const GLObjectCounts pristine = m.host.LiveObjects();

    // A long-lived instance keeps the program cache warm for the short-lived ones and follows
    // the matrix in steps, so its targets are reallocated as the switches change.
    void* anchor = m.host.Instantiate();
    ASSERT_NE(anchor, nullptr) << m.host.Error();
    double t = 0.0;
    int frames = 0, combinations = 0, leaked = 0;
    for (const Features& f : reliability::FeatureMatrix())
    {
        SCOPED_TRACE(f.Describe());
        if (combinations % 8 == 0)
        {
            ASSERT_TRUE(reliability::ApplyFeatures(m.host, f, anchor)) << m.host.Error();
            ASSERT_EQ(m.Render(anchor, 1, t, frames), "");
        }

        const GLObjectCounts before = m.host.LiveObjects();
        void* inst = m.host.Instantiate();
        ASSERT_NE(inst, nullptr) << m.host.Error();
        ASSERT_TRUE(reliability::ApplyFeatures(m.host, f, inst)) << m.host.Error();
        ASSERT_EQ(m.Render(inst, kFramesPerCombination, t, frames), "");
        ASSERT_TRUE(m.host.Deinstantiate(inst)) << m.host.Error();
        const GLObjectCounts diff = m.host.LiveObjects() - before;
        leaked += diff.Total();
        EXPECT_EQ(diff.Total(), 0) << diff.Describe();
        ++combinations;
    }
    ASSERT_TRUE(m.host.Deinstantiate(anchor)) << m.host.Error();
    const GLObjectCounts left = m.host.LiveObjects() - pristine;
    EXPECT_EQ(left.Total(), 0) << "after the last instance: " << left.Describe();

    EXPECT_TRUE(m.host.Violations().empty()) << m.host.ViolationReport();
    std::printf("matrix: %d combinations, %d frames, %d objects leaked per instance, %d after the "
                "last instance, %zu state deltas or GL errors\n",
                combinations, frames, leaked, left.Total(), m.host.Violations().size());
}

// The cold path: each combination on its own, from no instance to no instance, so programs are
// compiled and the cache and shared targets are emptied every time.
TEST(ReliabilityMatrix, ColdInstancesLeaveNothing)
{
    MatrixHost m;
    ASSERT_TRUE(m.Start()) << m.host.Error();
    const GLObjectCounts pristine = m.host.LiveObjects();
    const Features cases[] = {
        {},                              // defaults
        {3, 1, 1, 1.0f, 2, 1.0f, 2.0f},  // everything on, 50 %, debris
        {2, 0, 1, 0.0f, 0, 0.0f, 0.0f},  // 75 %, full frame, motion
        {1, 1, 0, 1.0f, 11, 0.8f, 1.0f}, // full, studio 3D, Digital debris
    };
    double t = 0.0;
    int frames = 0;
    for (const Features& f : cases)
    {
        SCOPED_TRACE(f.Describe());
        void* inst = m.host.Instantiate();
        ASSERT_NE(inst, nullptr) << m.host.Error();
        ASSERT_TRUE(reliability::ApplyFeatures(m.host, f, inst)) << m.host.Error();
        ASSERT_EQ(m.Render(inst, kFramesPerCombination, t, frames), "");
        ASSERT_TRUE(m.host.Deinstantiate(inst)) << m.host.Error();
        const GLObjectCounts left = m.host.LiveObjects() - pristine;
        EXPECT_EQ(left.Total(), 0) << left.Describe();
    }
    EXPECT_TRUE(m.host.Violations().empty()) << m.host.ViolationReport();
}
