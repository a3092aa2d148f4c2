// The framework driven in-process: GL set-up order and release, render scale decisions, the blit,
// and sharing of scaled targets between instances on one context.
#include "effects/Vimo_Glimmark.h"
#include "gpu/SharedTargetCache.h"
#include "tests/gl/CompileHooks.h"
#include "tests/gl/InProcessFrame.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// An effect with every service on. Its state text fails to compile on demand.
class AllServices : public FXBase
{
public:
    explicit AllServices(bool brokenState)
    {
        EnableState(0.5f, 2);
        EnableHistory(2);
        EnablePre();
        SetupEffect(brokenState ? kBroken : kGood, 1, 0, 0);
    }
    // Defines fxState and fxPre next to main because both services are enabled in the constructor.
    static constexpr const char* kGood = "vec4 fxState( vec2 p ) { return vec4( p, 0.0, 1.0 ); }\n"
                                         "vec4 fxPre( vec2 p ) { return vec4( p, 1.0, 1.0 ); }\n"
                                         "void main() { fragColor = srcPM( i_uv / maxUV ); }\n";
    // The bad line sits behind FX_STATE, so only a program compiled with that define fails. It is
    // the second line of the text, which is the line number the log must name.
    static constexpr const char* kBroken =
        "#ifdef FX_STATE\nthis does not compile\n#endif\n"
        "vec4 fxState( vec2 p ) { return vec4( p, 0.0, 1.0 ); }\n"
        "vec4 fxPre( vec2 p ) { return vec4( p, 1.0, 1.0 ); }\n"
        "void main() { fragColor = srcPM( i_uv / maxUV ); }\n";
};

// Filled by position in Ready, so a new field must go in the same place in both lists. The names
// before state belong to programs that are set up before it.
struct Holders
{
    bool mask, blur, motion, state, pre, echo, physics, stab, smooth, inertia;
};

Holders Ready(FXBase& fx)
{
    return {fx.mask.mask.Ready(),
            fx.mask.blur.Ready(),
            fx.motion.program.Ready(),
            fx.state.program.Ready(),
            fx.pre.program.Ready(),
            fx.echo.copyProgram.Ready(),
            fx.physics.physicsProgram.Ready(),
            fx.stab.stabProgram.Ready(),
            fx.mask.smooth.Ready(),
            fx.physics.inertiaProgram.Ready()};
}

// Returns void for the ASSERT, which leaves before a missing parameter is dereferenced.
void SetOption(FXBase& fx, const char* name, float v)
{
    ASSERT_NE(fx.FindParam(name), nullptr) << name;
    fx.FindParam(name)->SetValue(v);
}
} // namespace

TEST(FrameworkSetUp, CompilesInOrderAndStopsAtTheFirstFailure)
{
    InProcessFrame f;
    ASSERT_TRUE(f.Start(16, 16));
    {
        AllServices fx(false);
        // A driver still at them when the set-up ends: its warm-up takes only finished ones.
        CompileHooks hooks;
        hooks.Hold(true);
        ASSERT_EQ(fx.PrepareGL(), FF_SUCCESS);
        hooks.Hold(false);
        Holders h = Ready(fx);
        EXPECT_TRUE(h.mask && h.blur && h.motion && h.state && h.pre && h.echo && h.physics &&
                    h.stab && h.smooth && h.inertia);
        // Started here in the driver's background; the first frame that needs them takes them.
        EXPECT_FALSE(fx.blitProgram.Ready());
        EXPECT_FALSE(fx.stab.historyProgram.Ready());
        // Not ready but pending shows that the compile was started and not skipped.
        EXPECT_TRUE(fx.blitCompile.Pending());
        EXPECT_TRUE(fx.stab.historyCompile.Pending());
        // Released with two compiles still pending, so the release has to cope with unfinished
        // programs as well as finished ones.
        fx.ReleaseGL();
        h = Ready(fx);
        EXPECT_FALSE(h.mask || h.blur || h.motion || h.state || h.pre || h.echo || h.physics ||
                     h.stab || h.smooth || h.inertia);
    }
    {
        AllServices fx(true);
        // Capture starts before the set-up, as the compiler messages are printed during it.
        testing::internal::CaptureStdout();
        EXPECT_EQ(fx.PrepareGL(), FF_FAIL);
        std::string log = testing::internal::GetCapturedStdout();
        Holders h = Ready(fx);
        EXPECT_TRUE(h.mask && h.blur && h.motion);
        // State comes fourth, so its failure must leave it and the six after it without a program,
        // while the three before it stay ready.
        EXPECT_FALSE(h.state || h.pre || h.echo || h.physics || h.stab || h.smooth || h.inertia);
        // One line per compiler message, naming the piece and the line inside it.
        EXPECT_NE(log.find("Fragment Shader error: [effect source line 2]"), std::string::npos)
            << log;
        // A failed set-up still needs this release, because three programs were already built.
        fx.ReleaseGL();
    }
    // Checked after both effects are gone: neither the full nor the broken set-up may leave a
    // program in the cache.
    EXPECT_EQ(LiveCachedPrograms(), 0);
}

