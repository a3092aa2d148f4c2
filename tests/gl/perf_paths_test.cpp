// The single-draw physics and debris updates against their one-pass-per-stage reference, and the
// debris drawing from the piece block against drawing from the state targets: the same walking
// clip through two in-process instances gives identical field, state and output pixels.
#include "effects/Vimo_Glimmark.h"
#include "tests/gl/InProcessFrame.h"
#include "tests/gl/PathPair.h"
#include "tests/gl/Tolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
const int kW = 160, kH = 40; // a wide frame keeps the fields small (480 x 120)
const int kFrames = 20;      // the walk: 24 fps, ends at frame 24

std::unique_ptr<Vimo_Glimmark> Make(const FFGLViewportStruct& vp, bool split,
                                    bool piecesFromTextures = false,
                                    bool everyPieceAtEveryPixel = false)
{
    auto fx = std::make_unique<Vimo_Glimmark>();
    // Studio 3D stays off: its look moves with the wall clock, which differs between instances.
    fx->FindParam("Scope")->SetValue(1.0f);       // "Person"
    fx->FindParam("Motion_Mode")->SetValue(1.0f); // "Motion"
    fx->FindParam("Material")->SetValue(2.0f);    // "Fragment"
    fx->FindParam("Debris")->SetValue(1.0f);
    fx->physics.splitStages = split;
    fx->debris.splitStages = split;
    fx->debris.piecesFromTextures = piecesFromTextures;
    fx->debris.everyPieceAtEveryPixel = everyPieceAtEveryPixel;
    fx->tiles.enabled = false; // one quad: main_tiles_test covers tiles
    if (fx->InitGL(&vp) != FF_SUCCESS) return nullptr;
    return fx;
}

std::vector<float> Tex(const RenderTarget& t)
{
    return InProcessFrame::ReadTexture(t.texture, t.width, t.height);
}

float MaxAbs(const std::vector<float>& v)
{
    float m = 0.0f;
    for (float x : v)
        m = std::max(m, std::fabs(x));
    return m;
}

TEST(PerfPaths, SingleDrawUpdatesMatchOnePassPerStage)
{
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(kW, kH));
    const FFGLViewportStruct vp = frame.Viewport();
    std::unique_ptr<Vimo_Glimmark> fast = Make(vp, false), reference = Make(vp, true);
    ASSERT_TRUE(fast && reference);

    for (int f = 0; f < kFrames; ++f)
    {
        PathOutputs out;
        ASSERT_TRUE(DrawClipFrameBothWays(frame, *fast, *reference, f, kW, kH, out));
        const std::vector<float>& fastOut = out.fast;
        const std::vector<float>& refOut = out.reference;

        ASSERT_TRUE(fast->physics.both[0].Exists() && fast->debris.allStages[0].Exists())
            << "the single-draw path must be the one under test";
        EXPECT_EQ(Tex(fast->physics.physics.Current()), Tex(reference->physics.physics.Current()))
            << "physics field, frame " << f;
        EXPECT_EQ(Tex(fast->physics.velocity.Current()), Tex(reference->physics.velocity.Current()))
            << "velocity field, frame " << f;
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(Tex(fast->debris.Stage(s)), Tex(reference->debris.Stage(s)))
                << "debris stage " << s << ", frame " << f;
        EXPECT_EQ(Tex(fast->debris.Atlas()), Tex(reference->debris.Atlas())) << "frame " << f;
        EXPECT_EQ(fastOut, refOut) << "output pixels, frame " << f;
    }

    // Not trivially equal: the body moves and pieces live.
    EXPECT_GT(MaxAbs(Tex(fast->physics.physics.Current())), 0.01f);
    const std::vector<float> life = Tex(fast->debris.Stage(1));
    int live = 0;
    for (int i = 0; i < kDebrisPieces; ++i)
        live += life[size_t(i) * 4] > 0.0f;
    EXPECT_GT(live, 0);

    fast->DeInitGL();
    reference->DeInitGL();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Every shape family draws the same from the uniform block as from the state targets.
TEST(PerfPaths, DebrisDrawnFromThePieceBlockMatchesTheStateTargets)
{
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(kW, kH));
    const FFGLViewportStruct vp = frame.Viewport();
    for (float material = 2.0f; material <= 10.0f; material += 1.0f)
    {
        SCOPED_TRACE(material);
        std::unique_ptr<Vimo_Glimmark> block = Make(vp, false), textures = Make(vp, false, true);
        ASSERT_TRUE(block && textures);
        block->debris.oneDrawProgram = true; // the per-shape programs round differently
        block->debris.shadowsToZero = true;  // the targets' reference lists no shadow lists
        block->FindParam("Material")->SetValue(material);
        textures->FindParam("Material")->SetValue(material);

        int drawn = 0;
        for (int f = 0; f < kFrames; ++f)
        {
            PathOutputs out;
            ASSERT_TRUE(DrawClipFrameBothWays(frame, *block, *textures, f, kW, kH, out));
            const std::vector<float>& a = out.fast;
            const std::vector<float>& b = out.reference;
            ASSERT_TRUE(tolerance::SameUpToDenormals(a, b)) << "output pixels, frame " << f;
            const std::vector<float> life = Tex(block->debris.Stage(1));
            for (int i = 0; i < kDebrisPieces; ++i)
                drawn += life[size_t(i) * 4] > 0.0f;
        }
        EXPECT_GT(drawn, 0) << "pieces lived";
        EXPECT_NE(block->debris.pieceBuffer, 0u);
        EXPECT_EQ(textures->debris.pieceBuffer, 0u);
        block->DeInitGL();
        textures->DeInitGL();
    }
}

