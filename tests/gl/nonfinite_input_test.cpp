// A float input with one non-finite texel in one frame: that frame stays sound, and every later
// frame equals, pixel for pixel, a run in which the texel held 0 (what the plugin reads it as), so
// nothing of it lives on in a field, a history or the debris.
//
// The texel sits where its neighbours hold 0 in the channels it spoils: a filtered read that
// touches it then gives 0 in both runs, which makes the comparison exact.
#include "tests/gl/FieldTestKit.h"
#include "tests/gl/ReliabilityKit.h"
#include "tools/host/Clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

using namespace ffglhost;

namespace
{
constexpr int kW = 160, kH = 20; // a wide picture keeps the fields small (480 x 60)
constexpr int kBadFrame = 3;
constexpr int kFrames = 8;

enum class Ground
{
    Transparent, // keyed figure on transparent black: the bad texel spoils all four channels
    OpaqueBlack, // the same over opaque black: the bad texel spoils the colour, alpha stays 1
};

Image Picture(int frame, Ground ground)
{
    Image img = RenderClipFrame(4 * frame, kW, kH);
    if (ground == Ground::OpaqueBlack)
        for (size_t i = 3; i < img.rgba.size(); i += 4)
            img.rgba[i] = 1.0f; // premultiplied over black: colour unchanged
    return img;
}

int SpoiltChannels(Ground ground)
{
    return ground == Ground::Transparent ? 4 : 3;
}

bool Zero(const Image& img, Ground ground, int x, int y)
{
    for (int ch = 0; ch < SpoiltChannels(ground); ++ch)
        if (img.At(x, y)[ch] != 0.0f) return false;
    return true;
}

// The texel whose 3 x 3 neighbourhood holds 0 in the spoilt channels and which lies closest to
// the picture's content, where whatever it spoils would show. False when there is none.
bool QuietTexel(const Image& img, Ground ground, int& tx, int& ty)
{
    int best = kW + kH;
    for (int y = 1; y < kH - 1; ++y)
        for (int x = 1; x < kW - 1; ++x)
        {
            bool quiet = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    quiet = quiet && Zero(img, ground, x + dx, y + dy);
            if (!quiet) continue;
            int distance = kW + kH;
            for (int v = 0; v < kH; ++v)
                for (int u = 0; u < kW; ++u)
                    if (!Zero(img, ground, u, v))
                        distance = std::min(distance, std::max(std::abs(u - x), std::abs(v - y)));
            if (distance < best)
            {
                best = distance;
                tx = x;
                ty = y;
            }
        }
    return best < kW + kH;
}

struct Case
{
    const char* what;
    PixelFormat format;
    float bad;
};

// Frames of both runs: ids and inputs are (poisoned, clean).
std::string RunFrames(TestHost& host, const Case& c, Ground ground, std::array<void*, 2> ids,
                      std::array<int, 2> inputs)
{
    for (int f = 0; f < kFrames; ++f)
    {
        const std::string at = "frame " + std::to_string(f) + ": ";
        Image picture = Picture(f, ground);
        Image spoilt = picture;
        if (f == kBadFrame)
        {
            int tx = 0, ty = 0;
            if (!QuietTexel(picture, ground, tx, ty)) return at + "no quiet texel";
            for (int ch = 0; ch < SpoiltChannels(ground); ++ch)
            {
                spoilt.At(tx, ty)[ch] = c.bad;
                picture.At(tx, ty)[ch] = 0.0f;
            }
        }
        if (!host.UpdateInput(inputs[0], spoilt) || !host.UpdateInput(inputs[1], picture))
            return at + host.Error();

        Image out[2];
        for (int k = 0; k < 2; ++k)
        {
            host.ClearTarget();
            if (!host.SetTime(f / 60.0, ids[k]) || !host.ProcessInputs({inputs[k]}, ids[k]))
                return at + host.Error();
            out[k] = host.ReadPixels();
            const std::string fault = reliability::FrameFault(out[k]);
            if (!fault.empty()) return at + (k ? "clean " : "poisoned ") + fault;
        }
        if (f == kBadFrame) continue;
        int differing = 0;
        float most = 0.0f;
        for (size_t i = 0; i < out[0].rgba.size(); ++i)
        {
            const float d = std::fabs(out[0].rgba[i] - out[1].rgba[i]);
            differing += !(d == 0.0f);
            most = std::max(most, std::isnan(d) ? INFINITY : d);
        }
        if (differing)
            return at + std::to_string(differing) + " channel values differ, by up to " +
                   std::to_string(most);
    }
    return {};
}

// A host on which the runs of one test share the compiled programs.
bool StartHost(TestHost& host, const std::string& plugin)
{
    // Host time drives the instance clock, so the two instances see the same time.
    setenv("FX_DEMO_CLOCK", "1", 1);
    return host.Load(plugin) && host.CreateContext() >= 0 && host.Initialise() &&
           host.CreateTarget(kW, kH, PixelFormat::RGBA32F);
}

// Renders the poisoned and the clean run side by side, one new instance each; "" when every
// frame after the bad one matches exactly and every frame is sound, else the first fault.
std::string PoisonedMatchesClean(TestHost& host, const Case& c, Ground ground,
                                 const reliability::Features* features)
{
    host.ClearInputs();
    InputOptions options;
    options.format = c.format;
    const int inPoisoned = host.AddInput(Picture(0, ground), options);
    const int inClean = host.AddInput(Picture(0, ground), options);
    void* poisoned = host.Instantiate();
    void* clean = host.Instantiate();
    if (inPoisoned < 0 || inClean < 0 || !poisoned || !clean) return "set-up: " + host.Error();
    if (features && (!reliability::ApplyFeatures(host, *features, poisoned) ||
                     !reliability::ApplyFeatures(host, *features, clean)))
        return "features: " + host.Error();
    const std::string result = RunFrames(host, c, ground, {poisoned, clean}, {inPoisoned, inClean});
    host.Deinstantiate(poisoned);
    host.Deinstantiate(clean);
    const std::string violations = host.ViolationReport();
    host.ClearViolations();
    return result.empty() ? violations : result;
}

const Case kCases[] = {
    {"RGBA16F NaN", PixelFormat::RGBA16F, std::numeric_limits<float>::quiet_NaN()},
    {"RGBA16F +Inf", PixelFormat::RGBA16F, INFINITY},
    {"RGBA16F -Inf", PixelFormat::RGBA16F, -INFINITY},
    {"RGBA32F NaN", PixelFormat::RGBA32F, std::numeric_limits<float>::quiet_NaN()},
    {"RGBA32F +Inf", PixelFormat::RGBA32F, INFINITY},
    {"RGBA32F -Inf", PixelFormat::RGBA32F, -INFINITY},
};
} // namespace

