// The plugin's own allocations running out of memory, injected by a test build of Glimmark: no
// GL error is left for the host, a frame without its fields answers FF_FAIL with one log line
// per run of failures and the next frame tries again, an optional target only skips its pass,
// and a missing motion history never lets the reveal read the input picture. Also: a pixel-unpack
// buffer the host left bound does not disturb the targets.
#include "tests/gl/ReliabilityKit.h"
#include "tools/host/Clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

using namespace ffglhost;

namespace
{
constexpr int kW = 64, kH = 36;

std::string ProbePath()
{
    return std::string(FX_TEST_PLUGIN_DIR) + "/AllocFaultProbe.so";
}

// Arms the injected fault for its lifetime.
struct Fault
{
    explicit Fault(const char* mode) { setenv("FX_TEST_ALLOC_FAULT", mode, 1); }
    ~Fault() { unsetenv("FX_TEST_ALLOC_FAULT"); }
};

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

struct FaultHost : ::testing::Test
{
    TestHost host;
    double t = 0.0;

    void Start(const std::string& plugin)
    {
        unsetenv("FX_TEST_ALLOC_FAULT");
        ASSERT_TRUE(host.Start(plugin, kW, kH, PixelFormat::RGBA32F)) << host.Error();
        ASSERT_GE(host.AddInput(RenderClipFrame(30, kW, kH)), 0) << host.Error();
    }
    bool Frame()
    {
        host.SetTime(t += 1.0 / 60.0);
        host.ClearTarget();
        return host.Process();
    }
    // The provoked allocations also reach the driver's debug output as GL_OUT_OF_MEMORY; those
    // are the fault itself, anything else is a violation.
    void ExpectClean()
    {
        for (const ffglhost::Violation& v : host.Violations())
            EXPECT_TRUE(v.description.find("GL debug message") != std::string::npos &&
                        v.description.find("GL_OUT_OF_MEMORY") != std::string::npos)
                << v.description;
        host.ClearViolations();
    }
};
} // namespace

TEST_F(FaultHost, FieldsOutOfMemoryFailTheFrameWithOneLineAndTheNextFrameRetries)
{
    Start(ProbePath());
    const std::string line = "frame not drawn";
    for (int episode = 0; episode < 2; ++episode)
    {
        SCOPED_TRACE(testing::Message() << "episode " << episode);
        testing::internal::CaptureStdout();
        {
            Fault fault("all");
            for (int k = 0; k < 3; ++k)
                EXPECT_FALSE(Frame()) << "frame " << k;
        }
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(Count(log, line), 1) << log;
        EXPECT_EQ(Count(log, "GL_OUT_OF_MEMORY"), 1) << log;
        ExpectClean();

        testing::internal::CaptureStdout();
        for (int k = 0; k < 2; ++k)
        {
            EXPECT_TRUE(Frame()) << host.Error();
            EXPECT_EQ(reliability::FrameFault(host.ReadPixels()), "");
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ExpectClean();
        // A new viewport height remakes the fields: the next run of failures starts there.
        ASSERT_TRUE(host.Resize(ffglhost::abi::Viewport{0, 0, kW, uint32_t(kH - 2 - episode)}));
    }
}

TEST_F(FaultHost, OptionalTargetsOutOfMemoryOnlySkipTheirPass)
{
    Start(ProbePath());
    ASSERT_TRUE(Frame()) << host.Error(); // fields made
    // Half render scale, Person, motion reveal, studio 3D and debris: the scaled output, the
    // stabilisation and motion-history pairs, the debris canvas, state and atlas are all new.
    const reliability::Features all{3, 1, 1, 1.0f, 2, 1.0f, 2.0f};
    ASSERT_TRUE(reliability::ApplyFeatures(host, all));
    testing::internal::CaptureStdout();
    {
        Fault fault("all");
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_TRUE(Frame()) << "frame " << k << ": " << host.Error();
            EXPECT_EQ(reliability::FrameFault(host.ReadPixels()), "");
        }
    }
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_TRUE(Frame()) << "frame " << k << " after: " << host.Error();
        EXPECT_EQ(reliability::FrameFault(host.ReadPixels()), "");
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ExpectClean();
}

// Motion reveal at full strength whose history pair cannot be made: no motion is known, so every
// pixel shows the (stabilised) source. Reading the input picture as the history instead would
// show the effect wherever the picture is red enough.
TEST_F(FaultHost, RevealWithoutItsHistoryShowsTheSource)
{
    Start(ProbePath());
    ASSERT_TRUE(host.SetOption("Scope", "Person"));
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(Frame()) << host.Error(); // stabilisation pair made, settled on a still input
    {
        Fault fault("rgba8");
        ASSERT_TRUE(host.SetOption("Motion_Mode", "Motion"));
        ASSERT_TRUE(host.SetParam("Motion", 1.0f));
        for (int k = 0; k < 5; ++k)
            ASSERT_TRUE(Frame()) << host.Error();
    }
    const Image out = host.ReadPixels();
    const Image source = RenderClipFrame(30, kW, kH);
    float most = 0.0f;
    int shown = 0;
    for (size_t i = 0; i < out.rgba.size(); ++i)
    {
        most = std::max(most, std::fabs(out.rgba[i] - source.rgba[i]));
        shown += source.rgba[i] > 0.0f;
    }
    ASSERT_GT(shown, 100);          // the figure is in the picture
    EXPECT_LE(most, 3.0f / 255.0f); // the 8-bit stabilised picture
    ExpectClean();
}

// A host that leaves a small pixel-unpack buffer bound: the targets are made without reading it
// (a null data pointer would be an offset into it) and the binding is given back.
TEST_F(FaultHost, HostPixelUnpackBufferLeavesTargetsAlone)
{
    // The hostile host keeps a buffer bound for unpacking through every call, so each target the
    // frames below make (the fields first, then every feature's) is created with it bound.
    Start(FX_PLUGIN_PATH);
    const reliability::Features all{3, 1, 1, 1.0f, 2, 1.0f, 2.0f};
    for (int pass = 0; pass < 2; ++pass)
    {
        if (pass)
        {
            ASSERT_TRUE(reliability::ApplyFeatures(host, all));
        }
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_TRUE(Frame()) << "pass " << pass << " frame " << k << ": " << host.Error();
            EXPECT_EQ(reliability::FrameFault(host.ReadPixels()), "");
            GLint bound = 0;
            glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &bound);
            EXPECT_NE(bound, 0) << "the host's unpack buffer was unbound";
        }
    }
    ExpectClean();
}
