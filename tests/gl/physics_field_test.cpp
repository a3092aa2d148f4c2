// Physics field: flow of a moving blob, no flow without structure, spring bounds, warm-up, when
// the inertia pass runs and what it computes.
#include "fields/FieldStages.h"
#include "gpu/FrameContext.h"
#include "tests/gl/FieldTestKit.h"

using namespace fieldtest;

namespace
{
constexpr int kW = 480, kH = 96; // field 480 x 96

// Blob centre x per frame: steady to the right, or jerking back and forth.
float SteadyX(int f)
{
    return 150.0f + 2.0f * float(f);
}
float JerkX(int f)
{
    return 200.0f + ((f / 3) % 2 ? 18.0f : -18.0f) + 6.0f * float(f % 3);
}
} // namespace

TEST(PhysicsField, Scenes)
{
    const struct
    {
        const char* name;
        float (*blobX)(int); // null: a uniform picture whose alpha flickers
        float inertia;
        float minPeakD; // the largest |D| seen must reach this
    } cases[] = {
        {"blob moving right", SteadyX, 1.0f, 0.01f},
        {"uniform flicker", nullptr, 2.0f, 0.0f},
        {"blob moving right, inertia 0", SteadyX, 0.0f, 0.0f},
        {"blob jerking, inertia 2", JerkX, 2.0f, 0.075f}, // held at the bound
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        ASSERT_TRUE(rig.Start(kW, kH));
        rig.fx->Set("Edge_Smooth", 0.0f);
        rig.fx->Set("Inertia", c.inertia);
        float peakD = 0.0f;
        Pixels phys;
        for (int f = 0; f < 12; ++f)
        {
            if (c.blobX)
                rig.frame.SetInput(Blob(kW, kH, c.blobX(f), 48.0f, 12.0f), kW, kH);
            else
                rig.frame.SetSolidInput(8, 8, 1.0f, 1.0f, 1.0f, f % 2 ? 0.8f : 0.2f);
            rig.Step();
            phys = rig.Read(rig.fx->physics.physics.Current());
            const float d = std::max(MaxDiff(phys, Pixels(phys.size()), 2),
                                     MaxDiff(phys, Pixels(phys.size()), 3));
            EXPECT_LE(d, 0.08f + 1e-4f) << "frame " << f;
            peakD = std::max(peakD, d);
            if (f < 2 || !c.blobX)
            {
                for (int ch = 0; ch < 4; ++ch)
                    EXPECT_EQ(MaxDiff(phys, Pixels(phys.size()), ch), 0.0f)
                        << "frame " << f << " channel " << ch;
            }
        }
        if (c.inertia == 0.0f)
        {
            EXPECT_EQ(peakD, 0.0f);
        }
        EXPECT_GE(peakD, c.minPeakD);
        if (c.blobX == SteadyX)
        {
            // Mean velocity within one sigma of the blob's centre.
            const int cx = int(SteadyX(11));
            float vx = 0, vy = 0;
            int n = 0;
            for (int y = 48 - 12; y < 48 + 12; ++y)
                for (int x = cx - 12; x < cx + 12; ++x, ++n)
                {
                    vx += At(phys, kW, x, y)[0];
                    vy += At(phys, kW, x, y)[1];
                }
            vx /= float(n);
            vy /= float(n);
            EXPECT_GT(vx, 0.15f); // 2 px a frame at 60 fps is 0.25 field widths per second
            EXPECT_LT(vx, 0.35f);
            EXPECT_LT(std::fabs(vy), 0.3f * vx);
        }
    }
}

