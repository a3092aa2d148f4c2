// Debris drawing on the GPU from hand-made state: the canvas alone, front and behind layers, the
// glow layers of emissive pieces, contact shadows on the floor and the flicker of pixel blocks.
#include "tests/gl/DebrisRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
const int kOut = 65; // odd, so pixel 32 is centred on uv 0.5
const int kMid = 32;

enum Row
{
    Fragment = 0,
    Light = 6,
    Digital = 9,
};

struct DebrisDraw : ::testing::Test
{
    DebrisRig rig;
    void SetUp() override { ASSERT_TRUE(rig.Start()); }

    DebrisDrawInputs Inputs(int row, Vec4 canvas)
    {
        DebrisDrawInputs in;
        in.canvas = rig.Solid(canvas);
        in.aspect = 1.0f;
        in.material = &kMaterials[row];
        return in;
    }

    // Piece `index` resting at the centre, face-on, phase 0, life 0.8, at depth z.
    void CentrePiece(int index, float z, float size = 0.1f)
    {
        std::vector<Piece> pieces(size_t(index) + 1);
        Piece& p = pieces.back();
        p.s[0] = {0.5f, 0.5f, 0.0f, 0.0f};
        p.s[1] = {0.8f, 0.03f, 0.0f, 0.0f};
        p.s[2] = {size, 0.0f, 0.0f, 1.0f};
        p.s[3] = {z, 0.0f, 0.0f, 0.0f};
        rig.WriteState(pieces);
    }
};

TEST_F(DebrisDraw, WithoutLivePiecesTheOutputIsTheCanvasClampedToAlpha)
{
    const auto canvas = [](float u, float v) {
        return Vec4{0.9f * u, 0.5f, 1.2f * v - 0.1f, 0.2f + 0.6f * u};
    };
    DebrisDrawInputs in = Inputs(Fragment, {});
    in.canvas = rig.Texture(canvas);
    rig.ClearState();
    const std::vector<float> out = rig.Draw(in, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const Vec4 c = canvas((float(x) + 0.5f) / 64.0f, (float(y) + 0.5f) / 64.0f);
            const Vec4 o = rig.Pixel(out, x, y);
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(o[size_t(k)], std::clamp(c[size_t(k)], 0.0f, c[3]), 1e-5f)
                    << x << "," << y;
            ASSERT_NEAR(o[3], c[3], 1e-5f);
        }
}

TEST_F(DebrisDraw, PiecesNearerThanTheSubjectCoverItOthersShowThroughTransparentOutput)
{
    // Fragment chunk with a green tile, at its centre: key light on a face-on piece, the red
    // surroundings reflect nothing into green, variety 0.72 for phase 0; depth softens the cover.
    const float lit = 0.34f + 0.8f * 0.6202f;
    const float cover = 1.0f - 0.35f * 0.35f * 0.3f;
    const Vec4 red = {1.0f, 0.0f, 0.0f, 1.0f};
    struct Case
    {
        const char* name;
        Vec4 canvas;
        float z;
        Vec4 want;
    };
    const Case cases[] = {
        {"in front of opaque output", red, -0.3f, {1.0f - cover, lit * 0.72f * cover, 0.0f, 1.0f}},
        {"on the subject's plane, behind opaque output", red, 0.0f, red},
        {"far behind opaque output", red, 0.5f, red},
        {"on the plane, through transparent output", {0, 0, 0, 0}, 0.0f, {0, lit * 0.72f, 0, 1}},
    };
    rig.FillAtlas({0.0f, 1.0f, 0.0f, 1.0f});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CentrePiece(0, c.z);
        const Vec4 o = rig.Pixel(rig.Draw(Inputs(Fragment, c.canvas), kOut), kMid, kMid);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(o[size_t(k)], c.want[size_t(k)], 2e-3f) << k;
    }
}

