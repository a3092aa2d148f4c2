// The studio look's relief gradients and wide-blur taps from the field-size targets against the
// main program taking every tap from the field itself: the walking clip through two in-process
// instances stays observably the same, with motion reveal and with debris too.
#include "tests/gl/HostClockGlimmark.h"
#include "tests/gl/InProcessFrame.h"
#include "tests/gl/PathPair.h"
#include "tests/gl/Tolerance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
const int kW = 320, kH = 180;
const int kFrames = 24; // the whole walk at 24 fps

struct Look
{
    const char* name;
    float studio3D;
    float motionMode;
    float material; // 0 "None"
};

const Look kLooks[] = {
    {"person3d", 1.0f, 0.0f, 0.0f},
    {"person3d and motion", 1.0f, 1.0f, 0.0f},
    {"studio 3D 0.4 with debris", 0.4f, 0.0f, 2.0f},
};

std::unique_ptr<Vimo_Glimmark> Make(const FFGLViewportStruct& vp, const Look& look, bool inField)
{
    auto fx = std::make_unique<HostClockGlimmark>(); // the look's `time` is the host's in both
    fx->FindParam("Scope")->SetValue(1.0f);          // "Person"
    fx->FindParam("Studio_3D")->SetValue(look.studio3D);
    fx->FindParam("Motion_Mode")->SetValue(look.motionMode);
    fx->FindParam("Material")->SetValue(look.material);
    fx->FindParam("Debris")->SetValue(1.0f);
    fx->studio.inField = inField;
    if (fx->InitGL(&vp) != FF_SUCCESS) return nullptr;
    return fx;
}

TEST(StudioFieldPaths, FieldSizeTargetsLookTheSame)
{
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(kW, kH));
    const FFGLViewportStruct vp = frame.Viewport();
    for (const Look& look : kLooks)
    {
        SCOPED_TRACE(look.name);
        std::unique_ptr<Vimo_Glimmark> fast = Make(vp, look, true);
        std::unique_ptr<Vimo_Glimmark> reference = Make(vp, look, false);
        ASSERT_TRUE(fast && reference);

        tolerance::Verdict run;
        float gradient = 0.0f;
        for (int f = 0; f < kFrames; ++f)
        {
            PathOutputs out;
            ASSERT_TRUE(DrawClipFrameBothWays(frame, *fast, *reference, f, kW, kH, out));
            const std::vector<float>& fastOut = out.fast;
            const std::vector<float>& refOut = out.reference;

            ASSERT_TRUE(fast->studio.target.Exists() && fast->studio.wide.Exists() &&
                        !reference->studio.target.Exists())
                << "each instance must run its own path";
            const tolerance::Verdict v = tolerance::Judge(fastOut, refOut, kW, kH, f);
            EXPECT_TRUE(v.Within()) << tolerance::Describe(v);
            tolerance::Fold(run, v);
            for (float g :
                 InProcessFrame::ReadTexture(fast->studio.target.texture, fast->studio.target.width,
                                             fast->studio.target.height))
                gradient = std::max(gradient, std::fabs(g));
        }
        std::printf("%s: %s\n", look.name, tolerance::Describe(run).c_str());
        EXPECT_GT(gradient, 0.01f) << "the body must give the look a relief";
        fast->DeInitGL();
        reference->DeInitGL();
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
} // namespace
