// Specialised main programs against the general one: every combination compiles here, and the
// walking clip through two instances (specialised and general) gives identical pixels.
#include "effects/Vimo_Glimmark.h"
#include "framework/MainVariants.h"
#include "tests/gl/HostClockGlimmark.h"
#include "tests/gl/InProcessFrame.h"
#include "tools/host/Clip.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

using namespace mainvariant;

namespace
{
const int kW = 96, kH = 54;

struct Settings
{
    const char* name;
    std::vector<std::pair<const char*, float>> values;
    unsigned key;           // the combination these values select
    int vpW = kW, vpH = kH; // GL viewport of the frames; above 4 Mpixel the inertia target is used
};

void PrintTo(const Settings& s, std::ostream* os)
{
    *os << s.name;
}

const Settings kCases[] = {
    {"defaults", {}, kInertia},
    {"still", {{"Inertia", 0.0f}}, 0},
    {"person3d", {{"Scope", 1.0f}, {"Studio_3D", 0.8f}}, kInertia | kStudio3D},
    {"reveal", {{"Scope", 1.0f}, {"Motion_Mode", 1.0f}, {"Motion", 0.7f}}, kInertia | kReveal},
    {"volume", {{"Scope", 1.0f}, {"Volume_3D", 0.6f}, {"Inertia", 2.0f}}, kInertia | kVolume},
    {"edges",
     {{"Studio_3D", 0.001f}, {"Volume_3D", 0.001f}, {"Motion_Mode", 1.0f}, {"Motion", 0.001f}},
     kInertia},
    {"all",
     {{"Scope", 1.0f},
      {"Studio_3D", 1.0f},
      {"Volume_3D", 1.0f},
      {"Motion_Mode", 1.0f},
      {"Material", 2.0f},
      {"Debris", 1.0f}},
     kInertia | kStudio3D | kReveal | kVolume},
    // Each switch just below and just above the threshold the general text tests ("Inertia" >
    // 0, "Studio_3D" > 0.001, "Volume_3D" > 0.001, "Motion_Mode" > 0.5 with "Motion" > 0.001),
    // and well between the thresholds and the ends of the ranges.
    {"below",
     {{"Scope", 1.0f},
      {"Studio_3D", 0.0009f},
      {"Volume_3D", 0.0009f},
      {"Motion_Mode", 1.0f},
      {"Motion", 0.0009f}},
     kInertia},
    {"inertia_above", {{"Inertia", 0.0001f}}, kInertia},
    {"studio_above", {{"Scope", 1.0f}, {"Studio_3D", 0.0011f}, {"Inertia", 0.0f}}, kStudio3D},
    {"volume_above", {{"Scope", 1.0f}, {"Volume_3D", 0.0011f}, {"Inertia", 0.0f}}, kVolume},
    {"reveal_above", {{"Motion_Mode", 1.0f}, {"Motion", 0.0011f}, {"Inertia", 0.0f}}, kReveal},
    {"reveal_mode_off", {{"Motion_Mode", 0.0f}, {"Motion", 1.0f}, {"Inertia", 0.0f}}, 0},
    {"between",
     {{"Scope", 1.0f},
      {"Studio_3D", 0.02f},
      {"Volume_3D", 0.02f},
      {"Motion_Mode", 1.0f},
      {"Motion", 0.02f},
      {"Inertia", 0.02f}},
     kInertia | kStudio3D | kReveal | kVolume},
    // The set-up guesses from the declared viewport; the frames then ask for the inertia target.
    {"large", {{"Scope", 1.0f}}, kInertia | kInertiaPre, 2100, 2000},
    // The render size's threshold: 4 Mpixel exactly stays on the quad, one row more takes the
    // inertia target.
    {"large_at_threshold", {{"Scope", 1.0f}}, kInertia, 2000, 2000},
    {"large_above", {{"Scope", 1.0f}}, kInertia | kInertiaPre, 2000, 2001},
};

std::unique_ptr<HostClockGlimmark> Make(const Settings& s, const FFGLViewportStruct& vp,
                                        bool specialised)
{
    auto fx = std::make_unique<HostClockGlimmark>();
    for (const auto& [name, value] : s.values)
        if (!fx->FindParam(name) || !fx->FindParam(name)->SetValue(value)) return nullptr;
    fx->variants.enabled = specialised;
    fx->tiles.enabled = false; // one quad, one program a frame: main_tiles_test covers tiles
    if (fx->InitGL(&vp) != FF_SUCCESS) return nullptr;
    return fx;
}

class MainVariantPixels : public testing::TestWithParam<Settings>
{
};
} // namespace