TEST_F(DebrisDraw, EmissivePiecesAddToTheGlowLayers)
{
    rig.FillAtlas({1.0f, 0.8f, 0.6f, 1.0f});
    const Vec4 grey = {0.2f, 0.2f, 0.2f, 1.0f};

    CentrePiece(0, -0.3f, 0.05f);
    const Vec4 front = rig.Pixel(rig.Draw(Inputs(Light, grey), kOut), kMid, kMid);
    for (int k = 0; k < 3; ++k)
        EXPECT_GT(front[size_t(k)], 0.3f) << "front glow brightens channel " << k;
    EXPECT_FLOAT_EQ(front[3], 1.0f);

    CentrePiece(0, 0.0f, 0.05f);
    const Vec4 hidden = rig.Pixel(rig.Draw(Inputs(Light, grey), kOut), kMid, kMid);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(hidden[size_t(k)], grey[size_t(k)], 1e-6f) << "glow behind opaque output";

    // Over nothing, the glow is the whole output: its alpha is its brightest channel.
    const std::vector<float> out = rig.Draw(Inputs(Light, {0, 0, 0, 0}), kOut);
    for (int y = 0; y < kOut; ++y)
        for (int x = 0; x < kOut; ++x)
        {
            const Vec4 o = rig.Pixel(out, x, y);
            ASSERT_NEAR(o[3], std::max({o[0], o[1], o[2]}), 1e-5f) << x << "," << y;
        }
    EXPECT_GT(rig.Pixel(out, kMid, kMid)[3], 0.5f);
}

TEST_F(DebrisDraw, ContactShadowsOnlyInTheFloorBandFromLiveLowPieces)
{
    // Piece 0 low and alive, piece 1 too high to cast, piece 2 low but dead; transparent output,
    // so where no piece is drawn the output is the shadow alone (black, alpha = shadow).
    std::vector<Piece> pieces(3);
    pieces[0].s[0] = {0.5f, 0.1f, 0.0f, 0.0f};
    pieces[0].s[1] = {0.8f, 0.03f, 0.0f, 0.0f};
    pieces[0].s[2] = {0.05f, 0.0f, 0.0f, 1.0f};
    pieces[1] = pieces[0];
    pieces[1].s[0] = {0.2f, 0.5f, 0.0f, 0.0f};
    pieces[2] = pieces[0];
    pieces[2].s[0] = {0.25f, 0.06f, 0.0f, 0.0f};
    pieces[2].s[1][0] = 0.0f;
    rig.WriteState(pieces);
    rig.FillAtlas({0.0f, 1.0f, 0.0f, 1.0f});
    const std::vector<float> out = rig.Draw(Inputs(Fragment, {0, 0, 0, 0}), kOut);

    const float floorY = 0.03f, sz = 0.05f, hgt = 0.1f - floorY;
    int shaded = 0;
    for (int y = 0; y < kOut; ++y)
        for (int x = 0; x < kOut; ++x)
        {
            const Vec4 o = rig.Pixel(out, x, y);
            if (o[0] + o[1] + o[2] > 0.0f) continue; // a piece drawn here
            const float u = (float(x) + 0.5f) / float(kOut), v = (float(y) + 0.5f) / float(kOut);
            float want = 0.0f;
            if (v < 0.08f)
            {
                const float sx = u - 0.5f, sy = (v - floorY) * 5.0f;
                want = std::exp(-(sx * sx + sy * sy) / (2.0f * sz * sz)) * std::exp(-hgt * 12.0f) *
                       0.5f;
            }
            ASSERT_NEAR(o[3], want, 1e-4f) << x << "," << y;
            shaded += want > 0.01f;
        }
    EXPECT_GT(shaded, 4) << "the floor band under piece 0 was checked";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DebrisDraw, PixelBlocksFlickerInFifteenthsOfASecond)
{
    const int index = 5;
    rig.FillAtlas({0.3f, 0.6f, 0.9f, 1.0f});
    CentrePiece(index, 0.0f, 0.1f);
    // The block snaps to its own grid: centre (floor(0.5 / 0.1) + 0.5) * 0.1 = 0.55.
    const int out = 21;
    const int px = int(0.55f * out);
    int hidden = 0, agree = 0;
    const int steps = 60;
    for (int k = 0; k < steps; ++k)
    {
        bool shown[2];
        for (int j = 0; j < 2; ++j)
        {
            DebrisDrawInputs in = Inputs(Digital, {0, 0, 0, 0});
            in.ptime = float(k) / 15.0f + (j ? 0.06f : 0.01f);
            shown[j] = rig.Pixel(rig.Draw(in, out), px, px)[3] > 0.5f;
        }
        EXPECT_EQ(shown[0], shown[1]) << "changed inside step " << k;
        hidden += !shown[0];
        agree += shown[0] == (H21(float(index), float(k)) >= 0.18f);
    }
    EXPECT_GE(agree, steps - 2);
    EXPECT_GE(hidden, 3);
    EXPECT_LE(hidden, 25);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
} // namespace
