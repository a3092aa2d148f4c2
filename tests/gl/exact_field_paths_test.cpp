// The flow window's signal target and the displacement target against their references (every
// window sample reading the mask and velocity fields itself; the inertia taps reading the physics
// field): the walking clip through two in-process instances gives identical fields and identical
// output pixels in every frame, warm fields included.
#include "effects/Vimo_Glimmark.h"
#include "tests/gl/HostClockGlimmark.h"
#include "tests/gl/FieldPathCases.h"
#include "tests/gl/InProcessFrame.h"
#include "tests/gl/PathPair.h"
#include "tests/gl/Tolerance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

using namespace fieldpaths;

namespace
{
const int kFrames = 48; // the walk twice over: the fields are warm for most of it

std::unique_ptr<HostClockGlimmark> Make(const Settings& s, const FFGLViewportStruct& vp, bool fast)
{
    auto fx = std::make_unique<HostClockGlimmark>();
    for (const auto& [name, value] : s.values)
        if (!fx->FindParam(name) || !fx->FindParam(name)->SetValue(value)) return nullptr;
    fx->physics.signalTarget = fast;
    fx->physics.displacementTarget = fast;
    fx->tiles.enabled = false; // one quad: main_tiles_test covers tiles
    if (fx->InitGL(&vp) != FF_SUCCESS) return nullptr;
    return fx;
}

std::vector<float> Tex(const RenderTarget& t)
{
    return InProcessFrame::ReadTexture(t.texture, t.width, t.height);
}

class ExactFieldPaths : public testing::TestWithParam<Settings>
{
};
} // namespace

TEST_P(ExactFieldPaths, SameFieldsAndPixelsAsTheReferenceTaps)
{
    const Settings& s = GetParam();
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(s.w, s.h));
    const FFGLViewportStruct vp = frame.Viewport();
    std::unique_ptr<HostClockGlimmark> fast = Make(s, vp, true), reference = Make(s, vp, false);
    ASSERT_TRUE(fast && reference);

    float largest = 0.0f;
    for (int f = 0; f < kFrames; ++f)
    {
        SCOPED_TRACE(f);
        PathOutputs out;
        ASSERT_TRUE(DrawClipFrameBothWays(frame, *fast, *reference, f, s.w, s.h, out));
        ASSERT_TRUE(fast->physics.signalBoth.Exists() && fast->physics.physicsFromSignal.Ready() &&
                    fast->physics.displacement.Exists())
            << "the faster paths must be the ones under test";
        ASSERT_FALSE(reference->physics.signal.Exists() ||
                     reference->physics.displacement.Exists());

        const std::vector<float> phys = Tex(reference->physics.physics.Current());
        ASSERT_EQ(Tex(fast->physics.physics.Current()), phys) << "physics field";
        ASSERT_EQ(Tex(fast->physics.velocity.Current()), Tex(reference->physics.velocity.Current()))
            << "velocity field";
        ASSERT_TRUE(tolerance::SameUpToDenormals(out.fast, out.reference)) << "output pixels";
        for (float v : phys)
            largest = std::max(largest, std::fabs(v));
    }
    EXPECT_GT(largest, 0.05f) << "the body moves";
    fast->DeInitGL();
    reference->DeInitGL();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Settings, ExactFieldPaths, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Settings>& i) { return i.param.name; });
