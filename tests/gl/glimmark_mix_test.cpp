// Mix 0 gives back the input: the walking figure with inertia, studio 3D, volume and reveal, into
// 8-bit and float host targets, and the effect's picture on the debris path.
#include "effects/Vimo_Glimmark.h"
#include "tests/gl/InProcessFrame.h"
#include "tools/host/Clip.h"
#include "tools/host/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace ffglhost;

namespace
{
const int kW = 160, kH = 90;
// Walking at 24 fps: the figure moves every frame, and from the third one on inertia has
// displaced the effect.
const int kFrames = 5;

// The input as an 8-bit texture holds it, with the premultiplied clamp (colour not above alpha):
// bytes, four per pixel.
std::vector<int> AsBytes(const std::vector<float>& rgba)
{
    std::vector<int> out(rgba.size());
    for (size_t i = 0; i < rgba.size(); ++i)
    {
        const float v = rgba[i];
        out[i] = !(v > 0.0f) ? 0 : v >= 1.0f ? 255 : int(std::lround(v * 255.0f));
    }
    for (size_t i = 0; i < out.size(); i += 4)
        for (size_t k = 0; k < 3; ++k)
            out[i + k] = std::min(out[i + k], out[i + 3]);
    return out;
}

// Channels of `got` off their byte in `want` by more than `tolerance` (in 1/255 steps; negative:
// `got` is read from 8 bits and must round to the very byte); `worst` in 1/255 steps.
int CountOff(const std::vector<float>& got, const std::vector<int>& want, float tolerance,
             float& worst)
{
    int bad = 0;
    worst = 0.0f;
    for (size_t i = 0; i < got.size() && i < want.size(); ++i)
    {
        const float steps = got[i] * 255.0f;
        const float d = std::fabs((tolerance < 0.0f ? std::round(steps) : steps) - float(want[i]));
        worst = std::max(worst, d);
        bad += d > std::max(tolerance, 0.0f);
    }
    return bad + int(got.size() != want.size());
}

struct Look
{
    const char* name;
    std::vector<std::pair<const char*, float>> params;
};

// "Person" scope stabilises the matte the effect sees; the blend still gives the host's input.
const Look kLooks[] = {
    {"person, inertia 2, studio 3D", {{"Scope", 1.0f}, {"Inertia", 2.0f}, {"Studio_3D", 1.0f}}},
    {"every look at full strength",
     {{"Scope", 1.0f},
      {"Inertia", 2.0f},
      {"Studio_3D", 1.0f},
      {"Volume_3D", 1.0f},
      {"Motion_Mode", 1.0f},
      {"Motion", 0.5f}}},
    {"full frame, inertia 2", {{"Inertia", 2.0f}}},
};

struct Target
{
    const char* name;
    PixelFormat format;
    float tolerance; // in 1/255 steps; negative: the very byte
};

// An 8-bit target gets back exactly the input's bytes. A float target stores the sampled 8-bit
// values, which the readback compares with byte / 255 to float precision.
const Target kTargets[] = {{"RGBA8", PixelFormat::RGBA8, -1.0f},
                           {"RGBA32F", PixelFormat::RGBA32F, 1e-4f}};
} // namespace

TEST(GlimmarkMix, MixZeroIsTheInputWhateverInertiaAndTheLooksSay)
{
    for (const Target& target : kTargets)
        for (const Look& look : kLooks)
        {
            SCOPED_TRACE(std::string(target.name) + ", " + look.name);
            TestHost host;
            ASSERT_TRUE(host.Start(FX_PLUGIN_PATH, kW, kH, target.format)) << host.Error();
            ASSERT_EQ(host.AddInput(RenderClipFrame(0, kW, kH)), 0) << host.Error();
            ASSERT_TRUE(host.SetParam("Mix", 0.0f)) << host.Error();
            for (const auto& [name, value] : look.params)
                ASSERT_TRUE(host.SetParam(name, value)) << host.Error();
            for (int f = 0; f < kFrames; ++f)
            {
                const Image in = RenderClipFrame(f, kW, kH);
                ASSERT_TRUE(host.UpdateInput(0, in)) << host.Error();
                ASSERT_TRUE(host.RenderAt(f / 24.0)) << host.Error();
                float worst = 0.0f;
                const int bad =
                    CountOff(host.ReadPixels().rgba, AsBytes(in.rgba), target.tolerance, worst);
                ASSERT_EQ(bad, 0) << "frame " << f << ": " << bad << " channels off, by up to "
                                  << worst << "/255";
            }
            EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
        }
}

// Debris is the framework's own layer over the effect, with its own amount: Mix 0 makes the
// effect's picture (the canvas the pieces break from and fly over) the input.
TEST(GlimmarkMix, MixZeroOnTheDebrisPathPaintsTheInputOnTheCanvas)
{
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(kW, kH));
    Vimo_Glimmark fx;
    const FFGLViewportStruct vp = frame.Viewport();
    ASSERT_EQ(fx.InitGL(&vp), FF_SUCCESS);
    for (const auto& [name, value] : std::vector<std::pair<const char*, float>>{{"Mix", 0.0f},
                                                                                {"Scope", 1.0f},
                                                                                {"Inertia", 2.0f},
                                                                                {"Studio_3D", 1.0f},
                                                                                {"Material", 2.0f},
                                                                                {"Debris", 1.0f}})
        ASSERT_TRUE(fx.FindParam(name)->SetValue(value)) << name;
    for (int f = 0; f < kFrames; ++f)
    {
        // Bytes as floats: the canvas's 8-bit conversion then has no halfway case to round.
        const std::vector<int> want = AsBytes(RenderClipFrame(f, kW, kH).rgba);
        std::vector<float> in(want.size());
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = float(want[i]) / 255.0f;
        frame.SetInput(in, kW, kH);
        ASSERT_EQ(frame.Frame(fx, f / 24.0), FF_SUCCESS);
        ASSERT_FALSE(fx.debris.canvas.Empty());
        ASSERT_EQ(fx.debris.width, kW);
        float worst = 0.0f;
        const std::vector<float> canvas =
            InProcessFrame::ReadTexture(fx.debris.canvas.Target()->texture, kW, kH);
        const int bad = CountOff(canvas, want, -1.0f, worst);
        ASSERT_EQ(bad, 0) << "frame " << f << ": " << bad << " channels off, by up to " << worst
                          << "/255";
    }
    EXPECT_GT(fx.debris.frameCounter, 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    fx.DeInitGL();
}
