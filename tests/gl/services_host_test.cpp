// History, state and pre passes seen through the host: echo schedule and order, "Delay", pauses,
// state iterations and resets, pre cells, a failed state compile, and clean host state throughout.
#include "tools/host/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ffglhost;

namespace
{
std::string Probe(const char* name)
{
    return std::string(FX_TEST_PLUGIN_DIR) + "/" + name + ".so";
}

Image Solid(int w, int h, float r, float g, float b)
{
    Image img(w, h);
    img.Fill(r, g, b, 1.0f);
    return img;
}

// Input colour of frame k: red (k + 1) / 255, exact in 8 bits.
float FrameRed(int k)
{
    return float(k + 1) / 255.0f;
}
int FrameOf(float red)
{
    return int(std::lround(red * 255.0f)) - 1;
}

// Echo probe layout on a 64 x 16 target: column c, echo at y 4, (age, count) at y 12.
struct EchoReading
{
    int frame[4];
    float age[4];
    int count;
};

EchoReading ReadEchoes(TestHost& host)
{
    const Image out = host.ReadPixels();
    EchoReading r{};
    for (int c = 0; c < 4; ++c)
    {
        r.frame[c] = FrameOf(out.Pixel(c * 16 + 8, 4)[0]);
        r.age[c] = out.Pixel(c * 16 + 8, 12)[0];
    }
    r.count = int(std::lround(out.Pixel(8, 12)[1]));
    return r;
}

// Renders frame k of a run at time t with that frame's input colour.
EchoReading EchoFrame(TestHost& host, int k, double t)
{
    EXPECT_TRUE(host.UpdateInput(0, Solid(16, 16, FrameRed(k), 0.0f, 0.0f))) << host.Error();
    EXPECT_TRUE(host.RenderAt(t)) << host.Error();
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
    return ReadEchoes(host);
}

bool StartProbe(TestHost& host, const char* name, int w, int h)
{
    if (!host.Start(Probe(name), w, h, PixelFormat::RGBA32F)) return false;
    return host.AddInput(Solid(16, 16, 0.0f, 0.0f, 0.0f)) >= 0;
}
} // namespace

// Three slots every 0.1 s at 60 fps: one capture every sixth or seventh frame, newest first, the
// last two indices both showing the oldest slot, ages growing with the frame time.
TEST(EchoRing, ThreeSlotsAtTenthSecondInterval)
{
    TestHost host;
    ASSERT_TRUE(StartProbe(host, "EchoProbe", 64, 16)) << host.Error();
    const double t0 = 10.0;
    std::vector<int> captures = {0, 0, 0}; // the first frame fills every slot
    for (int k = 0; k < 45; ++k)
    {
        const double t = t0 + k / 60.0;
        const EchoReading r = EchoFrame(host, k, t);
        if (k > 0 && r.frame[0] == k) captures.push_back(k);
        const size_t n = captures.size();
        const int expected[4] = {captures[n - 1], captures[n - 2], captures[n - 3],
                                 captures[n - 3]};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(r.frame[i], expected[i]) << "frame " << k << " echo " << i;
            EXPECT_NEAR(r.age[i], t - (t0 + expected[i] / 60.0), 1e-4)
                << "frame " << k << " age " << i;
        }
        EXPECT_EQ(r.count, 3);
    }
    ASSERT_GE(captures.size(), 8u);
    for (size_t i = 4; i < captures.size(); ++i)
    {
        const int gap = captures[i] - captures[i - 1];
        EXPECT_TRUE(gap == 6 || gap == 7) << "gap " << gap << " before frame " << captures[i];
    }
}

// A pause over 1.5 s refills every slot with the first frame after it, all ages 0.
TEST(EchoRing, PauseRefillsEverySlot)
{
    TestHost host;
    ASSERT_TRUE(StartProbe(host, "EchoProbe", 64, 16)) << host.Error();
    for (int k = 0; k < 8; ++k)
        EchoFrame(host, k, 5.0 + k / 60.0);
    const EchoReading r = EchoFrame(host, 40, 5.0 + 7 / 60.0 + 2.0);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(r.frame[i], 40) << "echo " << i;
        EXPECT_EQ(r.age[i], 0.0f) << "echo " << i;
    }
}

// "Delay" overrides the interval and is raised to 0.02: at 60 fps 0 and 0.001 capture every
// second frame. Two slots: indices 1 to 3 all show the older one.
TEST(EchoRing, DelayParameterRaisedToMinimum)
{
    struct Case
    {
        float delay;
        int gapLow, gapHigh;
    } cases[] = {{0.0f, 2, 2}, {0.001f, 2, 2}, {0.05f, 3, 4}};
    for (const Case& c : cases)
    {
        TestHost host;
        ASSERT_TRUE(StartProbe(host, "EchoDelayProbe", 64, 16)) << host.Error();
        ASSERT_TRUE(host.SetParam("Delay", c.delay)) << host.Error();
        int last = 0;
        for (int k = 0; k < 16; ++k)
        {
            const EchoReading r = EchoFrame(host, k, 3.0 + k / 60.0);
            EXPECT_EQ(r.frame[2], r.frame[1]);
            EXPECT_EQ(r.frame[3], r.frame[1]);
            EXPECT_EQ(r.count, 2);
            if (k == 0 || r.frame[0] != k) continue;
            EXPECT_GE(k - last, c.gapLow) << "delay " << c.delay << " frame " << k;
            EXPECT_LE(k - last, c.gapHigh) << "delay " << c.delay << " frame " << k;
            EXPECT_EQ(r.frame[1], last) << "delay " << c.delay << " frame " << k;
            last = k;
        }
        EXPECT_GT(last, 8) << "delay " << c.delay;
    }
}