TEST(PhysicsField, InertiaPassRunsAboveFourMillionPixels)
{
    // The declared viewport is kept small so the field stays cheap; the decision follows the
    // host viewport. The inertia target is painted before the second frame to see whether it
    // was written.
    const struct
    {
        int w, h;
        float inertia;
        bool written;
    } cases[] = {{2000, 2000, 1.0f, false}, {2001, 2000, 1.0f, true}, {2001, 2000, 0.0f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " inertia " +
                     std::to_string(c.inertia));
        Rig rig;
        ASSERT_TRUE(rig.Start(c.w, c.h, 2000, 200));
        rig.fx->Set("Inertia", c.inertia);
        rig.frame.SetSolidInput(8, 8, 0.5f, 0.5f, 0.5f, 1.0f);
        rig.Step();
        const RenderTarget& t = rig.fx->physics.inertia;
        ASSERT_TRUE(t.Exists());
        glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
        glClearColor(0.25f, 0.5f, 0.75f, 0.125f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        rig.Step();
        const Pixels px = rig.Read(t);
        const Pixels expected = c.written ? Solid(t.width, t.height, 0, 0, 0, 1)
                                          : Solid(t.width, t.height, 0.25f, 0.5f, 0.75f, 0.125f);
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ(MaxDiff(px, expected, ch), 0.0f) << "channel " << ch;
    }
}

TEST(PhysicsField, InertiaPassIsANineTapGoldenAngleLowPass)
{
    // A checkerboard displacement with cells smaller than the taps' reach, so every weight counts.
    Rig rig;
    ASSERT_TRUE(rig.Start(2001, 2000, 2000, 200)); // field 480 x 48
    rig.fx->Set("Inertia", 1.0f);
    rig.frame.SetSolidInput(8, 8, 0.5f, 0.5f, 0.5f, 1.0f);
    rig.Step();
    const RenderTarget& phys = rig.fx->physics.physics.Current();
    Picture in{phys.width, phys.height, Pixels(size_t(phys.width) * size_t(phys.height) * 4)};
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x)
        {
            float* p = &in.px[(size_t(y) * size_t(in.w) + size_t(x)) * 4];
            const bool cell = (x / 7 + y / 2) % 2 != 0;
            p[2] = Half(cell ? 0.06f : -0.05f);
            p[3] = Half(0.07f * std::sin(0.37f * float(x)) * (cell ? 1.0f : 0.5f));
        }
    glBindTexture(GL_TEXTURE_2D, phys.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, in.w, in.h, GL_RGBA, GL_FLOAT, in.px.data());
    glBindTexture(GL_TEXTURE_2D, 0);

    FrameContext fc;
    fc.vpW = 2001;
    fc.vpH = 2000;
    fc.quad = &rig.fx->quad;
    RunInertiaPass(rig.fx->physics, fc);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const Pixels out = rig.Read(rig.fx->physics.inertia);

    // Tap k at angle 2.39996 k, radius 0.04 sqrt(k / 8) with x scaled by height / width; the
    // centre weighs 2, the others 1.
    const float aspYX = 2000.0f / 2001.0f;
    float worst = 0.0f;
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x)
        {
            const float u = (float(x) + 0.5f) / float(in.w), v = (float(y) + 0.5f) / float(in.h);
            float sum[2] = {0, 0}, weights = 0;
            for (int k = 0; k < 9; ++k)
            {
                const float a = 2.39996f * float(k);
                const float r = k == 0 ? 0.0f : 0.04f * std::sqrt(float(k) / 8.0f);
                const float w = k == 0 ? 2.0f : 1.0f;
                const auto s = in.Sample(std::clamp(u + std::cos(a) * r * aspYX, 0.0f, 1.0f),
                                         std::clamp(v + std::sin(a) * r, 0.0f, 1.0f));
                sum[0] += w * s[2];
                sum[1] += w * s[3];
                weights += w;
            }
            const float* o = At(out, in.w, x, y);
            worst = std::max({worst, std::fabs(o[0] - sum[0] / weights),
                              std::fabs(o[1] - sum[1] / weights), std::fabs(o[2]),
                              std::fabs(o[3] - 1.0f)});
        }
    std::printf("inertia pass: largest difference from the reference %.6f\n", double(worst));
    EXPECT_LT(worst, 5e-4f);
}
