// Physics spring: the displacement of a body that moves and then stops, against a CPU spring
// written from the field's own constants (1.6 Hz, damping ratio 0.35, drive 3 x acceleration).
#include "tests/gl/FieldTestKit.h"

using namespace fieldtest;

namespace
{
constexpr int kW = 480, kH = 96; // field 480 x 96
constexpr float kDt = 1.0f / 60.0f;
constexpr int kWarm = 2, kMoving = 20, kStill = 52; // frames
constexpr float kSpeed = 3.0f;                      // pixels a frame while moving

float BlobX(int f)
{
    return 150.0f + kSpeed * float(std::min(f, kWarm + kMoving));
}

// One texel's spring, driven by the body velocity the field stored each frame.
struct Spring
{
    float zeta = 0.35f;
    float sv[2] = {0, 0}, d[2] = {0, 0}, vel[2] = {0, 0};

    void Step(const float* newVel, float inertia)
    {
        const float k = 101.0f;
        const float c = 2.0f * zeta * std::sqrt(k);
        for (int a = 0; a < 2; ++a)
        {
            const float acc = std::clamp((newVel[a] - vel[a]) / kDt, -6.0f, 6.0f);
            sv[a] = Half(sv[a] + (-k * d[a] - c * sv[a] - acc * 3.0f * inertia) * kDt);
            d[a] = Half(std::clamp(d[a] + sv[a] * kDt, -0.08f, 0.08f));
            vel[a] = newVel[a];
        }
    }
};

struct Tracked
{
    int x, y;
    Spring ref, damped; // the field's damping, and a stiffer one the scene must tell apart
};
} // namespace

TEST(PhysicsSpring, OvershootAndSettlingAfterASuddenStopFollowTheSpring)
{
    Rig rig;
    ASSERT_TRUE(rig.Start(kW, kH));
    rig.fx->Set("Edge_Smooth", 0.0f);
    rig.fx->Set("Inertia", 1.0f);

    // Texels along the path's end, where the stop drives the spring hardest.
    std::vector<Tracked> texels;
    const int stopX = int(BlobX(kWarm + kMoving));
    for (int y = 36; y <= 60; y += 4)
        for (int x = stopX - 24; x <= stopX + 24; x += 4)
        {
            Tracked t{x, y, {}, {}};
            t.damped.zeta = 0.5f;
            texels.push_back(t);
        }

    std::vector<float> after; // D.x where the body stopped, from the stop on
    float worst = 0.0f, apart = 0.0f, peak = 0.0f;
    int worstFrame = -1;
    for (int f = 0; f < kWarm + kMoving + kStill; ++f)
    {
        rig.frame.SetInput(Blob(kW, kH, BlobX(f), 48.0f, 12.0f), kW, kH);
        rig.Step();
        const Pixels phys = rig.Read(rig.fx->physics.physics.Current());
        for (Tracked& t : texels)
        {
            const float* p = At(phys, kW, t.x, t.y);
            if (f < kWarm)
            {
                // Warm-up: no velocity, no displacement.
                ASSERT_EQ(p[0], 0.0f);
                ASSERT_EQ(p[2], 0.0f);
                continue;
            }
            t.ref.Step(p, 1.0f);
            t.damped.Step(p, 1.0f);
            for (int a = 0; a < 2; ++a)
            {
                const float err = std::fabs(p[2 + a] - t.ref.d[a]);
                if (err > worst)
                {
                    worst = err;
                    worstFrame = f;
                }
                apart = std::max(apart, std::fabs(t.damped.d[a] - t.ref.d[a]));
                peak = std::max(peak, std::fabs(p[2 + a]));
            }
            if (t.x == stopX && t.y == 48 && f >= kWarm + kMoving) after.push_back(p[2]);
        }
    }
    std::printf("spring: peak |D| %.4f, largest difference from the reference %.5f (frame %d), "
                "damping 0.5 moves it by %.4f\n",
                double(peak), double(worst), worstFrame, double(apart));
    EXPECT_LE(worst, 2e-3f);
    EXPECT_GE(apart, 5.0f * 2e-3f) << "the scene tells damping ratios 0.35 and 0.5 apart";
    EXPECT_GE(peak, 0.02f) << "the stop drives the spring";

    // In kind, where the body stopped: the swing past rest, then free ringing whose successive
    // opposite peaks shrink by exp(-pi z / sqrt(1 - z^2)) = 0.31 half a damped period (0.33 s)
    // apart, settled within a second.
    std::vector<int> peaks; // frames of local extremes after the swing back through 0
    for (size_t i = 1; i + 1 < after.size(); ++i)
        if (std::fabs(after[i]) >= std::fabs(after[i - 1]) &&
            std::fabs(after[i]) > std::fabs(after[i + 1]) && std::fabs(after[i]) > 1e-3f)
            peaks.push_back(int(i));
    ASSERT_GE(peaks.size(), 2u);
    const float p1 = after[size_t(peaks[0])], p2 = after[size_t(peaks[1])];
    std::printf("spring after the stop: peaks %.4f and %.4f, %d frames apart, last %.4f\n",
                double(p1), double(p2), peaks[1] - peaks[0], double(after.back()));
    EXPECT_GT(p1, 0.02f) << "overshoot: the look swings on past rest, forwards";
    EXPECT_LT(p2, 0.0f);
    EXPECT_GT(-p2 / p1, 0.22f);
    EXPECT_LT(-p2 / p1, 0.40f);
    EXPECT_GE(peaks[1] - peaks[0], 17);
    EXPECT_LE(peaks[1] - peaks[0], 22);
    EXPECT_LT(std::fabs(after.back()), 0.12f * p1) << "settled";
}
