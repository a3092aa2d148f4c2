// A steady-state frame allocates nothing, compiles nothing, makes no GL object, looks up no
// uniform location and opens no file: 100 frames after a warm-up, with the defaults and with
// each feature on, counted process-wide.
#include "effects/Vimo_Glimmark.h"
#include "tests/gl/InProcessFrame.h"
#include "tests/steady/CountingHooks.h"
#include "tools/host/Clip.h"
#include "tools/host/GLObjects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <utility>

namespace
{
// A wide, low viewport keeps the fields at their smallest (480 x 16) so the run stays short.
const int kW = 240, kH = 8;
const int kInputs = 4, kWarmup = 12, kFrames = 100;

struct Scenario
{
    const char* name;
    std::vector<std::pair<const char*, float>> settings;
    bool afterSetUp = false; // set after GL set-up: the warm-up then compiles the main program
    bool gradients = false;  // the flow window reads the gradient target
};

void PrintTo(const Scenario& s, std::ostream* os)
{
    *os << s.name;
}

const Scenario kScenarios[] = {
    {"defaults", {}},
    {"person3d", {{"Scope", 1.0f}, {"Studio_3D", 1.0f}}},
    {"motion", {{"Motion_Mode", 1.0f}}},
    {"debris", {{"Material", 2.0f}, {"Debris", 1.0f}}},
    {"all",
     {{"Scope", 1.0f},
      {"Studio_3D", 1.0f},
      {"Motion_Mode", 1.0f},
      {"Material", 2.0f},
      {"Debris", 1.0f}}},
    {"changed", {{"Studio_3D", 1.0f}, {"Volume_3D", 0.5f}, {"Inertia", 0.0f}}, true},
    {"gradients", {}, false, true},
};

class SteadyState : public testing::TestWithParam<Scenario>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.Start(kW, kH));
        steady::HookGL();
        // Clip frames of the walk as separate textures: the frames only switch the handle.
        glGenTextures(kInputs, inputs);
        for (int k = 0; k < kInputs; ++k)
        {
            const ffglhost::Image in = ffglhost::RenderClipFrame(4 + 3 * k, kW, kH);
            glBindTexture(GL_TEXTURE_2D, inputs[k]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kW, kH, 0, GL_RGBA, GL_FLOAT, in.rgba.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    void TearDown() override { glDeleteTextures(kInputs, inputs); }

    void Run(Vimo_Glimmark& fx, int first, int count)
    {
        for (int f = first; f < first + count; ++f)
        {
            frame.record = {FFUInt32(kW), FFUInt32(kH), FFUInt32(kW), FFUInt32(kH),
                            inputs[f % kInputs]};
            ASSERT_EQ(frame.Frame(fx, f / 24.0), FF_SUCCESS);
        }
    }

    InProcessFrame frame;
    GLuint inputs[kInputs] = {};
};

TEST_P(SteadyState, HundredFramesAllocateCompileAndOpenNothing)
{
    const Scenario& sc = GetParam();
    auto fx = std::make_unique<Vimo_Glimmark>();
    const FFGLViewportStruct vp = frame.Viewport();
    fx->physics.gradientsPerTap = !sc.gradients;
    if (sc.afterSetUp)
    {
        ASSERT_EQ(fx->InitGL(&vp), FF_SUCCESS);
    }
    for (const auto& [name, value] : sc.settings)
        ASSERT_TRUE(fx->FindParam(name) && fx->FindParam(name)->SetValue(value)) << name;
    if (!sc.afterSetUp)
    {
        ASSERT_EQ(fx->InitGL(&vp), FF_SUCCESS);
    }

    Run(*fx, 0, kWarmup);
    // The warm-up leaves the specialised main program of these settings in use.
    EXPECT_NE(fx->variants.active, MainVariantState::kGeneral) << sc.name;
    glFinish();
    const ffglhost::GLObjectCounts before = ffglhost::CountLiveGLObjects();
    steady::Start();
    Run(*fx, kWarmup, kFrames);
    const steady::Counts c = steady::Stop();
    glFinish();
    const ffglhost::GLObjectCounts after = ffglhost::CountLiveGLObjects();

    EXPECT_EQ(c.allocations, 0u) << sc.name;
    EXPECT_EQ(c.compiles, 0u) << sc.name;
    EXPECT_EQ(c.links, 0u) << sc.name;
    EXPECT_EQ(c.locations, 0u) << sc.name << ": uniform locations are cached";
    EXPECT_EQ(c.opens, 0u) << sc.name << ": last path " << c.lastPath;
    // The performance-log switch looks for its "perf_on" marker every three seconds; nothing else.
    EXPECT_EQ(c.otherStatus, 0u) << sc.name << ": last path " << c.lastPath;
    EXPECT_EQ(before, after) << sc.name << ": " << (after - before).Describe();
    if (fx->ParamOr("Material", 0.0f) > 0.5f)
    {
        EXPECT_EQ(fx->lastFrame.path, 2) << "debris ran";
    }
    EXPECT_EQ(fx->physics.gradients.Exists(), sc.gradients);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    fx->DeInitGL();
}

// The counters are live: without this the checks above would pass vacuously.
TEST(SteadyCounters, SeeAllocationsAndFileCalls)
{
    steady::Start();
    int* volatile p = new int(1); // volatile: the pair must not be optimised away
    delete p;
    if (std::FILE* f = std::fopen("/dev/null", "r")) std::fclose(f);
    const steady::Counts c = steady::Stop();
    EXPECT_EQ(c.allocations, 1u);
    EXPECT_EQ(c.opens, 1u);
}

INSTANTIATE_TEST_SUITE_P(Features, SteadyState, testing::ValuesIn(kScenarios),
                         [](const testing::TestParamInfo<Scenario>& i) { return i.param.name; });
} // namespace
