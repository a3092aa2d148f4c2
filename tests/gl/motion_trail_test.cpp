// Motion reveal over time, as a viewer sees it: with "Motion" mode, the effect shows where a
// square moved; once it stops, the revealed trail outlasts the motion and fades, and a higher
// Motion Decay keeps it longer.
#include "tools/host/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace ffglhost;

namespace
{
constexpr int kW = 96, kH = 54;
constexpr int kMoving = 8, kStill = 12; // frames of motion, then frames of a still picture

// Opaque grey ground with a white square that slides right 3 pixels a frame, then stops.
Image Frame(int f)
{
    Image img(kW, kH);
    const int x0 = 10 + 3 * std::min(f, kMoving - 1);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            const bool square = x >= x0 && x < x0 + 16 && y >= 19 && y < 35;
            float* p = img.At(x, y);
            p[0] = p[1] = p[2] = square ? 1.0f : 0.3f;
            p[3] = 1.0f;
        }
    return img;
}

// How much of the picture shows the effect: mean largest channel difference from the input.
float Revealed(const Image& out, const Image& in)
{
    double sum = 0.0;
    for (size_t i = 0; i < out.rgba.size(); i += 4)
    {
        float d = 0.0f;
        for (size_t c = 0; c < 4; ++c)
            d = std::max(d, std::fabs(out.rgba[i + c] - in.rgba[i + c]));
        sum += d;
    }
    return float(sum / double(out.rgba.size() / 4));
}

// The reveal after every frame, for one Motion Decay.
std::vector<float> Reveals(TestHost& host, const char* decay)
{
    void* inst = host.Instantiate();
    EXPECT_NE(inst, nullptr) << host.Error();
    EXPECT_TRUE(host.SetOption("Motion_Mode", "Motion", inst)) << host.Error();
    EXPECT_TRUE(host.SetParamText("Motion_Decay", decay, inst)) << host.Error();
    std::vector<float> out;
    for (int f = 0; f < kMoving + kStill; ++f)
    {
        const Image in = Frame(f);
        EXPECT_TRUE(host.UpdateInput(0, in)) << host.Error();
        EXPECT_TRUE(host.RenderAt(f / 24.0, inst)) << host.Error();
        out.push_back(Revealed(host.ReadPixels(), in));
    }
    EXPECT_TRUE(host.Deinstantiate(inst)) << host.Error();
    return out;
}

std::string Series(const std::vector<float>& v)
{
    std::string s;
    for (float x : v)
        s += std::to_string(int(std::lround(x * 1000.0f))) + " ";
    return s;
}
} // namespace

TEST(MotionTrail, TheTrailOutlastsTheMotionAndHigherDecayKeepsItLonger)
{
    setenv("FX_DEMO_CLOCK", "1", 1);
    TestHost host;
    ASSERT_TRUE(host.Load(FX_PLUGIN_PATH)) << host.Error();
    ASSERT_GE(host.CreateContext(), 0) << host.Error();
    ASSERT_TRUE(host.Initialise()) << host.Error();
    ASSERT_TRUE(host.CreateTarget(kW, kH)) << host.Error();
    ASSERT_EQ(host.AddInput(Frame(0)), 0) << host.Error();

    const char* decays[] = {"0.5", "0.92", "0.99"};
    std::vector<std::vector<float>> runs;
    for (const char* d : decays)
        runs.push_back(Reveals(host, d));

    const int stop = kMoving - 1; // the last frame with motion
    for (size_t i = 0; i < runs.size(); ++i)
    {
        SCOPED_TRACE(std::string("Motion Decay ") + decays[i] + ": " + Series(runs[i]));
        const std::vector<float>& r = runs[i];
        ASSERT_GT(r[stop], 0.005f) << "the moving square reveals nothing";
        // The picture is still from stop + 1: what shows now is the trail alone.
        EXPECT_GT(r[stop + 2], 0.1f * r[stop]) << "no trail once the motion stops";
        // and it fades: the last still frame shows less than the trail's peak.
        const float peak = *std::max_element(r.begin() + stop, r.end());
        EXPECT_LT(r.back(), peak);
    }
    // A higher decay keeps more of the trail at every still frame after the first.
    for (size_t i = 1; i < runs.size(); ++i)
        for (int f = stop + 3; f < kMoving + kStill; ++f)
            EXPECT_GT(runs[i][f], runs[i - 1][f])
                << "decay " << decays[i] << " against " << decays[i - 1] << ", frame " << f;
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
}
