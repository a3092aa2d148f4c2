// Drawing programs with the material's shape as a constant: they look like the general drawing
// program, the general one draws until the driver reports one complete, without background
// compiles only the set-up's shape is made, and a compile in flight is deleted on release.
#include "debris/MaterialTable.h"
#include "effects/Vimo_Glimmark.h"
#include "tests/gl/CompileHooks.h"
#include "tests/gl/InProcessFrame.h"
#include "tests/gl/PathPair.h"
#include "tests/gl/Tolerance.h"
#include "tools/host/GLObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace
{
const int kW = 176, kH = 96; // 11 x 6 tiles with the floor band
const float kFragment = 2.0f, kSparks = 9.0f;
const int kFragmentShape = 0, kSparksShape = 6;

// Pieces fly with "Scope" "Person"; `material` is set before the GL set-up.
std::unique_ptr<Vimo_Glimmark> Make(const FFGLViewportStruct& vp, float material,
                                    bool oneDrawProgram = false)
{
    auto fx = std::make_unique<Vimo_Glimmark>();
    fx->FindParam("Scope")->SetValue(1.0f);       // "Person"
    fx->FindParam("Motion_Mode")->SetValue(1.0f); // "Motion"
    fx->FindParam("Material")->SetValue(material);
    fx->FindParam("Debris")->SetValue(1.0f);
    fx->debris.oneDrawProgram = oneDrawProgram;
    if (fx->InitGL(&vp) != FF_SUCCESS) return nullptr;
    return fx;
}

std::vector<float> Life(Vimo_Glimmark& fx)
{
    const RenderTarget& t = fx.debris.Stage(1);
    return InProcessFrame::ReadTexture(t.texture, t.width, t.height);
}

void SetMaterial(Vimo_Glimmark& fx, float material)
{
    ASSERT_TRUE(fx.FindParam("Material")->SetValue(material));
}
} // namespace

// Every material drawn with its shape's program against the general program, over the walking
// clip (one material after the other, each compiled once it has held): the same pieces, pixels
// within the faster-path tolerance.
TEST(DebrisShapePrograms, LookLikeTheGeneralProgram)
{
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(kW, kH));
    const FFGLViewportStruct vp = frame.Viewport();
    std::unique_ptr<Vimo_Glimmark> shaped = Make(vp, kFragment),
                                   general = Make(vp, kFragment, true);
    ASSERT_TRUE(shaped && general);
    tolerance::Verdict run;
    int f = 0, drawn = 0;
    for (float material = 2.0f; material <= 11.0f; material += 1.0f)
    {
        SCOPED_TRACE(material);
        SetMaterial(*shaped, material);
        SetMaterial(*general, material);
        const int shape = kMaterials[int(material) - 2].mShape;
        for (int k = 0; k < 8; ++k, ++f)
        {
            PathOutputs out;
            ASSERT_TRUE(DrawClipFrameBothWays(frame, *shaped, *general, f % 40, kW, kH, out));
            if (k >= ShapeDrawPrograms::kShapeSettleFrames)
            {
                ASSERT_TRUE(shaped->debris.shapes.store[shape].Ready()) << "frame " << f;
            }
            const std::vector<float> life = Life(*shaped);
            ASSERT_EQ(life, Life(*general)) << "frame " << f;
            for (size_t i = 0; i < life.size(); i += 4)
                drawn += life[i] > 0.0f;
            const tolerance::Verdict v = tolerance::Judge(out.fast, out.reference, kW, kH, f);
            EXPECT_TRUE(v.Within()) << tolerance::Describe(v);
            tolerance::Fold(run, v);
        }
        EXPECT_FALSE(general->debris.shapes.store[shape].Ready());
    }
    EXPECT_GT(drawn, 0) << "pieces lived";
    std::printf("shape programs against the general one: %s\n", tolerance::Describe(run).c_str());
    shaped->DeInitGL();
    general->DeInitGL();
}

