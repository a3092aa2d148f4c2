// Mask field: mask pass and both blurs against CPU references, field size, temporal smoothing.
#include "tests/gl/FieldTestKit.h"

using namespace fieldtest;

namespace
{
// 16 x 10 hardware texture, valid area 12 x 8; the padding is bright magenta so a wrong maxUV
// shows. Block (0..2, 0..2) is bright but fully transparent, block (9..11, 5..7) opaque black.
Picture MaskInput()
{
    // Texels are written in order of priority: the pattern first, then the two blocks, then the
    // padding, each overwriting what was there.
    Picture p{16, 10, Pixels(16 * 10 * 4)};
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 16; ++x)
        {
            float* c = &p.px[(size_t(y) * 16 + size_t(x)) * 4];
            // A hash of the position gives a pattern that is uneven yet the same in every run.
            // Alpha takes 97 levels from 0 to 1, and the colours are multiplied by it below.
            const unsigned hsh = unsigned(x * 73856093) ^ unsigned(y * 19349663);
            const float a = float(hsh % 97u) / 96.0f;
            const float r = float((hsh >> 8) % 89u) / 88.0f, g = float((hsh >> 16) % 83u) / 82.0f;
            c[0] = r * a;
            c[1] = g * a;
            c[2] = 0.5f * a;
            c[3] = a;
            if (x < 3 && y < 3) c[0] = c[1] = c[2] = 1.0f, c[3] = 0.0f;
            if (x >= 9 && x < 12 && y >= 5 && y < 8) c[0] = c[1] = c[2] = 0.0f, c[3] = 1.0f;
            if (x >= 12 || y >= 8) c[0] = c[2] = c[3] = 1.0f, c[1] = 0.0f;
        }
    return p;
}

// The three floats are parameter values set on the effect; mode tells the CPU reference which rule
// to expect: 0 alpha, 1 luma key, 2 full frame. The full frame case keeps a source and a key set
// to show that they have no influence there.
struct MaskCase
{
    const char* name;
    float scope, source, lumaKey;
    int mode;
};
} // namespace

TEST(MaskField, MatchesCpuReferenceInEveryMode)
{
    const MaskCase cases[] = {
        {"alpha", 1, 0, 0.12f, 0},
        {"luma key", 1, 1, 0.3f, 1},
        {"luma key at 0", 1, 1, 0.0f, 1},
        {"full frame", 0, 1, 0.3f, 2},
    };
    const Picture in = MaskInput();
    for (const MaskCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        ASSERT_TRUE(rig.Start(480, 64)); // field 480 x 64
        rig.frame.SetInput(in.px, in.w, in.h);
        // Declares 12 x 8 texels as valid, so the largest texture coordinates are 12/16 = 0.75 and
        // 8/10 = 0.8, the factors MaskRef receives below.
        rig.frame.record.Width = 12;
        rig.frame.record.Height = 8;
        rig.fx->Set("Scope", c.scope);
        rig.fx->Set("Mask_Source", c.source);
        rig.fx->Set("Luma_Key", c.lumaKey);
        rig.fx->Set("Edge_Smooth", 0.0f); // no stabilisation: the fields see the input itself
        rig.Step();

        const int w = 480, h = 64;
        std::vector<float> r(size_t(w * h)), a(size_t(w * h));
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
            {
                const auto m = MaskRef(in, 12.0f / 16.0f, 0.8f, i, j, h, c.mode, c.lumaKey);
                r[size_t(j * w + i)] = m[0];
                a[size_t(j * w + i)] = m[3];
            }
        // Each blur runs horizontally, then vertically, over the raw mask. The large one does not
        // build on the small one.
        const auto small = Blur1D(Blur1D(r, w, h, 1, 0, 4, 1, 8), w, h, 0, 1, 4, 1, 8);
        const auto large = Blur1D(Blur1D(r, w, h, 1, 0, 7, 3, 32), w, h, 0, 1, 7, 3, 32);
        Pixels ref(size_t(w * h) * 4);
        // The layout the field must have: raw mask in red, small blur in green, large blur in
        // blue, input alpha in alpha.
        for (size_t k = 0; k < r.size(); ++k)
            ref[k * 4] = r[k], ref[k * 4 + 1] = small[k], ref[k * 4 + 2] = large[k],
                    ref[k * 4 + 3] = a[k];

        const Pixels field = rig.Read(rig.fx->mask.field);
        const Pixels published = rig.Read(rig.fx->mask.history.Current());
        for (int ch = 0; ch < 4; ++ch)
        {
            EXPECT_LT(MaxDiff(field, ref, ch), 4e-3f) << "channel " << ch;
            EXPECT_LT(MaxDiff(published, field, ch), 1e-3f) << "channel " << ch; // one half ulp
        }
        if (c.mode == 2)
        {
            // Blurring a constant 1 must give exactly 1, at the borders too, so no tolerance is
            // allowed. Alpha still carries the input and is left out.
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_EQ(MaxDiff(field, Solid(w, h, 1, 1, 1, 1), ch), 0.0f) << "channel " << ch;
        }
        // One texel covers 480/12 = 40 by 64/8 = 8 field pixels. Pixel (40, 8) therefore lies in
        // texel (1, 1) of the transparent block, and (420, 48) in texel (10, 6) of the black one.
        if (c.mode == 1 && c.lumaKey == 0.0f)
        {
            // Transparent taps never count, however bright; opaque black sits on the key edge.
            EXPECT_EQ(At(field, w, 40, 8)[0], 0.0f);
            EXPECT_NEAR(At(field, w, 420, 48)[0], 0.5f, 1e-3f);
        }
    }
}

