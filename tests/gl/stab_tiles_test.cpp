// The stabilisation and history passes in tiles against one quad each: the walking clip (8-bit and
// float input in turn) through two in-process instances gives identical targets and output pixels
// in every frame, the passes leave tiles out, and frames that cannot follow the masks (motion
// reveal turned off and on, a stabilisation smaller than the input) draw whole and take the tiles
// up again.
#include "tests/gl/HostClockGlimmark.h"
#include "tests/gl/InProcessFrame.h"
#include "tests/gl/PathPair.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace
{
using Values = std::vector<std::pair<const char*, float>>;

struct Change
{
    int frame;
    Values values;
};

struct Case
{
    const char* name;
    Values values;
    int w = 640, h = 360;
    bool quads = false; // every tile two triangles
    std::vector<Change> changes;
    bool history = true; // the history pass runs (in tiles once the masks are known)
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

const Values kReveal = {{"Scope", 1.0f}, {"Motion_Mode", 1.0f}, {"Motion", 0.7f}};

const Case kCases[] = {
    {"reveal", kReveal, 640, 360, false, {}},
    {"revealFullFrame", {{"Motion_Mode", 1.0f}, {"Motion", 0.7f}}, 640, 360, false, {}},
    {"revealAsTriangles", kReveal, 640, 360, true, {}},
    // Part tiles on both edges, and the most sensitive threshold.
    {"revealOddSize",
     {{"Scope", 1.0f}, {"Motion_Mode", 1.0f}, {"Motion_Sens", 1.0f}},
     610,
     345,
     false,
     {}},
    {"stabilisationAlone", {{"Scope", 1.0f}}, 640, 360, false, {}, false},
    {"changes",
     kReveal,
     640,
     360,
     false,
     {{14, {{"Motion_Mode", 0.0f}}},
      {20, {{"Motion_Mode", 1.0f}}},
      {28, {{"Render_Scale", 3.0f}}}, // 50 %: the pair is smaller than the input
      {34, {{"Render_Scale", 1.0f}}}}},
};

constexpr int kFrames = 48; // the walk twice over

bool Apply(FXBase& fx, const Values& values)
{
    for (const auto& [name, value] : values)
        if (!fx.FindParam(name) || !fx.FindParam(name)->SetValue(value)) return false;
    return true;
}

std::unique_ptr<HostClockGlimmark> Make(const Case& c, const FFGLViewportStruct& vp, bool tiles)
{
    auto fx = std::make_unique<HostClockGlimmark>();
    if (!Apply(*fx, c.values)) return nullptr;
    fx->stab.tiles.enabled = tiles;
    fx->stab.tiles.quads = c.quads;
    if (fx->InitGL(&vp) != FF_SUCCESS) return nullptr;
    return fx;
}

std::vector<float> Tex(const RenderTarget& t)
{
    return t.Exists() ? InProcessFrame::ReadTexture(t.texture, t.width, t.height)
                      : std::vector<float>();
}

int ClearBlocks(const RenderTarget& mask)
{
    const std::vector<float> texels = Tex(mask);
    int clear = 0;
    for (size_t i = 0; i + 3 < texels.size(); i += 4)
        clear += texels[i] < 0.5f ? 1 : 0;
    return clear;
}

class StabTiles : public testing::TestWithParam<Case>
{
};
} // namespace

TEST_P(StabTiles, SameTargetsAndPixelsAsOneQuad)
{
    const Case& c = GetParam();
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(c.w, c.h));
    const FFGLViewportStruct vp = frame.Viewport();
    std::unique_ptr<HostClockGlimmark> tiled = Make(c, vp, true), quad = Make(c, vp, false);
    ASSERT_TRUE(tiled && quad);
    ASSERT_TRUE(tiled->stab.tiles.ready);

    int stabTiled = 0, histTiled = 0, clearBlocks = 0;
    size_t next = 0;
    for (int f = 0; f < kFrames; ++f)
    {
        SCOPED_TRACE(f);
        for (; next < c.changes.size() && c.changes[next].frame == f; ++next)
            ASSERT_TRUE(Apply(*tiled, c.changes[next].values) &&
                        Apply(*quad, c.changes[next].values));
        PathOutputs out;
        ASSERT_TRUE(DrawClipFrameBothWays(frame, *tiled, *quad, f, c.w, c.h, out));
        const StabilisationState& t = tiled->stab;
        const StabilisationState& q = quad->stab;
        ASSERT_FALSE(q.tiles.stabTiled || q.tiles.histTiled);
        stabTiled += t.tiles.stabTiled ? 1 : 0;
        histTiled += t.tiles.histTiled ? 1 : 0;
        if (t.tiles.stabTiled) clearBlocks += ClearBlocks(t.tiles.stabBlocks[t.stab.index]);

        ASSERT_EQ(t.stab.index, q.stab.index);
        ASSERT_EQ(Tex(t.stab.Current()), Tex(q.stab.Current())) << "stabilised picture";
        ASSERT_EQ(Tex(t.stab.target[t.stab.index ^ 1]), Tex(q.stab.target[q.stab.index ^ 1]))
            << "the pair's other target";
        ASSERT_EQ(Tex(t.history.Current()), Tex(q.history.Current())) << "motion history";
        ASSERT_EQ(Tex(t.motionRaw), Tex(q.motionRaw)) << "raw motion";
        ASSERT_EQ(out.fast, out.reference) << "output pixels";
    }
    // Two frames of whole draws at the start and after each change of what the masks follow.
    EXPECT_GT(stabTiled, kFrames / 2) << "the stabilisation drew in tiles";
    if (c.history)
        EXPECT_GT(histTiled, kFrames / 2) << "the history drew in tiles";
    else
        EXPECT_EQ(histTiled, 0);
    EXPECT_GT(clearBlocks, 0) << "the transparent background leaves tiles out";
    tiled->DeInitGL();
    quad->DeInitGL();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Cases, StabTiles, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return i.param.name; });