TEST(MainVariants, EveryCombinationCompilesOnThisGL)
{
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(16, 16));
    Vimo_Glimmark fx;
    ShaderSource vs;
    vs.Append("kit vertex text", fx.VertexText());
    const ShaderSource general = fx.BuildFragmentSource(fx.FragmentText());
    const unsigned all = SwitchesIn(general.text);
    std::set<unsigned> keys;
    for (unsigned k = 0; k < unsigned(kKeys); ++k)
        keys.insert(Canonical(k, all));
    // Inertia off / on / on with its target, the studio look off / on / on without its edge
    // tube, times two switches; and the clear tiles' text with each of those two.
    EXPECT_EQ(keys.size(), 40u);
    const int before = LiveCachedPrograms();
    for (unsigned k : keys)
    {
        Program p;
        EXPECT_TRUE(CompileProgram(p, vs, Specialise(general, all, k))) << "key " << k;
        ReleaseProgram(p);
    }
    EXPECT_EQ(LiveCachedPrograms(), before);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(MainVariantPixels, MatchTheGeneralProgram)
{
    const Settings& s = GetParam();
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(kW, kH));
    const FFGLViewportStruct vp = frame.Viewport();
    std::unique_ptr<HostClockGlimmark> fast = Make(s, vp, true), general = Make(s, vp, false);
    ASSERT_TRUE(fast && general);

    // Past the settle count, so a combination the set-up did not guess gets compiled.
    const int frames = MainVariantState::kSettleFrames + 4;
    for (int f = 0; f < frames; ++f)
    {
        SCOPED_TRACE(f);
        frame.SetInputInTurn(f, ffglhost::RenderClipFrame(6 + f, kW, kH).rgba, kW, kH);
        ASSERT_EQ(frame.FrameWithViewport(*fast, f / 24.0, s.vpW, s.vpH), FF_SUCCESS);
        const std::vector<float> a = frame.Read();
        ASSERT_EQ(frame.FrameWithViewport(*general, f / 24.0, s.vpW, s.vpH), FF_SUCCESS);
        const std::vector<float> b = frame.Read();
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        size_t differ = 0, first = a.size();
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
            {
                ++differ;
                first = std::min(first, i);
            }
        ASSERT_EQ(differ, 0u) << "first at " << first << ": " << a[first] << " vs " << b[first];
    }
    EXPECT_EQ(fast->variants.active, int(s.key));
    EXPECT_EQ(general->variants.active, MainVariantState::kGeneral);
    fast->DeInitGL();
    general->DeInitGL();
}

INSTANTIATE_TEST_SUITE_P(Settings, MainVariantPixels, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Settings>& i) { return i.param.name; });

// A combination asked for in runs shorter than the settle count is never compiled, however often
// it comes back; held long enough, it is.
TEST(MainVariants, OnlyASettledCombinationIsCompiled)
{
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(kW, kH));
    frame.SetInput(ffglhost::RenderClipFrame(6, kW, kH).rgba, kW, kH);
    const FFGLViewportStruct vp = frame.Viewport();
    HostClockGlimmark fx;
    ASSERT_EQ(fx.InitGL(&vp), FF_SUCCESS);
    const int studio = int(kInertia | kStudio3D);
    int f = 0;
    for (int round = 0; round < 6; ++round)
        for (int k = 0; k < MainVariantState::kSettleFrames; ++k)
        {
            // On for all but the last frame of each run.
            fx.FindParam("Studio_3D")
                ->SetValue(k + 1 < MainVariantState::kSettleFrames ? 1.0f : 0.0f);
            ASSERT_EQ(frame.Frame(fx, f++ / 24.0), FF_SUCCESS);
        }
    EXPECT_FALSE(fx.variants.store[studio].Ready());
    EXPECT_NE(fx.variants.active, studio);

    // The frame that starts the compile does not wait for it; a later one picks it up.
    fx.FindParam("Studio_3D")->SetValue(1.0f);
    for (int k = 0; k < MainVariantState::kSettleFrames; ++k)
        ASSERT_EQ(frame.Frame(fx, f++ / 24.0), FF_SUCCESS);
    EXPECT_EQ(fx.variants.compiling, studio);
    EXPECT_NE(fx.variants.active, studio);
    ASSERT_EQ(frame.Frame(fx, f++ / 24.0), FF_SUCCESS);
    EXPECT_EQ(fx.variants.active, studio);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    fx.DeInitGL();
}