TEST(MaskField, FieldIs480WideWithTheDeclaredAspect)
{
    // The field follows the declared viewport, never the output size.
    const struct
    {
        // The expected height is 480 * h / w: 1280 x 720 gives 270 and 300 x 300 gives 480. For
        // 4000 x 100 that would be 12, which is raised to 16.
        int w, h, fieldH;
    } cases[] = {{4000, 100, 16}, {300, 300, 480}, {1280, 720, 270}, {3840, 2160, 270}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Rig rig;
        ASSERT_TRUE(rig.Start(c.w, c.h));
        rig.frame.SetSolidInput(8, 8, 0.5f, 0.5f, 0.5f, 1.0f);
        rig.Step();
        const FXBase& fx = *rig.fx;
        // Both halves of each pair are listed, because only one is current after a single step and
        // a wrong size in the other would show a frame later.
        const RenderTarget* targets[] = {&fx.mask.field,
                                         &fx.mask.scratch,
                                         &fx.mask.history.target[0],
                                         &fx.mask.history.target[1],
                                         &fx.motion.pair.target[0],
                                         &fx.motion.pair.target[1],
                                         &fx.physics.physics.target[0],
                                         &fx.physics.physics.target[1],
                                         &fx.physics.velocity.target[0],
                                         &fx.physics.velocity.target[1],
                                         &fx.physics.inertia};
        for (const RenderTarget* t : targets)
        {
            EXPECT_EQ(t->width, 480);
            EXPECT_EQ(t->height, c.fieldH);
        }
    }
}

TEST(MaskField, TemporalSmoothing)
{
    // Alpha steps by 0.05 per frame (below the 0.06 take-over edge). Frames 0 and 1 are the
    // warm-up. Fully published (amin 1) with Edge_Smooth <= 0.001, else mix(prev, cur, amin).
    const struct
    {
        float edgeSmooth;
        // The two smoothed cases fit 1 - 0.9 * edgeSmooth: 0.8 gives 0.28 and 0.5 gives 0.55.
        float amin; // at a 1/60 s step
    } cases[] = {{0.0f, 1.0f}, {0.001f, 1.0f}, {0.8f, 0.28f}, {0.5f, 0.55f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.edgeSmooth);
        Rig rig;
        ASSERT_TRUE(rig.Start(480, 32));
        rig.fx->Set("Edge_Smooth", c.edgeSmooth);
        Pixels before;
        for (int f = 0; f < 5; ++f)
        {
            const float a = 0.3f + 0.05f * float(f);
            rig.frame.SetSolidInput(8, 8, a, a, a, a);
            rig.Step();
            const Pixels cur = rig.Read(rig.fx->mask.field);
            const Pixels published = rig.Read(rig.fx->mask.history.Current());
            // With a current value of 0.40, a previous one of 0.35 and amin 0.28, the expected
            // result is 0.35 + 0.05 * 0.28 = 0.364.
            const float expected = f < 2 ? cur[0] : before[0] + (cur[0] - before[0]) * c.amin;
            EXPECT_NEAR(published[0], expected, 2e-3f) << "frame " << f;
            if (f < 2 || c.amin == 1.0f)
            {
                EXPECT_EQ(MaxDiff(published, cur, 0), 0.0f) << "frame " << f;
            }
            else
            {
                // Proves that smoothing really lags: in the example above the gap is 0.036, well
                // over the limit.
                EXPECT_GT(MaxDiff(published, cur, 0), 0.01f) << "frame " << f;
            }
            // Keeps the published value, not the raw field, since each frame blends from the last
            // blended result and the lag builds up.
            before = published;
        }
    }
}
