// Input stabilisation and the motion history behind the reveal, read back in-process.
#include "pipeline/Stabilisation.h"
#include "tests/gl/FieldTestKit.h"

#include <cmath>

using namespace fieldtest;

namespace
{
const float kA[3] = {0.8f, 0.4f, 0.2f}; // straight colour before the change
const float kB[3] = {0.2f, 0.9f, 0.3f}; // and after it

void SetColour(Rig& rig, const float* rgb, float a)
{
    rig.frame.SetSolidInput(8, 8, rgb[0] * a, rgb[1] * a, rgb[2] * a, a);
}
} // namespace

TEST(Stabilisation, AlphaFollowsLargeChangesAndSmoothsSmallOnes)
{
    // Edge_Smooth 0.8 at 60 fps: amin 0.28. Three frames at `from` (two warm-up), one at `to`.
    const struct
    {
        float from, to, alpha;
        const float* colour; // straight colour expected under the new alpha
    } cases[] = {
        {0.1f, 0.01f, 0.0748f, kA}, // current alpha <= 0.02: previous colour kept
        {0.0f, 1.0f, 1.0f, kB},     // a jump is followed at once
        {1.0f, 0.0f, 0.0f, kB},
        {0.5f, 0.55f, 0.514f, kB}, // a drift is smoothed
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        Rig rig;
        ASSERT_TRUE(rig.Start(96, 8));
        rig.fx->Set("Edge_Smooth", 0.8f);
        for (int f = 0; f < 3; ++f)
        {
            SetColour(rig, kA, c.from);
            rig.Step();
        }
        SetColour(rig, kB, c.to);
        rig.Step();
        ASSERT_TRUE(rig.fx->stab.active);
        const Pixels stab = rig.Read(rig.fx->stab.stab.Current());
        const float tol = 1.5f / 255.0f;
        EXPECT_NEAR(stab[3], c.alpha, tol);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(stab[size_t(ch)], c.colour[ch] * stab[3], tol) << "channel " << ch;
        // Every later pass sees the stabilised picture: the pass-through effect shows it.
        const Pixels out = rig.frame.Read();
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_NEAR(out[size_t(ch)], stab[size_t(ch)], 1e-4f) << "channel " << ch;
    }
}

// The pair stores 8 bits: a smoothing move below half a step must still reach the input's alpha,
// or a trace of it stays where the input has become clear (and the main pass's clear tiles are
// lost wherever the performer has been).
TEST(Stabilisation, SmoothingSettlesOnTheInputsAlpha)
{
    const struct
    {
        float from, to;
    } cases[] = {
        {0.05f, 0.0f},                    // a fade below the jump threshold, to clear
        {2.0f / 255.0f, 0.0f},            // the last steps of one
        {77.0f / 255.0f, 78.0f / 255.0f}, // one step up
        {0.6f, 0.58f},                    // a drift down
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        Rig rig;
        ASSERT_TRUE(rig.Start(96, 8));
        rig.fx->Set("Edge_Smooth", 0.8f); // amin 0.28 at 60 fps: moves below half a step stall
        for (int f = 0; f < 3; ++f)
        {
            SetColour(rig, kA, c.from);
            rig.Step();
        }
        float last = c.from;
        for (int f = 0; f < 40; ++f)
        {
            SetColour(rig, kA, c.to);
            rig.Step();
            const float a = rig.Read(rig.fx->stab.stab.Current())[3];
            // Toward the input, never past it.
            EXPECT_LE(std::fabs(a - c.to), std::fabs(last - c.to) + 1e-6f) << "frame " << f;
            last = a;
        }
        EXPECT_EQ(std::lround(last * 255.0f), std::lround(c.to * 255.0f));
    }
}

TEST(Stabilisation, RunsWhenRequested)
{
    const struct
    {
        const char* name;
        float scope, edgeSmooth, motionMode;
        bool active;
    } cases[] = {
        {"full frame, motion off", 0, 0.8f, 0, false},
        {"person, no smoothing", 1, 0.0f, 0, false},
        {"person", 1, 0.8f, 0, true},
        {"person, no smoothing, motion", 1, 0.0f, 1, true},
        {"full frame, motion", 0, 0.8f, 1, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        ASSERT_TRUE(rig.Start(96, 8));
        rig.fx->Set("Scope", c.scope);
        rig.fx->Set("Edge_Smooth", c.edgeSmooth);
        rig.fx->Set("Motion_Mode", c.motionMode);
        const float in[4] = {0.1234f, 0.2345f, 0.3456f, 0.5f};
        for (int f = 0; f < 4; ++f)
        {
            // Alpha moves by 0.05 a frame: only a pass-through (amin 1) follows it exactly.
            const float a = in[3] + 0.05f * float(f);
            rig.frame.SetSolidInput(8, 8, in[0], in[1], in[2], a);
            rig.Step();
            const Pixels out = rig.frame.Read();
            EXPECT_EQ(rig.fx->stab.active, c.active);
            if (!c.active)
            {
                EXPECT_EQ(out[3], a) << "the host's input itself";
            }
            else if (c.edgeSmooth == 0.0f)
            {
                EXPECT_NEAR(out[3], a, 1.0f / 255.0f) << "alpha passed through";
            }
            else if (f >= 2)
            {
                EXPECT_LT(out[3], a - 0.02f) << "alpha smoothed";
            }
        }
    }
}

TEST(Stabilisation, MotionHistoryThresholdAndDecay)
{
    // Opaque grey: three still frames at l0 (two warm-up), one at l1, one still at l1.
    const struct
    {
        float sens, decay, l0, l1;
        float raw, trail; // g of the change frame, r of the next still frame
    } cases[] = {
        {1.0f, 0.5f, 0.5f, 0.6f, 1.0f, 0.5f}, // thr 0.03
        {0.0f, 0.5f, 0.5f, 0.6f, 0.0f, 0.0f}, // thr 0.14
        {0.0f, 0.8f, 0.3f, 0.7f, 1.0f, 0.8f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.sens) + " " + std::to_string(c.decay));
        Rig rig;
        ASSERT_TRUE(rig.Start(96, 8));
        rig.fx->Set("Scope", 0);
        rig.fx->Set("Motion_Mode", 1);
        rig.fx->Set("Motion_Sens", c.sens);
        rig.fx->Set("Motion_Decay", c.decay);
        const float tol = 1.5f / 255.0f;
        for (int f = 0; f < 5; ++f)
        {
            const float l = f < 3 ? c.l0 : c.l1;
            rig.frame.SetSolidInput(8, 8, l, l, l, 1.0f);
            rig.Step();
            ASSERT_TRUE(rig.fx->stab.historyActive);
            const RenderTarget& hist = rig.fx->stab.history.Current();
            ASSERT_EQ(CurrentRevealField(rig.fx->stab), hist.texture);
            const Pixels h = rig.Read(hist);
            const float raw = f == 3 ? c.raw : 0.0f;
            const float trail = f < 3 ? 0.0f : f == 3 ? c.raw : c.trail;
            EXPECT_NEAR(MaxDiff(h, Solid(hist.width, hist.height, trail, raw, 0, 1), 1), 0, tol)
                << "frame " << f;
            EXPECT_NEAR(MaxDiff(h, Solid(hist.width, hist.height, trail, raw, 0, 1), 0), 0, tol)
                << "frame " << f;
        }
    }
}
