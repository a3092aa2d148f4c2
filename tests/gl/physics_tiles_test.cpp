// The physics pass in tiles against one quad: the walking clip through two in-process instances,
// one leaving the flow window out where the signal is too flat for it to change a texel, gives
// identical fields and output pixels in every frame, and the run has both kinds of tile.
#include "effects/Vimo_Glimmark.h"
#include "tests/gl/FieldPathCases.h"
#include "tests/gl/HostClockGlimmark.h"
#include "tests/gl/InProcessFrame.h"
#include "tests/gl/PathPair.h"
#include "tests/gl/Tolerance.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace fieldpaths;

namespace
{
const int kFrames = 48; // the walk twice over

// Returns null when a setting names a parameter the effect lacks, when its value is refused or
// when GL setup fails; the caller's assertion then ends the case. The lookup is tested before
// SetValue so that an unknown name is not dereferenced.
std::unique_ptr<HostClockGlimmark> Make(const Settings& s, const FFGLViewportStruct& vp, bool tiles)
{
    auto fx = std::make_unique<HostClockGlimmark>();
    for (const auto& [name, value] : s.values)
        if (!fx->FindParam(name) || !fx->FindParam(name)->SetValue(value)) return nullptr;
    fx->physics.quietTiles = tiles;
    if (fx->InitGL(&vp) != FF_SUCCESS) return nullptr;
    return fx;
}

std::vector<float> Tex(const RenderTarget& t)
{
    return InProcessFrame::ReadTexture(t.texture, t.width, t.height);
}

class PhysicsTiles : public testing::TestWithParam<Settings>
{
};
} // namespace

TEST_P(PhysicsTiles, SameFieldsAndPixelsAsOneQuad)
{
    const Settings& s = GetParam();
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(s.w, s.h));
    const FFGLViewportStruct vp = frame.Viewport();
    std::unique_ptr<HostClockGlimmark> tiled = Make(s, vp, true), quad = Make(s, vp, false);
    ASSERT_TRUE(tiled && quad);

    int quiet = 0, active = 0;
    for (int f = 0; f < kFrames; ++f)
    {
        SCOPED_TRACE(f);
        PathOutputs out;
        ASSERT_TRUE(DrawClipFrameBothWays(frame, *tiled, *quad, f, s.w, s.h, out));
        const PhysicsFieldState& t = tiled->physics;
        // These two checks keep the comparison meaningful: if both instances took the same path,
        // every equality below would hold trivially.
        ASSERT_GT(t.tilesAcross * t.tilesDown, 0) << "the tiled instance drew in tiles";
        ASSERT_EQ(quad->physics.tilesAcross, 0);
        const std::vector<float> mask = Tex(t.quietMask);
        // Only the tilesAcross by tilesDown corner is counted, but the row stride is the mask's
        // own width, which need not equal tilesAcross. With a mask 8 texels wide, tile (2, 1)
        // reads float (1 * 8 + 2) * 4 = 40, its red channel. The conditional picks which counter
        // the increment applies to: above 0.5 is active, otherwise quiet.
        for (int y = 0; y < t.tilesDown; ++y)
            for (int x = 0; x < t.tilesAcross; ++x)
                (mask[(size_t(y) * size_t(t.quietMask.width) + size_t(x)) * 4] > 0.5f ? active
                                                                                      : quiet)++;

        // Fields must match bit for bit, while the output pixels below go through the denormal
        // tolerance. A fatal assertion stops at the first frame that differs.
        ASSERT_EQ(Tex(t.physics.Current()), Tex(quad->physics.physics.Current()))
            << "physics field";
        ASSERT_EQ(Tex(t.velocity.Current()), Tex(quad->physics.velocity.Current()))
            << "velocity field";
        ASSERT_EQ(Tex(t.displacement), Tex(quad->physics.displacement)) << "displacement";
        ASSERT_TRUE(tolerance::SameUpToDenormals(out.fast, out.reference)) << "output pixels";
    }
    // Both counts are sums over all frames, so a single frame may lack one kind of tile.
    EXPECT_GT(quiet, 0) << "the flat background leaves the window out";
    EXPECT_GT(active, 0) << "the figure's outline keeps it";
    tiled->DeInitGL();
    quad->DeInitGL();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Settings, PhysicsTiles, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Settings>& i) { return i.param.name; });
