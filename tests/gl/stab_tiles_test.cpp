// The stabilisation and history passes in tiles against one quad each: the walking clip (8-bit and
// float input in turn) through two in-process instances gives identical targets and output pixels
// in every frame, the passes leave tiles out, and frames that cannot follow the masks (motion
// reveal turned off and on, a stabilisation smaller than the input) draw whole and take the tiles
// up again.
#include "tests/gl/HostClockGlimmark.h"
#include "tests/gl/InProcessFrame.h"
#include "tests/gl/PathPair.h"
#include "tests/gl/Tolerance.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Whether every block of tile (tx, ty) is 0 in a mask read back as RGBA floats.
bool TileClear(const std::vector<float>& mask, const RenderTarget& m, int tx, int ty)
{
    const int per = StabTileState::kTileSide / StabTileState::kBlockSide;
    for (int y = ty * per; y < std::min(m.height, (ty + 1) * per); ++y)
        for (int x = tx * per; x < std::min(m.width, (tx + 1) * per); ++x)
            if (mask[(size_t(y) * size_t(m.width) + size_t(x)) * 4] > 0.5f) return false;
    return true;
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
        ASSERT_TRUE(tolerance::SameUpToDenormals(out.fast, out.reference)) << "output pixels";
    }
    // Two frames of whole draws at the start and after each change of what the masks follow.
    EXPECT_GT(stabTiled, kFrames / 2) << "the stabilisation drew in tiles";
    if (c.history)
        EXPECT_GT(histTiled, kFrames / 2) << "the history drew in tiles";
    else
        EXPECT_EQ(histTiled, 0);
    EXPECT_GT(clearBlocks, 0) << "the transparent background leaves tiles out";

    // A tile left out keeps what its target held: a texel planted in the target the next frame
    // writes, in each tile where neither target of the pair holds anything, is still there
    // after that frame wherever its input is transparent over the tile.
    {
        StabilisationState& t = tiled->stab;
        const RenderTarget& into = t.stab.target[t.stab.index ^ 1];
        const std::vector<float> held[2] = {Tex(t.tiles.stabBlocks[0]), Tex(t.tiles.stabBlocks[1])};
        const int side = StabTileState::kTileSide;
        const int across = (into.width + side - 1) / side, down = (into.height + side - 1) / side;
        const unsigned char planted[4] = {255, 255, 255, 255};
        std::vector<std::pair<int, int>> plantedIn;
        glBindTexture(GL_TEXTURE_2D, into.texture);
        for (int ty = 0; ty < down; ++ty)
            for (int tx = 0; tx < across; ++tx)
                if (TileClear(held[0], t.tiles.stabBlocks[0], tx, ty) &&
                    TileClear(held[1], t.tiles.stabBlocks[1], tx, ty))
                {
                    glTexSubImage2D(GL_TEXTURE_2D, 0, tx * side, ty * side, 1, 1, GL_RGBA,
                                    GL_UNSIGNED_BYTE, planted);
                    plantedIn.emplace_back(tx, ty);
                }
        glBindTexture(GL_TEXTURE_2D, 0);
        ASSERT_FALSE(plantedIn.empty());
        frame.SetInputInTurn(kFrames, ffglhost::RenderClipFrame(kFrames, c.w, c.h).rgba, c.w, c.h);
        ASSERT_EQ(frame.Frame(*tiled, kFrames / 24.0), FF_SUCCESS);
        ASSERT_TRUE(t.tiles.stabTiled);
        const std::vector<float> input = Tex(t.tiles.inputBlocks);
        const std::vector<float> written = Tex(t.stab.Current());
        int kept = 0;
        for (const auto& [tx, ty] : plantedIn)
        {
            if (!TileClear(input, t.tiles.inputBlocks, tx, ty)) continue;
            const size_t at = (size_t(ty * side) * size_t(into.width) + size_t(tx * side)) * 4;
            EXPECT_EQ(written[at + 3], 1.0f) << "tile " << tx << ", " << ty << " was drawn";
            ++kept;
        }
        EXPECT_GT(kept, 0) << "tiles left out";
    }
    tiled->DeInitGL();
    quad->DeInitGL();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Cases, StabTiles, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return i.param.name; });