// A material changed after set-up: the general program draws (the same pixels as an instance that
// only has it) while the driver says "not yet"; the compile starts once the shape has held for
// kShapeSettleFrames frames, once, and its program draws from the frame after the driver is done.
TEST(DebrisShapePrograms, TheGeneralProgramDrawsUntilTheShapeProgramIsComplete)
{
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(kW, kH));
    const FFGLViewportStruct vp = frame.Viewport();
    std::unique_ptr<Vimo_Glimmark> shaped = Make(vp, kFragment),
                                   general = Make(vp, kFragment, true);
    ASSERT_TRUE(shaped && general);
    int f = 0;
    PathOutputs out;
    for (; f < 2; ++f)
        ASSERT_TRUE(DrawClipFrameBothWays(frame, *shaped, *general, f, kW, kH, out));
    ASSERT_TRUE(shaped->debris.shapes.background) << "this GL compiles in the background";
    ASSERT_TRUE(shaped->debris.shapes.store[kFragmentShape].Ready());

    CompileHooks hooks;
    hooks.Hold(true);
    SetMaterial(*shaped, kSparks);
    SetMaterial(*general, kSparks);
    const int held = ShapeDrawPrograms::kShapeSettleFrames + 3;
    for (int k = 0; k < held; ++k, ++f)
    {
        SCOPED_TRACE(k);
        ASSERT_TRUE(DrawClipFrameBothWays(frame, *shaped, *general, f, kW, kH, out));
        EXPECT_TRUE(tolerance::SameUpToDenormals(out.fast, out.reference));
        EXPECT_FALSE(shaped->debris.shapes.store[kSparksShape].Ready());
        EXPECT_EQ(shaped->debris.shapes.compiling,
                  k + 1 >= ShapeDrawPrograms::kShapeSettleFrames ? kSparksShape : -1);
    }
    EXPECT_EQ(hooks.Counts().links, 1); // started once, not again while it runs
    EXPECT_GE(hooks.Counts().completionQueries, 3);

    hooks.Hold(false);
    for (int k = 0; k < 2; ++k, ++f)
    {
        ASSERT_TRUE(DrawClipFrameBothWays(frame, *shaped, *general, f, kW, kH, out));
        EXPECT_TRUE(shaped->debris.shapes.store[kSparksShape].Ready());
        EXPECT_EQ(shaped->debris.shapes.compiling, -1);
        EXPECT_TRUE(tolerance::ObservablySame(out.fast, out.reference, kW, kH));
    }
    EXPECT_EQ(hooks.Counts().links, 1);
    EXPECT_EQ(hooks.Counts().waitingQueries, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    shaped->DeInitGL();
    general->DeInitGL();
}

// Without background compiles the set-up's shape is compiled at set-up and frames compile nothing:
// another material draws with the general program.
TEST(DebrisShapePrograms, WithoutBackgroundCompilesOnlyTheSetUpShapeIsMade)
{
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(kW, kH));
    const FFGLViewportStruct vp = frame.Viewport();
    CompileHooks hooks;
    hooks.HideBackgroundCompile(true);
    std::unique_ptr<Vimo_Glimmark> fx = Make(vp, kFragment);
    ASSERT_TRUE(fx);
    EXPECT_FALSE(fx->debris.shapes.background);
    EXPECT_TRUE(fx->debris.shapes.store[kFragmentShape].Ready());
    hooks.Reset();
    frame.SetInput(ffglhost::RenderClipFrame(6, kW, kH).rgba, kW, kH);
    ASSERT_EQ(frame.Frame(*fx, 0.0), FF_SUCCESS);
    SetMaterial(*fx, kSparks);
    for (int k = 0; k < ShapeDrawPrograms::kShapeSettleFrames + 3; ++k)
        ASSERT_EQ(frame.Frame(*fx, (k + 1) / 24.0), FF_SUCCESS);
    EXPECT_EQ(fx->lastFrame.path, 2) << "debris ran";
    EXPECT_FALSE(fx->debris.shapes.store[kSparksShape].Ready());
    EXPECT_EQ(hooks.Counts().compiles, 0);
    EXPECT_EQ(hooks.Counts().links, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    fx->DeInitGL();
}

// A shape's compile still in flight at the GL release leaves no GL object and no cache entry.
TEST(DebrisShapePrograms, ReleaseDeletesACompileInFlight)
{
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(kW, kH));
    const FFGLViewportStruct vp = frame.Viewport();
    frame.SetInput(ffglhost::RenderClipFrame(6, kW, kH).rgba, kW, kH);
    glFinish();
    const ffglhost::GLObjectCounts before = ffglhost::CountLiveGLObjects();
    const int cached = LiveCachedPrograms();
    {
        std::unique_ptr<Vimo_Glimmark> fx = Make(vp, kFragment);
        ASSERT_TRUE(fx);
        ASSERT_EQ(frame.Frame(*fx, 0.0), FF_SUCCESS);
        CompileHooks hooks;
        hooks.Hold(true);
        SetMaterial(*fx, kSparks);
        for (int k = 0; k < ShapeDrawPrograms::kShapeSettleFrames; ++k)
            ASSERT_EQ(frame.Frame(*fx, (k + 1) / 24.0), FF_SUCCESS);
        ASSERT_EQ(fx->debris.shapes.compiling, kSparksShape);
        fx->DeInitGL();
        EXPECT_EQ(fx->debris.shapes.compiling, -1);
    }
    glFinish();
    EXPECT_EQ(LiveCachedPrograms(), cached);
    const ffglhost::GLObjectCounts after = ffglhost::CountLiveGLObjects();
    EXPECT_EQ(before, after) << (after - before).Describe();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
