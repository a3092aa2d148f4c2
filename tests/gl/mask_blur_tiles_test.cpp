// The mask blurs culled to the tiles a non-zero mask texel reaches, against the same blurs
// unculled: the walking clip through two in-process instances gives the same bits in the mask
// field, the horizontal blur's target, the smoothed history and the output pixels in every frame,
// and the run has both kinds of tile.
#include "effects/Vimo_Glimmark.h"
#include "tests/gl/FieldPathCases.h"
#include "tests/gl/HostClockGlimmark.h"
#include "tests/gl/InProcessFrame.h"
#include "tests/gl/PathPair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace fieldpaths;

namespace
{
const int kFrames = 48; // the walk twice over
const int kReach = 2;   // tiles the vertical blur's tiles look past themselves either way

std::unique_ptr<HostClockGlimmark> Make(const Settings& s, const FFGLViewportStruct& vp, bool tiles)
{
    auto fx = std::make_unique<HostClockGlimmark>();
    for (const auto& [name, value] : s.values)
        if (!fx->FindParam(name) || !fx->FindParam(name)->SetValue(value)) return nullptr;
    fx->mask.blurTiles = tiles;
    if (fx->InitGL(&vp) != FF_SUCCESS) return nullptr;
    return fx;
}

// Bit patterns, so that a sign of zero or a NaN counts.
std::vector<uint32_t> Bits(const std::vector<float>& v)
{
    std::vector<uint32_t> out(v.size());
    if (!v.empty()) std::memcpy(out.data(), v.data(), v.size() * sizeof(float));
    return out;
}

std::vector<uint32_t> Tex(const RenderTarget& t)
{
    return Bits(InProcessFrame::ReadTexture(t.texture, t.width, t.height));
}

bool Person(const Settings& s)
{
    for (const auto& [name, value] : s.values)
        if (std::strcmp(name, "Scope") == 0 && value > 0.5f) return true;
    return false;
}

class MaskBlurTiles : public testing::TestWithParam<Settings>
{
};
} // namespace

TEST_P(MaskBlurTiles, SameBitsAsUnculled)
{
    const Settings& s = GetParam();
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(s.w, s.h));
    const FFGLViewportStruct vp = frame.Viewport();
    std::unique_ptr<HostClockGlimmark> culled = Make(s, vp, true), quad = Make(s, vp, false);
    ASSERT_TRUE(culled && quad);

    int skipped = 0, drawn = 0; // the vertical blur's tiles; the horizontal one skips more
    for (int f = 0; f < kFrames; ++f)
    {
        SCOPED_TRACE(f);
        PathOutputs out;
        ASSERT_TRUE(DrawClipFrameBothWays(frame, *culled, *quad, f, s.w, s.h, out));
        const MaskFieldState& t = culled->mask;
        // With "Scope" "Full Frame" the mask is 1 everywhere: nothing is marked or culled after
        // the first frame, which draws the culled path once (nothing is left out of it).
        ASSERT_EQ(t.tilesAcross * t.tilesDown > 0, Person(s) || f == 0)
            << "the culled instance's marks";
        ASSERT_EQ(quad->mask.tilesAcross, 0);
        const std::vector<float> mask =
            InProcessFrame::ReadTexture(t.tileMask.texture, t.tileMask.width, t.tileMask.height);
        const auto marked = [&](int x, int y)
        { return mask[(size_t(y) * size_t(t.tileMask.width) + size_t(x)) * 4] > 0.5f; };
        for (int y = 0; y < t.tilesDown; ++y)
            for (int x = 0; x < t.tilesAcross; ++x)
            {
                bool near = false;
                for (int j = std::max(0, y - kReach); j <= std::min(t.tilesDown - 1, y + kReach);
                     ++j)
                    for (int i = std::max(0, x - kReach);
                         i <= std::min(t.tilesAcross - 1, x + kReach); ++i)
                        near = near || marked(i, j);
                (near ? drawn : skipped)++;
            }

        ASSERT_EQ(Tex(t.field), Tex(quad->mask.field)) << "mask field";
        ASSERT_EQ(Tex(t.scratch), Tex(quad->mask.scratch)) << "horizontal blur";
        ASSERT_EQ(Tex(t.history.Current()), Tex(quad->mask.history.Current())) << "mask history";
        ASSERT_EQ(Bits(out.fast), Bits(out.reference)) << "output pixels";
    }
    if (Person(s))
    {
        EXPECT_GT(drawn, 0) << "the figure's tiles draw";
        EXPECT_GT(skipped, 0) << "the transparent background is left out";
    }
    culled->DeInitGL();
    quad->DeInitGL();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Settings, MaskBlurTiles, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Settings>& i) { return i.param.name; });
