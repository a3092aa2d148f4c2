// Specialised main programs compiled while frames go on: the general program draws until the
// driver reports the new one complete, no frame after set-up asks a status that may wait, a
// compile in flight is deleted on release, and without background compiles nothing is compiled
// after set-up.
#include "effects/Vimo_Glimmark.h"
#include "tests/gl/CompileHooks.h"
#include "tests/gl/InProcessFrame.h"
#include "tools/host/Clip.h"
#include "tools/host/GLObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace mainvariant;

namespace
{
const int kW = 96, kH = 54;

// Host-clock time, so two instances see the same `time`; notes the program each draw uses.
class WatchedGlimmark : public Vimo_Glimmark
{
public:
    void UpdateClock() override { AdvanceClockWith(clock, true, 0); }
    void SetEffectUniforms() override
    {
        GLint id = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &id);
        drawn = GLuint(id);
    }
    GLuint drawn = 0;
};

std::unique_ptr<WatchedGlimmark> Make(const FFGLViewportStruct& vp, bool specialised)
{
    auto fx = std::make_unique<WatchedGlimmark>();
    fx->variants.enabled = specialised;
    fx->tiles.enabled = false; // one quad, one program a frame: main_tiles_test covers tiles
    if (fx->InitGL(&vp) != FF_SUCCESS) return nullptr;
    return fx;
}

struct Rig
{
    InProcessFrame frame;
    int f = 0;

    bool Start()
    {
        if (!frame.Start(kW, kH)) return false;
        frame.SetInput(ffglhost::RenderClipFrame(6, kW, kH).rgba, kW, kH);
        return true;
    }
    // One frame of each instance; the pixels of the two must agree.
    void Both(WatchedGlimmark& a, WatchedGlimmark& b)
    {
        frame.SetInput(ffglhost::RenderClipFrame(6 + f, kW, kH).rgba, kW, kH);
        ASSERT_EQ(frame.Frame(a, f / 24.0), FF_SUCCESS);
        const std::vector<float> pa = frame.Read();
        ASSERT_EQ(frame.Frame(b, f / 24.0), FF_SUCCESS);
        const std::vector<float> pb = frame.Read();
        ++f;
        size_t differ = 0;
        for (size_t i = 0; i < pa.size(); ++i)
            differ += pa[i] != pb[i];
        ASSERT_EQ(differ, 0u);
    }
    void One(WatchedGlimmark& fx) { ASSERT_EQ(frame.Frame(fx, f++ / 24.0), FF_SUCCESS); }
};

void Set(FXBase& fx, const char* name, float value)
{
    ASSERT_TRUE(fx.FindParam(name) && fx.FindParam(name)->SetValue(value)) << name;
}
} // namespace