// Every service on, 64 x 32: three state passes a frame, the main program reading the third;
// the pre pass in 8 x 8 cells, read by the state and main programs; a pause restarts the state
// from cleared targets with a step of 1/60; releasing and setting up again starts afresh.
TEST(Services, StatePreAndEchoTogether)
{
    TestHost host;
    ASSERT_TRUE(host.Start(Probe("ServicesProbe"), 64, 32, PixelFormat::RGBA32F)) << host.Error();
    ASSERT_GE(host.AddInput(Solid(16, 16, 0.2f, 0.4f, 0.6f)), 0);

    auto check = [&](double t, float passes, float step, const char* what)
    {
        ASSERT_TRUE(host.RenderAt(t)) << host.Error();
        EXPECT_TRUE(host.Violations().empty()) << what << "\n" << host.ViolationReport();
        const Image out = host.ReadPixels();
        const auto s = out.Pixel(21, 7);
        EXPECT_EQ(s[0], passes) << what;
        EXPECT_EQ(s[1], 2.0f) << what << ": the third pass wrote last";
        EXPECT_NEAR(s[2], step, 2e-5) << what;
        EXPECT_EQ(s[3], 0.5f) << what << ": pre target seen by the state pass";
        for (int y = 16; y < 32; y += 3)
            for (int x = 0; x < 32; x += 5)
            {
                const auto p = out.Pixel(x, y);
                const float cx = (std::floor((x + 0.5f) / 64.0f * 8.0f) + 0.5f) / 8.0f;
                const float cy = (std::floor((y + 0.5f) / 32.0f * 8.0f) + 0.5f) / 8.0f;
                EXPECT_NEAR(p[0], cx, 1e-5) << what << " pre at " << x << "," << y;
                EXPECT_NEAR(p[1], cy, 1e-5) << what << " pre at " << x << "," << y;
                EXPECT_EQ(p[2], 1.0f) << what << ": preTexel";
            }
        const auto e = out.Pixel(50, 24);
        EXPECT_NEAR(e[0], 0.2f, 1.0f / 255.0f) << what << ": echo";
        EXPECT_NEAR(e[2], 0.6f, 1.0f / 255.0f) << what << ": echo";
    };

    check(20.0, 3.0f, 1.0f / 60.0f, "first frame");
    check(20.0 + 1.0 / 30.0, 6.0f, 1.0f / 30.0f, "second frame");
    check(20.0 + 2.0 / 30.0, 9.0f, 1.0f / 30.0f, "third frame");
    check(20.0 + 2.0 / 30.0 + 1.5, 3.0f, 1.0f / 60.0f, "after a 1.5 s pause");
    check(20.0 + 3.0 / 30.0 + 1.5, 6.0f, 1.0f / 30.0f, "after the pause");

    ASSERT_TRUE(host.Deinstantiate()) << host.Error();
    const GLObjectCounts released = host.LiveObjects();
    ASSERT_NE(host.Instantiate(), nullptr) << host.Error();
    check(20.0 + 4.0 / 30.0 + 1.5, 3.0f, 1.0f / 60.0f, "set up again");
    ASSERT_TRUE(host.Deinstantiate()) << host.Error();
    EXPECT_EQ(host.LiveObjects(), released)
        << "left behind: " << (host.LiveObjects() - released).Describe();
}

// A state program that does not compile fails the instance before the pre program is tried,
// leaving no GL object behind.
TEST(Services, BrokenStateProgramFailsSetUpFirst)
{
    TestHost host;
    ASSERT_TRUE(host.Load(Probe("BrokenStateProbe"))) << host.Error();
    ASSERT_GE(host.CreateContext(), 0) << host.Error();
    ASSERT_TRUE(host.Initialise()) << host.Error();
    ASSERT_TRUE(host.CreateTarget(16, 16)) << host.Error();
    const GLObjectCounts before = host.LiveObjects();
    ::testing::internal::CaptureStdout();
    void* instance = host.Instantiate();
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(instance, nullptr);
    EXPECT_NE(log.find("brokenStateValue"), std::string::npos) << log;
    EXPECT_EQ(log.find("brokenPreValue"), std::string::npos) << log;
    // The driver reports the broken state text through its debug output too; nothing else.
    for (const ffglhost::Violation& v : host.Violations())
        EXPECT_TRUE(v.description.find("GL debug message") != std::string::npos &&
                    (v.description.find("brokenStateValue") != std::string::npos ||
                     v.description.find("fxState") != std::string::npos))
            << v.description;
    EXPECT_EQ(host.LiveObjects(), before) << (host.LiveObjects() - before).Describe();
}
