// The two-draw motion history against its one-pass reference (the raw motion counted at all nine
// taps): the walking clip through two in-process instances gives identical history and output
// pixels, with the studio look and with debris too.
#include "effects/Vimo_Glimmark.h"
#include "tests/gl/InProcessFrame.h"
#include "tests/gl/PathPair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace
{
const int kW = 320, kH = 180;
const int kFrames = 24; // the whole walk at 24 fps

struct Look
{
    const char* name;
    float studio3D;
    float material; // 0 "None"
};

const Look kLooks[] = {
    {"motion", 0.0f, 0.0f},
    {"with studio 3D", 1.0f, 0.0f},
    {"with studio 3D and debris", 0.7f, 2.0f},
};

std::unique_ptr<Vimo_Glimmark> Make(const FFGLViewportStruct& vp, const Look& look, bool reference)
{
    auto fx = std::make_unique<Vimo_Glimmark>();
    fx->FindParam("Scope")->SetValue(1.0f); // "Person"
    fx->FindParam("Studio_3D")->SetValue(look.studio3D);
    fx->FindParam("Motion_Mode")->SetValue(1.0f); // "Motion"
    fx->FindParam("Material")->SetValue(look.material);
    fx->FindParam("Debris")->SetValue(1.0f);
    fx->stab.historyInOnePass = reference;
    if (fx->InitGL(&vp) != FF_SUCCESS) return nullptr;
    return fx;
}

std::vector<float> Tex(const RenderTarget& t)
{
    return InProcessFrame::ReadTexture(t.texture, t.width, t.height);
}

TEST(MotionHistoryPaths, TwoDrawsMatchOnePass)
{
    setenv("FX_DEMO_CLOCK", "1", 1); // host time drives the studio look's `time` in both
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(kW, kH));
    const FFGLViewportStruct vp = frame.Viewport();
    for (const Look& look : kLooks)
    {
        SCOPED_TRACE(look.name);
        std::unique_ptr<Vimo_Glimmark> fast = Make(vp, look, false);
        std::unique_ptr<Vimo_Glimmark> reference = Make(vp, look, true);
        ASSERT_TRUE(fast && reference);

        float trail = 0.0f;
        for (int f = 0; f < kFrames; ++f)
        {
            PathOutputs out;
            ASSERT_TRUE(DrawClipFrameBothWays(frame, *fast, *reference, f, kW, kH, out));
            const std::vector<float>& fastOut = out.fast;
            const std::vector<float>& refOut = out.reference;

            EXPECT_EQ(fastOut, refOut) << "output pixels, frame " << f;
            ASSERT_TRUE(fast->stab.motionRaw.Exists() && !reference->stab.motionRaw.Exists())
                << "each instance must run its own history path";
            const std::vector<float> history = Tex(fast->stab.history.Current());
            EXPECT_EQ(history, Tex(reference->stab.history.Current()))
                << "motion history, frame " << f;
            for (size_t i = 0; i < history.size(); i += 4)
                trail = std::max(trail, history[i]);
        }
        // Not trivially equal: the walk leaves a trail.
        EXPECT_GT(trail, 0.5f);
        fast->DeInitGL();
        reference->DeInitGL();
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
} // namespace
