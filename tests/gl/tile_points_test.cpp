// The three tiled passes (the physics field's, the main pass's and the debris drawing's) with
// their whole tiles as points, against every tile as two triangles: two in-process instances over
// the walking clip give the same bytes, and neither draws past the viewport it was given (a
// point's square is not clipped to the viewport on every driver; a point whose centre lies
// outside it is dropped).
#include "effects/Vimo_Glimmark.h"
#include "tests/gl/InProcessFrame.h"
#include "tests/gl/Tolerance.h"
#include "tools/host/Clip.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace
{
const int kFrames = 16;
const int kMargin = 24; // host framebuffer pixels right of and above the viewport

std::unique_ptr<Vimo_Glimmark> Make(const FFGLViewportStruct& vp, bool quads)
{
    auto fx = std::make_unique<Vimo_Glimmark>();
    // No motion reveal: its history waits for a compile that may finish at a different frame in
    // each instance.
    fx->FindParam("Scope")->SetValue(1.0f);    // "Person"
    fx->FindParam("Material")->SetValue(2.0f); // "Fragment"
    fx->FindParam("Debris")->SetValue(1.0f);
    fx->debris.tileQuads = quads;
    fx->tiles.quads = quads;
    fx->physics.tileQuads = quads;
    // The per-shape program arrives at a frame that differs between instances: both keep the
    // general one.
    fx->debris.oneDrawProgram = true;
    if (fx->InitGL(&vp) != FF_SUCCESS) return nullptr;
    return fx;
}

struct Case
{
    const char* name;
    int w, h;
    bool points;     // some debris tile lies wholly inside the viewport
    bool mainPoints; // and some tile of the main pass
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class TilePoints : public ::testing::TestWithParam<Case>
{
};

// Listed tiles of the last column (part tiles when the width is not a multiple of 16) and of
// the last row.
struct EdgeTiles
{
    int column = 0, row = 0;
};

EdgeTiles CountEdgeTiles(const RenderTarget& t)
{
    std::vector<GLuint> words(size_t(t.width) * size_t(t.height) * 4);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA_INTEGER, GL_UNSIGNED_INT, words.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    const int rows = t.height / 2;
    auto listed = [&](int x, int y)
    {
        const size_t reach = (size_t(y) * size_t(t.width) + size_t(x)) * 4;
        const size_t shadow = reach + size_t(rows) * size_t(t.width) * 4;
        GLuint any = 0;
        for (int k = 0; k < 3; ++k)
            any |= words[reach + size_t(k)] | words[shadow + size_t(k)];
        return any != 0;
    };
    EdgeTiles n;
    for (int y = 0; y < rows; ++y)
        n.column += listed(t.width - 1, y);
    for (int x = 0; x < t.width; ++x)
        n.row += listed(x, rows - 1);
    return n;
}

// Frame f through one instance into the viewport at the framebuffer's corner, the framebuffer
// cleared to the same colour first.
std::vector<float> Draw(InProcessFrame& frame, CFFGLPlugin& fx, int f, const Case& c)
{
    glBindFramebuffer(GL_FRAMEBUFFER, frame.fbo);
    glClearColor(0.2f, 0.3f, 0.4f, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(frame.FrameWithViewport(fx, f / 24.0, c.w, c.h), FF_SUCCESS);
    return frame.Read();
}

// Framebuffer pixels outside the viewport that lost the clear colour.
int DrawnOutside(const std::vector<float>& px, const Case& c)
{
    const int fw = c.w + kMargin, fh = c.h + kMargin;
    const float clear[4] = {0.2f, 0.3f, 0.4f, 0.5f};
    int n = 0;
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x)
        {
            if (x < c.w && y < c.h) continue;
            const size_t at = (size_t(y) * size_t(fw) + size_t(x)) * 4;
            for (int k = 0; k < 4; ++k)
                if (px[at + size_t(k)] != clear[k])
                {
                    ++n;
                    break;
                }
        }
    return n;
}

TEST_P(TilePoints, SameBytesAsTrianglesAndNothingPastTheViewport)
{
    const Case& c = GetParam();
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(c.w + kMargin, c.h + kMargin));
    const FFGLViewportStruct vp{0, 0, FFUInt32(c.w), FFUInt32(c.h)};
    std::unique_ptr<Vimo_Glimmark> points = Make(vp, false), quads = Make(vp, true);
    ASSERT_TRUE(points && quads);
    int drawnAsPoints = 0, listed = 0, mainAsPoints = 0, physicsTiled = 0, physicsAsPoints = 0;
    EdgeTiles edges;
    for (int f = 0; f < kFrames; ++f)
    {
        frame.SetInputInTurn(f, ffglhost::RenderClipFrame(f, c.w, c.h).rgba, c.w, c.h);
        const std::vector<float> a = Draw(frame, *points, f, c);
        drawnAsPoints += points->debris.tilePointsDrawn;
        mainAsPoints += points->lastFrame.tiled && points->tiles.drewPoints;
        physicsTiled += points->physics.tilesAcross > 0;
        physicsAsPoints += points->physics.tilesAcross > 0 && points->physics.drewPoints;
        EXPECT_FALSE(quads->debris.tilePointsDrawn);
        EXPECT_FALSE(quads->tiles.drewPoints);
        EXPECT_FALSE(quads->physics.drewPoints);
        if (points->debris.pieceTiles.Exists())
        {
            ++listed;
            const EdgeTiles e = CountEdgeTiles(points->debris.pieceTiles);
            edges.column += e.column;
            edges.row += e.row;
        }
        EXPECT_EQ(DrawnOutside(a, c), 0) << "frame " << f;
        const std::vector<float> b = Draw(frame, *quads, f, c);
        ASSERT_TRUE(tolerance::SameUpToDenormals(a, b)) << "frame " << f;
    }
    EXPECT_EQ(listed, kFrames) << "the tile lists must be under test";
    EXPECT_EQ(drawnAsPoints, c.points ? kFrames : 0);
    EXPECT_EQ(mainAsPoints, c.mainPoints ? kFrames : 0) << "the main pass in tiles";
    EXPECT_GT(physicsTiled, 0) << "the physics pass in tiles";
    EXPECT_EQ(physicsAsPoints, physicsTiled);
    // Not trivially equal: pieces reach the last column and row, where part tiles are quads.
    EXPECT_GT(edges.column, 0);
    EXPECT_GT(edges.row, 0);
    points->DeInitGL();
    quads->DeInitGL();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Viewports, TilePoints,
                         ::testing::Values(Case{"wholeTiles", 176, 96, true, true},
                                           Case{"partColumnAndRow", 203, 117, true, true},
                                           Case{"partColumn", 200, 96, true, true},
                                           Case{"partRow", 176, 109, true, true},
                                           Case{"narrowerThanATile", 12, 96, false, false}),
                         [](const ::testing::TestParamInfo<Case>& i)
                         { return std::string(i.param.name); });
} // namespace
