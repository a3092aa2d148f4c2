// The two-draw motion history against its one-pass reference (the raw motion counted at all nine
// taps), with the raw motion drawn with the stabilisation and in a draw of its own: the walking
// clip through in-process instances gives identical stabilised, history and output pixels, over
// the whole frame and the person, with the studio look and with debris too.
#include "tests/gl/HostClockGlimmark.h"
#include "tests/gl/InProcessFrame.h"
#include "tests/gl/PathPair.h"
#include "tests/gl/Tolerance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace
{
const int kW = 320, kH = 180;
const int kFrames = 24; // the whole walk at 24 fps

struct Look
{
    const char* name;
    float scope; // 0 "Full Frame", 1 "Person"
    float studio3D;
    float material; // 0 "None"
};

const Look kLooks[] = {
    {"motion, full frame", 0.0f, 0.0f, 0.0f},
    {"motion, person", 1.0f, 0.0f, 0.0f},
    {"with studio 3D", 1.0f, 1.0f, 0.0f},
    {"with studio 3D and debris", 1.0f, 0.7f, 2.0f},
};

enum class Path
{
    RawWithStabilisation,
    RawInOwnPass,
    OnePass, // the reference
};

std::unique_ptr<Vimo_Glimmark> Make(const FFGLViewportStruct& vp, const Look& look, Path path)
{
    auto fx = std::make_unique<HostClockGlimmark>(); // the look's `time` is the host's in both
    fx->FindParam("Scope")->SetValue(look.scope);
    fx->FindParam("Studio_3D")->SetValue(look.studio3D);
    fx->FindParam("Motion_Mode")->SetValue(1.0f); // "Motion"
    fx->FindParam("Material")->SetValue(look.material);
    fx->FindParam("Debris")->SetValue(1.0f);
    fx->stab.historyInOnePass = path == Path::OnePass;
    fx->stab.rawInOwnPass = path == Path::RawInOwnPass;
    if (fx->InitGL(&vp) != FF_SUCCESS) return nullptr;
    return fx;
}

std::vector<float> Tex(const RenderTarget& t)
{
    return InProcessFrame::ReadTexture(t.texture, t.width, t.height);
}

// Both paths over the clip for each look; every frame identical.
void ExpectSameAsOnePass(Path path, const Look* looks, size_t count)
{
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(kW, kH));
    const FFGLViewportStruct vp = frame.Viewport();
    const bool own = path == Path::RawInOwnPass;
    for (const Look* look = looks; look != looks + count; ++look)
    {
        SCOPED_TRACE(look->name);
        std::unique_ptr<Vimo_Glimmark> fast = Make(vp, *look, path);
        std::unique_ptr<Vimo_Glimmark> reference = Make(vp, *look, Path::OnePass);
        ASSERT_TRUE(fast && reference);

        float trail = 0.0f;
        for (int f = 0; f < kFrames; ++f)
        {
            PathOutputs out;
            ASSERT_TRUE(DrawClipFrameBothWays(frame, *fast, *reference, f, kW, kH, out));
            EXPECT_TRUE(tolerance::SameUpToDenormals(out.fast, out.reference))
                << "output pixels, frame " << f;
            ASSERT_TRUE(fast->stab.motionRaw.Exists() && !reference->stab.motionRaw.Exists())
                << "each instance must run its own history path";
            ASSERT_EQ(fast->stab.stabRaw[0].Exists(), !own) << "the raw motion's draw";
            EXPECT_EQ(Tex(fast->stab.stab.Current()), Tex(reference->stab.stab.Current()))
                << "stabilised picture, frame " << f;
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

TEST(MotionHistoryPaths, RawWithStabilisationMatchesOnePass)
{
    ExpectSameAsOnePass(Path::RawWithStabilisation, kLooks, std::size(kLooks));
}

TEST(MotionHistoryPaths, RawInOwnPassMatchesOnePass)
{
    ExpectSameAsOnePass(Path::RawInOwnPass, kLooks, 2); // without the studio look and debris
}
} // namespace
