// The scaled frame's blit in tiles against one quad: the walking clip through in-process instances
// at render scales below full. The tiles' tap by window position moves a bilinear weight by at
// most one 8-bit step, so every pixel stays within 1/255 of the quad's; the tiles written black
// without a tap (painted in a third instance to find them) lie where the quad's blit is exactly
// transparent black, and the run has both kinds.
#include "framework/BlitTiles.h"
#include "gpu/ClearTarget.h"
#include "gpu/TileDraw.h"
#include "kit/Scopes.h"
#include "tests/gl/HostClockGlimmark.h"
#include "tests/gl/InProcessFrame.h"
#include "tests/gl/PathPair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace
{
const int kFrames = 24;
const float kPaint[4] = {1.0f, 0.0f, 1.0f, 1.0f};

struct Case
{
    const char* name;
    int w, h;
    std::vector<std::pair<const char*, float>> values;
};

const Case kCases[] = {
    {"half", 640, 360, {{"Render_Scale", 3.0f}}},
    {"threeQuartersOddSize", 610, 345, {{"Render_Scale", 2.0f}}},
    {"person3dHalf", 640, 360, {{"Render_Scale", 3.0f}, {"Scope", 1.0f}, {"Studio_3D", 1.0f}}},
    {"inertia2Half", 480, 270, {{"Render_Scale", 3.0f}, {"Inertia", 2.0f}}},
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

std::unique_ptr<HostClockGlimmark> Make(const Case& c, const FFGLViewportStruct& vp, bool tiles,
                                        bool paint = false)
{
    auto fx = std::make_unique<HostClockGlimmark>();
    for (const auto& [name, value] : c.values)
        if (!fx->FindParam(name) || !fx->FindParam(name)->SetValue(value)) return nullptr;
    fx->blitTiles.enabled = tiles;
    if (paint)
        for (int i = 0; i < 4; ++i)
            fx->blitTiles.blackColour[i] = kPaint[i];
    if (fx->InitGL(&vp) != FF_SUCCESS) return nullptr;
    return fx;
}

bool Painted(const std::vector<float>& v, size_t pixel)
{
    for (int i = 0; i < 4; ++i)
        if (v[pixel * 4 + size_t(i)] != kPaint[i]) return false;
    return true;
}

class BlitTiles : public testing::TestWithParam<Case>
{
};
} // namespace

TEST_P(BlitTiles, WithinOneStepOfTheQuadAndBlackOnlyWhereItIs)
{
    const Case& c = GetParam();
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(c.w, c.h));
    const FFGLViewportStruct vp = frame.Viewport();
    std::unique_ptr<HostClockGlimmark> tiled = Make(c, vp, true), quad = Make(c, vp, false),
                                       painted = Make(c, vp, true, true);
    ASSERT_TRUE(tiled && quad && painted);
    ASSERT_TRUE(tiled->blitTiles.ready);

    int framesTiled = 0;
    size_t black = 0, tapped = 0;
    float worst = 0.0f;
    for (int f = 0; f < kFrames; ++f)
    {
        SCOPED_TRACE(f);
        PathOutputs out;
        ASSERT_TRUE(DrawClipFrameBothWays(frame, *tiled, *quad, f, c.w, c.h, out));
        ASSERT_EQ(quad->lastFrame.path, 1) << "the frame was scaled";
        ASSERT_FALSE(quad->blitTiles.drewTiles);
        framesTiled += tiled->blitTiles.drewTiles ? 1 : 0;
        for (size_t i = 0; i < out.fast.size(); ++i)
        {
            const float d = std::fabs(out.fast[i] - out.reference[i]);
            worst = std::max(worst, d);
            ASSERT_LE(d, 1.0f / 255.0f + 1e-6f)
                << "pixel (" << (i / 4) % size_t(c.w) << ", " << (i / 4) / size_t(c.w)
                << ") channel " << i % 4 << ": " << out.fast[i] << " against " << out.reference[i];
        }

        ASSERT_EQ(frame.Frame(*painted, f / 24.0), FF_SUCCESS);
        const std::vector<float> paint = frame.Read();
        ASSERT_EQ(painted->blitTiles.drewTiles, tiled->blitTiles.drewTiles);
        for (size_t p = 0; p < paint.size() / 4; ++p)
        {
            if (!Painted(paint, p))
            {
                ++tapped;
                continue;
            }
            ++black;
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(out.reference[p * 4 + size_t(k)], 0.0f)
                    << "pixel (" << p % size_t(c.w) << ", " << p / size_t(c.w)
                    << ") written black where the quad's blit is not";
        }
    }
    // Frames whose clear tiles are drawn (a general program) blit one quad.
    EXPECT_GT(framesTiled, kFrames / 2) << "the blit drew in tiles";
    EXPECT_GT(black, 0u) << "the transparent background is written black";
    EXPECT_GT(tapped, 0u) << "the figure is blitted";
    std::printf("blit tiles %s: %d of %d frames in tiles, %.1f %% of pixels black, largest "
                "difference %.2f/255\n",
                c.name, framesTiled, kFrames, 100.0 * double(black) / double(black + tapped),
                double(worst) * 255.0);
    for (auto* fx : {tiled.get(), quad.get(), painted.get()})
        fx->DeInitGL();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Cases, BlitTiles, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return i.param.name; });

