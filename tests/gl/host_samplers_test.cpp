// Sampler objects a host leaves bound on its texture units: frames drawn under them equal a clean
// host's frames pixel for pixel, and the host finds its samplers where it left them.
#include "tools/host/Clip.h"
#include "tools/host/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace ffglhost;

namespace
{
const int kW = 160, kH = 90;
const int kFrames = 6; // walking, 24 fps

// One set of parameters, given alike to both instances; the name only labels a failure through
// SCOPED_TRACE.
struct Look
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> params; // as the command line gives them
};

const Look kLooks[] = {
    {"person, studio 3D", {{"Scope", "Person"}, {"Studio_3D", "1"}, {"Inertia", "2"}}},
    {"person, studio 3D, debris",
     {{"Scope", "Person"}, {"Studio_3D", "1"}, {"Material", "Fragment"}, {"Debris", "1"}}},
    {"full frame, volume, half scale",
     {{"Volume_3D", "0.8"}, {"Render_Scale", "50%"}, {"Mix", "0.7"}}},
};

// Counts pixels, not channels: the largest of the four channel differences stands for the pixel,
// so differences of 0, 0.5, 0.25 and 0 give d = 0.5 and add one to the count. The size of a bounds
// the loop, so b must hold at least as many floats.
int CountDiffering(const Image& a, const Image& b, float& worst)
{
    int n = 0;
    worst = 0.0f;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
    {
        float d = 0.0f;
        for (size_t k = 0; k < 4; ++k)
            d = std::max(d, std::fabs(a.rgba[i + k] - b.rgba[i + k]));
        worst = std::max(worst, d);
        // There is no tolerance: the comparison adds 1 for even the smallest difference.
        n += d > 0.0f;
    }
    return n;
}
} // namespace

TEST(HostSamplers, FramesUnderHostSamplersEqualACleanHostsFrames)
{
    // Set ahead of Load, so the variable is in place for whatever plugin code reads it first.
    setenv("FX_DEMO_CLOCK", "1", 1); // host time drives `time`, so two instances agree
    TestHost host;
    ASSERT_TRUE(host.Load(FX_PLUGIN_PATH)) << host.Error();
    ASSERT_GE(host.CreateContext(), 0) << host.Error();
    ASSERT_TRUE(host.Initialise()) << host.Error();
    ASSERT_TRUE(host.CreateTarget(kW, kH)) << host.Error();
    ASSERT_EQ(host.AddInput(RenderClipFrame(0, kW, kH)), 0) << host.Error();

    for (const Look& look : kLooks)
    {
        SCOPED_TRACE(look.name);
        // Both instances live through the whole look and get the same times in the same order, so
        // state carried from frame to frame builds up alike.
        void* clean = host.Instantiate();
        void* baited = host.Instantiate();
        ASSERT_TRUE(clean && baited) << host.Error();
        for (const auto& [name, value] : look.params)
        {
            ASSERT_TRUE(host.SetParamText(name, value, clean)) << host.Error();
            ASSERT_TRUE(host.SetParamText(name, value, baited)) << host.Error();
        }
        for (int f = 0; f < kFrames; ++f)
        {
            ASSERT_TRUE(host.UpdateInput(0, RenderClipFrame(f, kW, kH))) << host.Error();
            host.Options().samplerBait = false;
            // Without a clear before each render, the second image could keep pixels of the first
            // and hide an instance that drew too little.
            host.ClearTarget();
            ASSERT_TRUE(host.RenderAt(f / 24.0, clean)) << host.Error();
            const Image want = host.ReadPixels();
            host.Options().samplerBait = true;
            host.ClearTarget();
            ASSERT_TRUE(host.RenderAt(f / 24.0, baited)) << host.Error();
            const Image got = host.ReadPixels();
            const GLStateSnapshot after = GLStateSnapshot::Capture();
            // Zero means that no sampler object is bound to the unit, which is how a plugin that
            // resets bindings would leave it.
            for (int u = 0; u < GLStateSnapshot::kUnits; ++u)
                ASSERT_NE(after.sampler[u], 0) << "unit " << u << ": the host's sampler is gone";
            float worst = 0.0f;
            const int n = CountDiffering(want, got, worst);
            ASSERT_EQ(n, 0) << "frame " << f << ": " << n << " of " << kW * kH
                            << " pixels differ, by up to " << worst * 255.0f << "/255";
        }
        EXPECT_TRUE(host.Deinstantiate(clean)) << host.Error();
        EXPECT_TRUE(host.Deinstantiate(baited)) << host.Error();
    }
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
}