// While the driver says "not yet", the general program draws (the same GL program the general
// instance draws, with the same pixels); the first frame after it says "done" draws the new one.
TEST(MainCompile, TheGeneralProgramDrawsUntilTheNewOneIsComplete)
{
    Rig rig;
    ASSERT_TRUE(rig.Start());
    const FFGLViewportStruct vp = rig.frame.Viewport();
    auto fast = Make(vp, true), general = Make(vp, false);
    ASSERT_TRUE(fast && general);
    rig.Both(*fast, *general);
    ASSERT_EQ(fast->variants.active, int(kInertia));

    CompileHooks hooks;
    hooks.Hold(true);
    Set(*fast, "Studio_3D", 1.0f);
    Set(*general, "Studio_3D", 1.0f);
    const int key = int(kInertia | kStudio3D);
    for (int k = 0; k < MainVariantState::kSettleFrames + 4; ++k)
    {
        SCOPED_TRACE(k);
        rig.Both(*fast, *general);
        EXPECT_EQ(fast->variants.active, MainVariantState::kGeneral);
        EXPECT_EQ(fast->drawn, general->drawn);
    }
    EXPECT_EQ(fast->variants.compiling, key);
    EXPECT_EQ(hooks.Counts().links, 1); // started once, not again while it runs
    EXPECT_GE(hooks.Counts().completionQueries, 4);

    hooks.Hold(false);
    rig.Both(*fast, *general);
    EXPECT_EQ(fast->variants.active, key);
    EXPECT_NE(fast->drawn, general->drawn);
    EXPECT_EQ(fast->variants.compiling, -1);
    rig.Both(*fast, *general);
    EXPECT_EQ(hooks.Counts().waitingQueries, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    fast->DeInitGL();
    general->DeInitGL();
}

// Knob turns after set-up, each held until its program is in use: every status query a frame
// makes comes after the driver reported the compile complete.
TEST(MainCompile, NoFrameAsksAStatusThatMayWait)
{
    Rig rig;
    ASSERT_TRUE(rig.Start());
    const FFGLViewportStruct vp = rig.frame.Viewport();
    auto fx = Make(vp, true);
    ASSERT_TRUE(fx);
    CompileHooks hooks;
    rig.One(*fx);
    struct Turn
    {
        const char* name;
        float value;
        unsigned key; // the combination in use afterwards
    };
    const Turn turns[] = {
        {"Studio_3D", 1.0f, kInertia | kStudio3D},
        {"Volume_3D", 0.6f, kInertia | kStudio3D | kVolume},
        {"Motion_Mode", 1.0f, kInertia | kStudio3D | kVolume | kReveal},
        {"Inertia", 0.0f, kStudio3D | kVolume | kReveal},
        {"Material", 2.0f, kStudio3D | kVolume | kReveal}, // debris: its own programs
        {"Studio_3D", 0.0f, kVolume | kReveal},
    };
    for (const Turn& t : turns)
    {
        SCOPED_TRACE(t.name);
        Set(*fx, t.name, t.value);
        if (std::string(t.name) == "Material") Set(*fx, "Debris", 1.0f);
        for (int k = 0; k < MainVariantState::kSettleFrames + 2; ++k)
            rig.One(*fx);
        EXPECT_EQ(fx->variants.active, int(t.key));
    }
    const CompileCounts c = hooks.Counts();
    EXPECT_EQ(c.links, 6); // one per new combination, one for the debris material's shape
    EXPECT_EQ(c.waitingQueries, 0);
    EXPECT_GT(c.statusQueries, 0);
    EXPECT_EQ(fx->lastFrame.path, 2) << "debris ran";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    fx->DeInitGL();
}

// A compile still in flight at the GL release leaves no GL object and no cache entry behind.
TEST(MainCompile, ReleaseDeletesACompileInFlight)
{
    Rig rig;
    ASSERT_TRUE(rig.Start());
    const FFGLViewportStruct vp = rig.frame.Viewport();
    glFinish();
    const ffglhost::GLObjectCounts before = ffglhost::CountLiveGLObjects();
    const int cached = LiveCachedPrograms();
    {
        auto fx = Make(vp, true);
        ASSERT_TRUE(fx);
        CompileHooks hooks;
        hooks.Hold(true);
        Set(*fx, "Volume_3D", 0.6f);
        for (int k = 0; k < MainVariantState::kSettleFrames + 1; ++k)
            rig.One(*fx);
        ASSERT_EQ(fx->variants.compiling, int(kInertia | kVolume));
        fx->DeInitGL();
        EXPECT_EQ(fx->variants.compiling, -1);
    }
    glFinish();
    EXPECT_EQ(LiveCachedPrograms(), cached);
    const ffglhost::GLObjectCounts after = ffglhost::CountLiveGLObjects();
    EXPECT_EQ(before, after) << (after - before).Describe();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Without background compiles the frames compile nothing: the set-up's combination and the
// general program serve every frame.
TEST(MainCompile, WithoutBackgroundCompilesNothingIsCompiledAfterSetUp)
{
    Rig rig;
    ASSERT_TRUE(rig.Start());
    const FFGLViewportStruct vp = rig.frame.Viewport();
    CompileHooks hooks;
    hooks.HideBackgroundCompile(true);
    auto fx = Make(vp, true);
    ASSERT_TRUE(fx);
    EXPECT_FALSE(fx->variants.background);
    EXPECT_EQ(fx->variants.active, int(kInertia));
    hooks.Reset();

    Set(*fx, "Studio_3D", 1.0f);
    Set(*fx, "Material", 2.0f);
    Set(*fx, "Debris", 1.0f);
    Set(*fx, "Motion_Mode", 1.0f);
    for (int k = 0; k < MainVariantState::kSettleFrames + 3; ++k)
        rig.One(*fx);
    EXPECT_EQ(fx->variants.active, MainVariantState::kGeneral);
    EXPECT_EQ(fx->lastFrame.path, 2) << "debris ran";
    Set(*fx, "Studio_3D", 0.0f);
    Set(*fx, "Motion_Mode", 0.0f);
    rig.One(*fx);
    EXPECT_EQ(fx->variants.active, int(kInertia));
    const CompileCounts c = hooks.Counts();
    EXPECT_EQ(c.compiles, 0);
    EXPECT_EQ(c.links, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    fx->DeInitGL();
}

// Programs only some frames need are handed to the driver at set-up; until the driver reports
// them complete the frame draws as it does when they failed, and takes them the frame after.
TEST(MainCompile, FeaturePathsWaitForTheirProgramsWithoutStalling)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> settings;
        int held,
            done; // the frame's path while held and once complete (0 direct, 1 scaled, 2 debris)
    };
    const Case cases[] = {
        {"blit", {{"Render_Scale", 3.0f}}, 0, 1},
        {"debris", {{"Material", 2.0f}, {"Debris", 1.0f}}, 0, 2},
    };
    Rig rig;
    ASSERT_TRUE(rig.Start());
    const FFGLViewportStruct vp = rig.frame.Viewport();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CompileHooks hooks;
        hooks.Hold(true);
        auto fx = Make(vp, true);
        ASSERT_TRUE(fx);
        hooks.Reset();
        for (const auto& [name, value] : c.settings)
            Set(*fx, name, value);
        for (int k = 0; k < 2; ++k)
        {
            rig.One(*fx);
            EXPECT_EQ(fx->lastFrame.path, c.held);
        }
        hooks.Hold(false);
        rig.One(*fx);
        EXPECT_EQ(fx->lastFrame.path, c.done);
        EXPECT_EQ(hooks.Counts().compiles, 0);
        EXPECT_EQ(hooks.Counts().waitingQueries, 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        fx->DeInitGL();
    }
}