// Person with motion reveal, studio 3D, inertia and debris: stabilisation, motion history, mask
// smoothing, motion and physics fields, debris state and atlas all keep history.
TEST(NonFiniteInput, KeyedFigureHistoriesForgetTheBadTexel)
{
    TestHost host;
    ASSERT_TRUE(StartHost(host, FX_PLUGIN_PATH)) << host.Error();
    const reliability::Features features{1, 1, 1, 1.0f, 2, 1.0f, 2.0f};
    for (const Case& c : kCases)
        EXPECT_EQ(PoisonedMatchesClean(host, c, Ground::Transparent, &features), "") << c.what;
}

// Full frame without motion: the fields and the main program read the host's picture itself.
TEST(NonFiniteInput, OpaquePictureFieldsForgetTheBadTexel)
{
    TestHost host;
    ASSERT_TRUE(StartHost(host, FX_PLUGIN_PATH)) << host.Error();
    const reliability::Features features{1, 0, 0, 1.0f, 9, 1.0f, 2.0f};
    for (const Case& c : kCases)
        EXPECT_EQ(PoisonedMatchesClean(host, c, Ground::OpaqueBlack, &features), "") << c.what;
}

// In process, at the field level: from the bad frame on, every field target of a full-frame
// probe holds what the clean run's holds, bit for bit (motion, mask and physics fields).
TEST(NonFiniteInput, FieldTargetsHoldWhatTheCleanRunHolds)
{
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(kW, kH));
    const FFGLViewportStruct vp = frame.Viewport();
    // A square walking right over transparent black; the bad texel two texels past its edge.
    auto picture = [](int f, int badX, float bad)
    {
        fieldtest::Pixels px(size_t(kW) * size_t(kH) * 4, 0.0f);
        for (int y = 6; y < 14; ++y)
            for (int x = 20 + 3 * f; x < 30 + 3 * f; ++x)
            {
                float* p = &px[(size_t(y) * size_t(kW) + size_t(x)) * 4];
                p[0] = 0.8f, p[1] = 0.6f, p[2] = 0.4f, p[3] = 1.0f;
            }
        if (badX >= 0)
            for (int ch = 0; ch < 4; ++ch)
                px[(size_t(10) * size_t(kW) + size_t(badX)) * 4 + size_t(ch)] = bad;
        return px;
    };
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY})
    {
        SCOPED_TRACE(testing::Message() << "bad value " << bad);
        fieldtest::Probe runs[2]; // poisoned, clean
        for (fieldtest::Probe& fx : runs)
        {
            ASSERT_EQ(fx.InitGL(&vp), FF_SUCCESS);
            fx.Set("Scope", 0.0f); // the fields read the host's picture itself
        }
        for (int f = 0; f < 6; ++f)
        {
            for (int k = 0; k < 2; ++k)
            {
                const int badX = f == kBadFrame ? 30 + 3 * f + 2 : -1;
                frame.SetInput(picture(f, badX, k == 0 ? bad : 0.0f), kW, kH);
                ASSERT_EQ(frame.Frame(runs[k], f / 60.0), FF_SUCCESS);
            }
            if (f < kBadFrame) continue;
            const auto targets = [](const FXBase& fx)
            {
                return std::array<const RenderTarget*, 4>{
                    &fx.mask.history.Current(), &fx.motion.pair.Current(),
                    &fx.physics.physics.Current(), &fx.physics.velocity.Current()};
            };
            const auto poisoned = targets(runs[0]), clean = targets(runs[1]);
            for (size_t t = 0; t < poisoned.size(); ++t)
            {
                const fieldtest::Pixels a = InProcessFrame::ReadTexture(
                    poisoned[t]->texture, poisoned[t]->width, poisoned[t]->height);
                const fieldtest::Pixels b = InProcessFrame::ReadTexture(
                    clean[t]->texture, clean[t]->width, clean[t]->height);
                int differing = 0;
                for (size_t i = 0; i < a.size(); ++i)
                    differing += !(a[i] == b[i]);
                EXPECT_EQ(differing, 0) << "frame " << f << " target " << t;
            }
        }
        for (fieldtest::Probe& fx : runs)
            fx.DeInitGL();
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