// Where the main pass draws its clear tiles (here forced; a general program or host state that
// keeps them does the same) they may hold what that draw wrote, so the blit is the quad.
TEST(BlitTiles, OneQuadWhereTheClearTilesAreDrawn)
{
    const Case& c = kCases[0];
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(c.w, c.h));
    auto fx = std::make_unique<HostClockGlimmark>();
    ASSERT_TRUE(fx->FindParam("Render_Scale")->SetValue(3.0f));
    fx->tiles.drawClear = true;
    const FFGLViewportStruct vp = frame.Viewport();
    ASSERT_EQ(fx->InitGL(&vp), FF_SUCCESS);
    for (int f = 0; f < 6; ++f)
    {
        frame.SetInputInTurn(f, ffglhost::RenderClipFrame(f, c.w, c.h).rgba, c.w, c.h);
        ASSERT_EQ(frame.Frame(*fx, f / 24.0), FF_SUCCESS);
        ASSERT_EQ(fx->lastFrame.path, 1) << "the frame was scaled";
        EXPECT_TRUE(fx->lastFrame.tiled) << "frame " << f;
        EXPECT_FALSE(fx->tiles.clearLeftOut) << "frame " << f;
        EXPECT_FALSE(fx->blitTiles.drewTiles) << "frame " << f;
    }
    fx->DeInitGL();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The vertex text's choice alone: a source whose main tiles are all clear but one, and a blit of
// zeros with the black tiles painted. No tile whose bilinear taps read a texel of the marked tile
// is painted, for every tile marked in turn, at sizes where an output tile starts exactly on a
// source tile's first texel (half scale) and where they fall anywhere.
TEST(BlitTiles, NoBlackTileTapsATileThatIsNotClear)
{
    struct Geometry
    {
        int w, h, sourceW, sourceH;
    };
    for (const Geometry g : {Geometry{256, 192, 128, 96}, Geometry{300, 200, 187, 121}})
    {
        SCOPED_TRACE(g.w);
        InProcessFrame frame;
        ASSERT_TRUE(frame.Start(g.w, g.h));
        BlitTileState b;
        ASSERT_TRUE(PrepareBlitTiles(b));
        for (int i = 0; i < 4; ++i)
            b.blackColour[i] = 1.0f;
        MainTileState t;
        t.ready = t.clearLeftOut = true;
        t.points = DriverDrawsPointsOf(MainTileState::kTileSide);
        t.width = g.sourceW;
        t.height = g.sourceH;
        t.across = (g.sourceW + 63) / 64;
        t.down = (g.sourceH + 63) / 64;
        glGenVertexArrays(1, &t.emptyVertexArray);
        ASSERT_TRUE(CreateTarget(t.mask, t.across, t.down, GL_RGBA8));
        RenderTarget source;
        ASSERT_TRUE(CreateTarget(source, g.sourceW, g.sourceH, GL_RGBA8));
        {
            FramebufferScope bound(source.framebuffer);
            ClearBoundTarget();
        }
        FrameContext fc;
        fc.vpW = g.w;
        fc.vpH = g.h;
        fc.hostViewport[2] = g.w;
        fc.hostViewport[3] = g.h;

        // The source texels output pixel p's bilinear tap reads along one axis.
        const auto reads = [](int p, int out, int in, int tile)
        {
            const double u = (p + 0.5) / out * in - 0.5;
            const int a = std::clamp(int(std::floor(u)), 0, in - 1);
            const int b = std::clamp(int(std::floor(u)) + 1, 0, in - 1);
            return a / 64 == tile || b / 64 == tile;
        };
        int painted = 0, tapped = 0;
        for (int my = 0; my < t.down; ++my)
            for (int mx = 0; mx < t.across; ++mx)
            {
                std::vector<uint8_t> mask(size_t(t.across * t.down) * 4, 0);
                mask[(size_t(my) * size_t(t.across) + size_t(mx)) * 4 + 2] = 255;
                glBindTexture(GL_TEXTURE_2D, t.mask.texture);
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.across, t.down, GL_RGBA, GL_UNSIGNED_BYTE,
                                mask.data());
                glBindTexture(GL_TEXTURE_2D, 0);
                glBindFramebuffer(GL_FRAMEBUFFER, frame.fbo);
                glViewport(0, 0, g.w, g.h);
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, source.texture);
                ASSERT_TRUE(DrawBlitTiles(b, t, fc, g.sourceW, g.sourceH));
                glBindTexture(GL_TEXTURE_2D, 0);
                const std::vector<float> out = frame.Read();
                for (int y = 0; y < g.h; ++y)
                    for (int x = 0; x < g.w; ++x)
                    {
                        const bool black = out[(size_t(y) * size_t(g.w) + size_t(x)) * 4] == 1.0f;
                        (black ? painted : tapped)++;
                        if (!black) continue;
                        ASSERT_FALSE(reads(x, g.w, g.sourceW, mx) && reads(y, g.h, g.sourceH, my))
                            << "pixel (" << x << ", " << y << ") black, its tap reads tile (" << mx
                            << ", " << my << ")";
                    }
            }
        EXPECT_GT(painted, 0);
        EXPECT_GT(tapped, 0);
        ReleaseTarget(source);
        ReleaseTarget(t.mask);
        glDeleteVertexArrays(1, &t.emptyVertexArray);
        ReleaseBlitTiles(b);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}