TEST(FrameworkSetUp, PrepareReleasePrepareGivesTheSameFrame)
{
    InProcessFrame f;
    ASSERT_TRUE(f.Start(32, 32));
    f.SetSolidInput(32, 32, 0.7f, 0.2f, 0.4f, 1.0f);
    Vimo_Glimmark fx;
    FFGLViewportStruct vp = f.Viewport();
    ASSERT_EQ(fx.InitGL(&vp), FF_SUCCESS);
    ASSERT_EQ(f.Frame(fx, 1.0), FF_SUCCESS);
    auto first = f.Read();
    ASSERT_EQ(fx.DeInitGL(), FF_SUCCESS);
    ASSERT_EQ(fx.InitGL(&vp), FF_SUCCESS);
    // Uses the same time as the first frame, so a difference could only come from state that
    // survived the release or was not set up again.
    ASSERT_EQ(f.Frame(fx, 1.0), FF_SUCCESS);
    auto second = f.Read();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_NEAR(first[i], second[i], 1e-6) << i;
    fx.DeInitGL();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(RenderScale, ChosenSizeAndPath)
{
    struct Case
    {
        float option; // 0 Auto, 1 Full, 2 75%, 3 50%
        int w, h;
        int rW, rH;
        int path; // 0 direct, 1 scaled
    };
    // Auto scales by the square root of the 4K pixel count over the viewport's. For 4096 x 2400
    // that is sqrt(8294400 / 9830400), about 0.9186, giving 3762 x 2205 after rounding. At 50% an
    // 8 x 8 viewport would be 4 x 4, so the minimum of 16 applies.
    const Case cases[] = {
        {0, 3840, 2160, 3840, 2160, 0}, // Auto at 4K stays full
        {0, 4096, 2400, 3762, 2205, 1}, // just above: scaled (s ~ 0.9186)
        {1, 7680, 4320, 7680, 4320, 0}, // Full on 8K
        {0, 7680, 4320, 3840, 2160, 1}, // Auto on 8K: the 4K pixel count
        {3, 8, 8, 16, 16, 1},           // tiny viewport still renders 16 x 16
        {2, 100, 60, 75, 45, 1},
    };
    InProcessFrame f;
    ASSERT_TRUE(f.Start(16, 16));
    f.SetSolidInput(16, 16, 0.5f, 0.5f, 0.5f, 1.0f);
    Vimo_Glimmark fx;
    FFGLViewportStruct vp = f.Viewport();
    ASSERT_EQ(fx.InitGL(&vp), FF_SUCCESS);
    // One instance runs through all cases, so each size and path must be decided afresh, whatever
    // the case before left behind.
    for (const Case& c : cases)
    {
        SetOption(fx, "Render_Scale", c.option);
        // The viewport may be far larger than the 16 x 16 frame; only the recorded decision is
        // checked, not the pixels.
        ASSERT_EQ(f.FrameWithViewport(fx, 1.0, c.w, c.h), FF_SUCCESS);
        EXPECT_EQ(fx.lastFrame.rW, c.rW) << c.w << "x" << c.h;
        EXPECT_EQ(fx.lastFrame.rH, c.rH) << c.w << "x" << c.h;
        EXPECT_EQ(fx.lastFrame.path, c.path) << c.w << "x" << c.h;
    }
    fx.DeInitGL();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(RenderScale, BlitFillsTheFrame)
{
    InProcessFrame f;
    ASSERT_TRUE(f.Start(64, 48));
    f.SetSolidInput(64, 48, 1, 1, 1, 1);
    Vimo_Glimmark fx;
    FFGLViewportStruct vp = f.Viewport();
    ASSERT_EQ(fx.InitGL(&vp), FF_SUCCESS);
    SetOption(fx, "Render_Scale", 3); // 50%
    ASSERT_EQ(f.Frame(fx, 1.0), FF_SUCCESS);
    // Without this check a direct draw would also fill the frame, and the test would say nothing
    // about the blit.
    ASSERT_EQ(fx.lastFrame.path, 1);
    auto px = f.Read();
    // Every pixel is checked. The effect renders at 32 x 24, so a blit that did not stretch to 64
    // x 48 would leave pixels with other values.
    for (size_t i = 0; i < px.size(); i += 4)
    {
        ASSERT_NEAR(px[i + 0], 0.6f, 2e-2) << i / 4;
        ASSERT_NEAR(px[i + 1], 1.0f, 2e-2) << i / 4;
        ASSERT_NEAR(px[i + 3], 1.0f, 1e-3) << i / 4;
    }
    fx.DeInitGL();
}

TEST(SharedTargets, InstancesOnOneContextShareAndRelease)
{
    InProcessFrame f;
    ASSERT_TRUE(f.Start(64, 64));
    f.SetSolidInput(64, 64, 1, 1, 1, 1);
    // Counts are compared with this starting value, so targets that already exist do not disturb
    // the test.
    const int before = SharedTargetCount();
    Vimo_Glimmark a, b;
    FFGLViewportStruct vp = f.Viewport();
    ASSERT_EQ(a.InitGL(&vp), FF_SUCCESS);
    ASSERT_EQ(b.InitGL(&vp), FF_SUCCESS);
    SetOption(a, "Render_Scale", 3);
    SetOption(b, "Render_Scale", 3);
    ASSERT_EQ(f.Frame(a, 1.0), FF_SUCCESS);
    ASSERT_EQ(f.Frame(b, 1.0), FF_SUCCESS);
    // Stops the test before the entry is dereferenced if no target was taken.
    ASSERT_FALSE(a.scaledSlot.Empty());
    EXPECT_EQ(a.scaledSlot.entry, b.scaledSlot.entry);
    EXPECT_EQ(a.scaledSlot.entry->references, 2);
    // One new entry for two instances: same context and same size, hence the same target.
    EXPECT_EQ(SharedTargetCount(), before + 1);

    a.DeInitGL(); // the other keeps its target and still renders
    EXPECT_EQ(b.scaledSlot.entry->references, 1);
    ASSERT_EQ(f.Frame(b, 1.1), FF_SUCCESS);
    auto px = f.Read();
    EXPECT_NEAR(px[0], 0.6f, 2e-2);

    // A new render size moves the slot; the old entry, left without references, goes.
    ASSERT_EQ(f.FrameWithViewport(b, 1.2, 48, 48), FF_SUCCESS);
    // 50% of 48 is 24, where the shared entry was 32 wide. The count below stays the same because
    // one entry came and one went.
    EXPECT_EQ(b.scaledSlot.entry->width, 24);
    EXPECT_EQ(SharedTargetCount(), before + 1);
    b.DeInitGL();
    // The last instance to leave takes its entry with it.
    EXPECT_EQ(SharedTargetCount(), before);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
