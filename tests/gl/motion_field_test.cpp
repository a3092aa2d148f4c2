// Motion field: threshold from Motion_Sens, trail decay from Motion_Decay, still pictures.
#include "tests/gl/FieldTestKit.h"

using namespace fieldtest;

TEST(MotionField, ThresholdAndTrail)
{
    // Opaque grey, Full Frame without motion reveal (no stabilisation). Frames 0 and 1 warm up,
    // frame 2 is still at l0, frame 3 changes to l1, frames 4 and 5 are still at l1.
    const struct
    {
        float sens, decay, l0, l1;
        float raw; // g of frame 3
    } cases[] = {
        {1.0f, 0.9f, 0.25f, 0.30f, 1.0f}, // a change of 0.05 registers fully at sens 1
        {0.0f, 0.9f, 0.25f, 0.35f, 0.0f}, // ... but not at sens 0
        {0.0f, 0.9f, 0.25f, 0.62f, 1.0f}, // which needs 0.37
        {1.0f, 0.0f, 0.25f, 0.30f, 1.0f}, // decay 0: only this frame's motion
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.sens) + " " + std::to_string(c.decay) + " " +
                     std::to_string(c.l1));
        Rig rig;
        ASSERT_TRUE(rig.Start(480, 16));
        rig.fx->Set("Scope", 0);
        rig.fx->Set("Motion_Sens", c.sens);
        rig.fx->Set("Motion_Decay", c.decay);
        float trail = 0.0f;
        for (int f = 0; f < 6; ++f)
        {
            const float l = f < 3 ? c.l0 : c.l1;
            rig.frame.SetSolidInput(8, 8, l, l, l, 1.0f);
            rig.Step();
            const float raw = f == 3 ? c.raw : 0.0f;
            trail = std::max(raw, trail * c.decay);
            const RenderTarget& t = rig.fx->motion.pair.Current();
            const Pixels m = rig.Read(t);
            const Pixels expected = Solid(t.width, t.height, trail, raw, l, 1.0f);
            for (int ch = 0; ch < 4; ++ch)
                EXPECT_LT(MaxDiff(m, expected, ch), 2e-3f) << "frame " << f << " channel " << ch;
        }
    }
}
