// Parameter values a host sends outside the published ranges: code 9 returns the value held inside
// the range of code 41 (options: the nearest entry), and frames drawn from out-of-range values
// equal the frames of the held values.
#include "tools/host/Clip.h"
#include "tools/host/TestHost.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace ffglhost;

namespace
{
struct Held
{
    const char* name;
    float sent;
    float held; // what code 9 answers afterwards
};

const Held kHeld[] = {
    // ranged, 0 .. 1
    {"Threshold", -5.0f, 0.0f},
    {"Threshold", 1.7f, 1.0f},
    {"Threshold", 0.0f, 0.0f},
    {"Threshold", 1.0f, 1.0f},
    {"Threshold", 0.3f, 0.3f},
    {"Hue", FLT_MAX, 1.0f},
    {"Hue", -FLT_MAX, 0.0f},
    {"Motion_Sens", 3.0f, 1.0f},
    // ranged, other ends
    {"Softness", 5.5f, 0.5f},
    {"Softness", -0.1f, 0.0f},
    {"Softness", 0.5f, 0.5f},
    {"Softness", 0.25f, 0.25f},
    {"Motion_Decay", 1.0f, 0.99f},
    {"Inertia", 2.5f, 2.0f},
    {"Inertia", -1.0f, 0.0f},
    {"Inertia", 2.0f, 2.0f},
    // options: nearest entry, inside the first and last
    {"Material", -3.0f, 0.0f},
    {"Material", -0.4f, 0.0f},
    {"Material", 2.4f, 2.0f},
    {"Material", 2.5f, 3.0f},
    {"Material", 2.6f, 3.0f},
    {"Material", 11.0f, 11.0f},
    {"Material", 11.4f, 11.0f},
    {"Material", 12.0f, 11.0f},
    {"Material", 40.0f, 11.0f},
    {"Render_Scale", 3.7f, 3.0f},
    {"Render_Scale", 4.0f, 3.0f},
    {"Scope", 0.49f, 0.0f},
    {"Scope", 0.5f, 1.0f},
};

// Out-of-range values for every parameter that has one side to leave, and what they become.
struct Pair
{
    const char* name;
    float sent, held;
};
const Pair kFrameValues[] = {
    {"Threshold", 1.7f, 1.0f},     {"Softness", 5.5f, 0.5f},  {"Hue", -2.0f, 0.0f},
    {"Dark", 2.0f, 0.5f},          {"Volume_3D", 4.0f, 1.0f}, {"Mix", 1.8f, 1.0f},
    {"Motion_Mode", 5.0f, 1.0f},   {"Motion", 3.0f, 1.0f},    {"Motion_Sens", 3.0f, 1.0f},
    {"Motion_Decay", 7.0f, 0.99f}, {"Studio_3D", 9.0f, 1.0f}, {"Debris", 3.0f, 1.0f},
    {"Collide", -1.0f, 0.0f},      {"Ground", 2.0f, 1.0f},    {"Material", 40.0f, 11.0f},
    {"Edge_Smooth", 3.0f, 1.0f},   {"Inertia", 5.0f, 2.0f},   {"Scope", 1.6f, 1.0f},
    {"Mask_Source", -4.0f, 0.0f},  {"Luma_Key", -2.0f, 0.0f}, {"Render_Scale", 9.0f, 3.0f},
};
} // namespace

TEST(ParamHold, CodeNineAnswersTheValueHeldInsideTheRange)
{
    TestHost host;
    ASSERT_TRUE(host.Start(FX_PLUGIN_PATH, 32, 18)) << host.Error();
    for (const Held& c : kHeld)
    {
        SCOPED_TRACE(testing::Message() << c.name << " sent " << c.sent);
        ASSERT_TRUE(host.SetParam(c.name, c.sent)) << host.Error();
        EXPECT_FLOAT_EQ(host.GetParam(c.name), c.held);
    }
    // NaN and infinities are refused and leave the value as it was.
    ASSERT_TRUE(host.SetParam("Softness", 0.2f)) << host.Error();
    EXPECT_FALSE(host.SetParam("Softness", NAN));
    EXPECT_FALSE(host.SetParam("Softness", INFINITY));
    EXPECT_FLOAT_EQ(host.GetParam("Softness"), 0.2f);

    // Every parameter, both sides of the range code 41 publishes.
    const uint32_t n = host.Plugin().NumParameters();
    ASSERT_EQ(n, 21u);
    for (uint32_t i = 0; i < n; ++i)
    {
        float lo = 0, hi = 0;
        ASSERT_TRUE(host.Plugin().ParameterRange(i, lo, hi)) << i;
        SCOPED_TRACE(testing::Message() << "parameter " << i << " " << lo << " .. " << hi);
        ASSERT_TRUE(host.SetParam(i, lo - 1.0f)) << host.Error();
        EXPECT_EQ(host.GetParam(i), lo);
        ASSERT_TRUE(host.SetParam(i, hi + 1.0f)) << host.Error();
        EXPECT_EQ(host.GetParam(i), hi);
        ASSERT_TRUE(host.SetParam(i, -1e30f)) << host.Error();
        EXPECT_EQ(host.GetParam(i), lo);
    }
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
}

TEST(ParamHold, OutOfRangeValuesDrawTheHeldValuesFrames)
{
    setenv("FX_DEMO_CLOCK", "1", 1); // host time drives `time`, so two instances agree
    const int w = 96, h = 54;
    TestHost host;
    ASSERT_TRUE(host.Load(FX_PLUGIN_PATH)) << host.Error();
    ASSERT_GE(host.CreateContext(), 0) << host.Error();
    ASSERT_TRUE(host.Initialise()) << host.Error();
    ASSERT_TRUE(host.CreateTarget(w, h)) << host.Error();
    ASSERT_EQ(host.AddInput(RenderClipFrame(0, w, h)), 0) << host.Error();
    void* wild = host.Instantiate();
    void* held = host.Instantiate();
    ASSERT_TRUE(wild && held) << host.Error();
    for (const Pair& p : kFrameValues)
    {
        ASSERT_TRUE(host.SetParam(p.name, p.sent, wild)) << p.name << ": " << host.Error();
        ASSERT_TRUE(host.SetParam(p.name, p.held, held)) << p.name << ": " << host.Error();
        EXPECT_FLOAT_EQ(host.GetParam(p.name, wild), p.held) << p.name;
    }
    for (int f = 0; f < 4; ++f)
    {
        ASSERT_TRUE(host.UpdateInput(0, RenderClipFrame(4 * f, w, h))) << host.Error();
        host.ClearTarget();
        ASSERT_TRUE(host.RenderAt(f / 24.0, held)) << host.Error();
        const Image want = host.ReadPixels();
        host.ClearTarget();
        ASSERT_TRUE(host.RenderAt(f / 24.0, wild)) << host.Error();
        const Image got = host.ReadPixels();
        ASSERT_EQ(got.rgba, want.rgba) << "frame " << f;
        float alpha = 0;
        for (size_t i = 3; i < got.rgba.size(); i += 4)
            alpha += got.rgba[i];
        EXPECT_GT(alpha, 0.0f) << "frame " << f << " drew something";
    }
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
}