// The tile lists as GL wrote them: per tile, the reach words then the shadow words.
struct TileLists
{
    int empty = 0, reaching = 0, shadowing = 0, shadows = 0;
};

TileLists CountLists(const RenderTarget& t)
{
    std::vector<GLuint> words(size_t(t.width) * size_t(t.height) * 4);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA_INTEGER, GL_UNSIGNED_INT, words.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    TileLists n;
    const int rows = t.height / 2;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < t.width; ++x)
        {
            const size_t reach = (size_t(y) * size_t(t.width) + size_t(x)) * 4;
            const size_t shadow = reach + size_t(rows) * size_t(t.width) * 4;
            const bool r = words[reach] | words[reach + 1] | words[reach + 2];
            const bool s = words[shadow] | words[shadow + 1] | words[shadow + 2];
            n.empty += !r && !s;
            n.reaching += r;
            n.shadowing += s;
            for (int k = 0; k < 3; ++k)
                n.shadows += __builtin_popcount(words[shadow + size_t(k)]);
        }
    return n;
}

// Every shape family draws the same over each screen tile's piece list, with each piece's reach
// cut to its shape, as over all 96 pieces at every pixel with the reach from size and speed; the
// frame has several tile rows and the floor band. Without the list target (as when it cannot be
// made) every tile lists every piece: the same pixels again. The general drawing program draws
// both (the per-shape programs round differently; DebrisShapePrograms compares them). Those lists
// keep every shadow that is not exactly 0; the shipped ones, which leave out the faint ones, are
// within kFaintShadow of them in every channel, and list fewer shadows.
TEST(PerfPaths, DebrisDrawnOverTileListsMatchesEveryPieceAtEveryPixel)
{
    const int w = 176, h = 96; // 11 x 6 tiles, the last column and row partly outside
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(w, h));
    const FFGLViewportStruct vp = frame.Viewport();
    for (float material = 2.0f; material <= 11.0f; material += 1.0f)
    {
        SCOPED_TRACE(material);
        std::unique_ptr<Vimo_Glimmark> tiled = Make(vp, false),
                                       every = Make(vp, false, false, true),
                                       faint = Make(vp, false), unlisted;
        ASSERT_TRUE(tiled && every && faint);
        tiled->debris.oneDrawProgram = faint->debris.oneDrawProgram = true;
        EXPECT_FALSE(tiled->debris.looseReach);
        EXPECT_FALSE(faint->debris.shadowsToZero);
        tiled->debris.shadowsToZero = true;
        tiled->FindParam("Material")->SetValue(material);
        every->FindParam("Material")->SetValue(material);
        faint->FindParam("Material")->SetValue(material);
        if (material == 2.0f)
        {
            unlisted = Make(vp, false);
            ASSERT_TRUE(unlisted);
            unlisted->debris.oneDrawProgram = unlisted->debris.shadowsToZero = true;
        }

        int drawn = 0;
        TileLists seen, seenFaint;
        float faintOff = 0.0f;
        for (int f = 0; f < kFrames; ++f)
        {
            PathOutputs out;
            ASSERT_TRUE(DrawClipFrameBothWays(frame, *tiled, *every, f, w, h, out));
            const std::vector<float>& a = out.fast;
            const std::vector<float>& b = out.reference;
            ASSERT_TRUE(tolerance::SameUpToDenormals(a, b)) << "output pixels, frame " << f;
            ASSERT_EQ(frame.Frame(*faint, f / 24.0), FF_SUCCESS);
            const std::vector<float> c = frame.Read();
            ASSERT_EQ(c.size(), b.size());
            for (size_t k = 0; k < c.size(); ++k)
                faintOff = std::max(faintOff, std::fabs(c[k] - b[k]));
            EXPECT_TRUE(tolerance::ObservablySame(c, b, w, h)) << "frame " << f;
            seenFaint.shadows += CountLists(faint->debris.pieceTiles).shadows;
            if (unlisted)
            {
                ASSERT_EQ(frame.Frame(*unlisted, f / 24.0), FF_SUCCESS);
                ASSERT_EQ(frame.Read(), b) << "without lists, frame " << f;
                // From the next frame on, as if the list target had failed at this size.
                ReleaseTarget(unlisted->debris.pieceTiles);
                unlisted->debris.tilesFailedW = w;
                unlisted->debris.tilesFailedH = h;
            }
            const std::vector<float> life = Tex(tiled->debris.Stage(1));
            EXPECT_EQ(life, Tex(every->debris.Stage(1))) << "frame " << f;
            for (int i = 0; i < kDebrisPieces; ++i)
                drawn += life[size_t(i) * 4] > 0.0f;
            ASSERT_TRUE(tiled->debris.pieceTiles.Exists()) << "the lists must be under test";
            const TileLists n = CountLists(tiled->debris.pieceTiles);
            seen.empty += n.empty;
            seen.reaching += n.reaching;
            seen.shadowing += n.shadowing;
            seen.shadows += n.shadows;
        }
        EXPECT_LE(faintOff, kFaintShadow * 1.01f);
        EXPECT_LT(seenFaint.shadows, seen.shadows) << "faint shadows left out";
        EXPECT_GT(drawn, 0) << "pieces lived";
        // Not trivially equal: some tiles skip the drawing program, some run it.
        EXPECT_GT(seen.empty, 0);
        EXPECT_GT(seen.reaching, 0);
        EXPECT_FALSE(every->debris.pieceTiles.Exists());
        tiled->DeInitGL();
        every->DeInitGL();
        faint->DeInitGL();
        if (unlisted) unlisted->DeInitGL();
    }
}
} // namespace
