// The flow window read from the gradient target against its per-tap reference: the walking clip
// through two in-process instances, one per path, gives the same physics and velocity fields up
// to half-float rounding, and output pixels within 1/255 almost everywhere (rules 1 and 2 of the
// viewer's tolerance).
#include "effects/Vimo_Glimmark.h"
#include "tests/gl/HostClockGlimmark.h"
#include "tests/gl/FieldPathCases.h"
#include "tests/gl/InProcessFrame.h"
#include "tests/gl/PathPair.h"
#include "tests/gl/Tolerance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

using namespace fieldpaths;

namespace
{
const int kFrames = 24; // the whole walk at 24 fps

std::unique_ptr<HostClockGlimmark> Make(const Settings& s, const FFGLViewportStruct& vp,
                                        bool perTap)
{
    auto fx = std::make_unique<HostClockGlimmark>();
    for (const auto& [name, value] : s.values)
        if (!fx->FindParam(name) || !fx->FindParam(name)->SetValue(value)) return nullptr;
    fx->physics.gradientsPerTap = perTap;
    if (fx->InitGL(&vp) != FF_SUCCESS) return nullptr;
    return fx;
}

std::vector<float> Tex(const RenderTarget& t)
{
    return InProcessFrame::ReadTexture(t.texture, t.width, t.height);
}

float MaxAbsDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    float worst = 0.0f;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
}

class GradientTarget : public testing::TestWithParam<Settings>
{
};
} // namespace

TEST_P(GradientTarget, FieldsAndOutputMatchThePerTapWindow)
{
    const Settings& s = GetParam();
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(s.w, s.h));
    const FFGLViewportStruct vp = frame.Viewport();
    std::unique_ptr<HostClockGlimmark> fast = Make(s, vp, false), reference = Make(s, vp, true);
    ASSERT_TRUE(fast && reference);

    float worstField = 0.0f, largest = 0.0f;
    tolerance::Verdict run;
    for (int f = 0; f < kFrames; ++f)
    {
        SCOPED_TRACE(f);
        PathOutputs out;
        ASSERT_TRUE(DrawClipFrameBothWays(frame, *fast, *reference, f, s.w, s.h, out));
        const std::vector<float>& a = out.fast;
        const std::vector<float>& b = out.reference;
        ASSERT_TRUE(fast->physics.gradients.Exists() && fast->physics.physicsFromGradients.Ready())
            << "the gradient path must be the one under test";
        ASSERT_FALSE(reference->physics.gradients.Exists());

        const std::vector<float> phys = Tex(reference->physics.physics.Current());
        worstField =
            std::max({worstField, MaxAbsDifference(Tex(fast->physics.physics.Current()), phys),
                      MaxAbsDifference(Tex(fast->physics.velocity.Current()),
                                       Tex(reference->physics.velocity.Current()))});
        for (float v : phys)
            largest = std::max(largest, std::fabs(v));

        // Rules 1 and 2 of the viewer's tolerance hold; rule 3 does not (the flow's rounding
        // moves hard edges by a fraction of a pixel, to values no neighbour has), so the per-tap
        // window ships.
        const tolerance::Verdict v = tolerance::Judge(a, b, s.w, s.h, f);
        EXPECT_TRUE(v.Rule1() && v.Rule2()) << tolerance::Describe(v);
        tolerance::Fold(run, v);
    }
    // Half-float rounding carried through a few frames, never a different flow (velocities reach
    // about 2 field widths per second, where a half-float step is 2^-10).
    EXPECT_LE(worstField, 4e-3f);
    EXPECT_GT(largest, 0.05f) << "the body moves";
    std::printf("%s: fields within %.5f; output %s\n", s.name, double(worstField),
                tolerance::Describe(run).c_str());
    fast->DeInitGL();
    reference->DeInitGL();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Settings, GradientTarget, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Settings>& i) { return i.param.name; });
