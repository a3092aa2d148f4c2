// Each piece's reach cut to where its shape can still draw takes nothing away: hand-made pieces of
// every material, at every stage of life, still and fast, near and far, drawn with the cut reach
// and with the reach from size and speed alone give the same float pixels.
#include "tests/gl/DebrisRig.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const int kOut = 96; // 6 x 6 tiles
const float kSteps[] = {1.0f / 60.0f, 1.0f / 24.0f, 0.1f};

struct Drawn
{
    std::vector<std::vector<float>> images;  // per material row and step
    std::vector<std::vector<float>> reaches; // the geometry pass's reach per piece, same order
    std::vector<float> canvasOnly;           // every piece dead
};

// 96 pieces over the frame: eight stages of life (the end-of-life blob included), three speeds,
// five depths, sizes past the table's, turned and tilted every way.
std::vector<Piece> Pieces(const MaterialRow& m, int variant)
{
    const float lives[8] = {1.0f, 0.8f, 0.55f, 0.45f, 0.3f, 0.2f, 0.1f, 0.03f};
    const float speeds[3] = {0.0f, 0.4f, 2.0f};
    const float depths[5] = {-0.6f, -0.1f, 0.0f, 0.4f, 1.2f};
    std::vector<Piece> pieces(kDebrisPieces);
    for (int i = 0; i < kDebrisPieces; ++i)
    {
        const float h = H21(float(i), float(variant) + 7.0f), k = H21(float(i) + 0.5f, 3.0f);
        const float dir = 6.2832f * h, speed = speeds[(i / 8) % 3];
        Piece& p = pieces[size_t(i)];
        p.s[0] = {0.06f + 0.08f * float(i % 12), 0.02f + 0.12f * float(i / 12),
                  speed * std::cos(dir), speed * std::sin(dir)};
        p.s[1] = {lives[i % 8], 0.03f, 12.0f * k - 6.0f, 0.0f};
        p.s[2] = {(m.mSizeMin + (m.mSizeMax - m.mSizeMin) * k) * 2.5f, 6.0f * h, 0.0f, 1.0f};
        p.s[3] = {depths[i % 5], 0.0f, 7.0f * h - 3.5f, 0.0f};
    }
    return pieces;
}

Drawn DrawEveryMaterial(bool looseReach)
{
    Drawn out;
    DebrisRig rig;
    rig.d.looseReach = looseReach;
    if (!rig.Start()) return out;
    rig.FillAtlas({0.7f, 0.5f, 0.3f, 1.0f});
    DebrisDrawInputs in;
    in.canvas = rig.Texture(
        [](float u, float v) {
            return Vec4{0.6f * u * v, 0.4f * v, 0.3f * u, 0.8f * u * v};
        });
    in.aspect = 1.0f;
    in.material = &kMaterials[0];
    rig.ClearState();
    out.canvasOnly = rig.Draw(in, kOut);
    for (int row = 0; row < kMaterialCount; ++row)
        for (int v = 0; v < 3; ++v)
        {
            in.material = &kMaterials[row];
            in.lastDt = kSteps[v];
            in.ptime = 1.1f + 0.37f * float(v);
            rig.WriteState(Pieces(kMaterials[row], v));
            out.images.push_back(rig.Draw(in, kOut));
            const RenderTarget& g = rig.d.pieceGeometry;
            std::vector<float> rows(size_t(g.width) * size_t(g.height) * 4);
            glBindTexture(GL_TEXTURE_2D, g.texture);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, rows.data());
            glBindTexture(GL_TEXTURE_2D, 0);
            std::vector<float> reach(kDebrisPieces);
            for (int i = 0; i < kDebrisPieces; ++i)
                reach[size_t(i)] = rows[size_t(i) * 4 + 2];
            out.reaches.push_back(reach);
        }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    return out;
}
} // namespace

TEST(DebrisReach, CutToTheShapeDrawsTheSamePixels)
{
    const Drawn cut = DrawEveryMaterial(false);
    const Drawn loose = DrawEveryMaterial(true);
    ASSERT_EQ(cut.images.size(), size_t(kMaterialCount * 3));
    ASSERT_EQ(loose.images.size(), cut.images.size());
    int tighter = 0, pieces = 0;
    for (size_t n = 0; n < cut.images.size(); ++n)
    {
        SCOPED_TRACE(::testing::Message() << "row " << n / 3 << ", step " << kSteps[n % 3]);
        ASSERT_EQ(cut.images[n], loose.images[n]);
        size_t changed = 0;
        for (size_t k = 0; k < cut.images[n].size(); ++k)
            changed += cut.images[n][k] != cut.canvasOnly[k];
        EXPECT_GT(changed, cut.images[n].size() / 20) << "pieces drew";
        for (int i = 0; i < kDebrisPieces; ++i)
        {
            const float c = cut.reaches[n][size_t(i)], l = loose.reaches[n][size_t(i)];
            EXPECT_LE(c, l * (1.0f + 1e-6f)) << "piece " << i; // the loose reach, rounded apart
            tighter += c < 0.8f * l;
            ++pieces;
        }
    }
    // Every material but the glowing point, whose halo reaches past the loose reach, cuts most.
    EXPECT_GT(tighter, pieces / 2);
}
