// A viewport change to another aspect: every target made at the analysis-field size is made again
// at the new field size, and once settled the frames equal those of an instance made at that size.
#include "effects/Vimo_Glimmark.h"
#include "tests/gl/InProcessFrame.h"
#include "tools/host/Clip.h"
#include "tools/host/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Everything on that keeps targets at the field size: person scope with studio look, motion
// reveal and inertia.
const std::pair<const char*, float> kSettings[] = {
    {"Scope", 1.0f},
    {"Studio_3D", 1.0f},
    {"Motion_Mode", 1.0f},
    {"Inertia", 2.0f},
};

// The field is 480 wide with the declared viewport's aspect (up to 1:4).
int FieldHeight(int w, int h)
{
    return std::min(1920, int(std::lround(480.0 * double(h) / double(w))));
}

struct Sized
{
    const char* name;
    const RenderTarget* target;
    int margin; // texels past each edge of the field
};

std::vector<Sized> FieldTargets(const FXBase& fx)
{
    return {
        {"mask field", &fx.mask.field, 0},
        {"mask scratch", &fx.mask.scratch, 0},
        {"mask history 0", &fx.mask.history.target[0], 0},
        {"mask history 1", &fx.mask.history.target[1], 0},
        {"motion 0", &fx.motion.pair.target[0], 0},
        {"motion 1", &fx.motion.pair.target[1], 0},
        {"physics 0", &fx.physics.physics.target[0], 0},
        {"physics 1", &fx.physics.physics.target[1], 0},
        {"velocity 0", &fx.physics.velocity.target[0], 0},
        {"velocity 1", &fx.physics.velocity.target[1], 0},
        {"inertia", &fx.physics.inertia, 0},
        {"displacement", &fx.physics.displacement, 0},
        {"signal", &fx.physics.signal, 0},
        {"signal now", &fx.physics.signalNow, 0},
        {"gradients", &fx.physics.gradients, 3},
        {"studio", &fx.studio.target, 0},
        {"studio wide", &fx.studio.wide, 0},
    };
}
} // namespace

TEST(ViewportChange, EveryFieldTargetTakesTheNewAspect)
{
    const std::pair<int, int> sizes[] = {{160, 90}, {90, 160}, {120, 120}, {200, 50}};
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(sizes[0].first, sizes[0].second));
    Vimo_Glimmark fx;
    for (const auto& [name, value] : kSettings)
        ASSERT_TRUE(fx.FindParam(name) && fx.FindParam(name)->SetValue(value)) << name;
    FFGLViewportStruct vp{0, 0, FFUInt32(sizes[0].first), FFUInt32(sizes[0].second)};
    ASSERT_EQ(fx.InitGL(&vp), FF_SUCCESS);
    int n = 0;
    for (const auto& [w, h] : sizes)
    {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        ASSERT_TRUE(frame.Resize(w, h));
        vp = {0, 0, FFUInt32(w), FFUInt32(h)};
        ASSERT_EQ(fx.Resize(&vp), FF_SUCCESS);
        const ffglhost::Image in = ffglhost::RenderClipFrame(n, w, h);
        frame.SetInput(in.rgba, w, h);
        for (int f = 0; f < 3; ++f)
            ASSERT_EQ(frame.Frame(fx, double(n++) / 24.0), FF_SUCCESS);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        const int fh = FieldHeight(w, h);
        EXPECT_EQ(fx.fieldSize.width, 480);
        EXPECT_EQ(fx.fieldSize.height, fh);
        for (const Sized& t : FieldTargets(fx))
        {
            if (t.target->texture == 0) continue; // not used on this path
            EXPECT_EQ(t.target->width, 480 + 2 * t.margin) << t.name;
            EXPECT_EQ(t.target->height, fh + 2 * t.margin) << t.name;
        }
    }
    fx.DeInitGL();
}

// Through the host: after a resize to another aspect and a few frames to settle, the frames equal
// those of an instance made at that size and run as long.
TEST(ViewportChange, SettledFramesEqualAFreshInstanceAtTheNewSize)
{
    setenv("FX_DEMO_CLOCK", "1", 1);
    const int w0 = 96, h0 = 54, w1 = 54, h1 = 96;
    ffglhost::TestHost host;
    ASSERT_TRUE(host.Load(FX_PLUGIN_PATH)) << host.Error();
    ASSERT_GE(host.CreateContext(), 0) << host.Error();
    ASSERT_TRUE(host.Initialise()) << host.Error();
    ASSERT_TRUE(host.CreateTarget(w1, h1)) << host.Error();
    ASSERT_EQ(host.AddInput(ffglhost::RenderClipFrame(40, w1, h1)), 0) << host.Error();
    void* resized = host.Instantiate(ffglhost::abi::Viewport{0, 0, w0, h0});
    ASSERT_NE(resized, nullptr) << host.Error();
    for (const auto& [name, value] : kSettings)
        ASSERT_TRUE(host.SetParam(name, value, resized)) << host.Error();
    // A few frames at the first aspect, so every field holds something of it.
    for (int f = 0; f < 3; ++f)
        ASSERT_TRUE(host.RenderAt(f / 24.0, resized)) << host.Error();
    ASSERT_TRUE(host.Resize(ffglhost::abi::Viewport{0, 0, w1, h1}, resized)) << host.Error();
    void* fresh = host.Instantiate(ffglhost::abi::Viewport{0, 0, w1, h1});
    ASSERT_NE(fresh, nullptr) << host.Error();
    for (const auto& [name, value] : kSettings)
        ASSERT_TRUE(host.SetParam(name, value, fresh)) << host.Error();
    // A still picture (the clip stands still from 1.6 s): both settle on it.
    ffglhost::Image a, b;
    for (int f = 0; f < 24; ++f)
    {
        const double t = (3 + f) / 24.0;
        host.ClearTarget();
        ASSERT_TRUE(host.RenderAt(t, resized)) << host.Error();
        a = host.ReadPixels();
        host.ClearTarget();
        ASSERT_TRUE(host.RenderAt(t, fresh)) << host.Error();
        b = host.ReadPixels();
    }
    float worst = 0.0f;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        worst = std::max(worst, std::fabs(a.rgba[i] - b.rgba[i]));
    EXPECT_LT(worst, 2.0f / 255.0f)
        << "the resized instance differs from a fresh one by " << worst * 255.0f << "/255";
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
}
