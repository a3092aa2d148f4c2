// Frame clock: demo and wall clocks, frame step clamps and the beat counter.
#include "kit/FrameClock.h"

#include <gtest/gtest.h>

TEST(FrameClock, DemoClockWrapsKeepingSignAndClampsDelta)
{
    struct Case
    {
        double hostTime;
        float previous;
        float time;
        float delta;
    };
    const Case cases[] = {
        {5000.5, 0.0f, 904.5f, 0.25f}, // modulo 4096, forward jump clamps to 0.25
        {-1.5, 0.0f, -1.5f, 0.0f},     // sign kept, backwards gives 0
        {10.0, 10.1f, 10.0f, 0.0f},    // clip restart
        {12.0, 10.0f, 12.0f, 0.25f},   // 2 s forward
        {10.1, 10.0f, 10.1f, 0.1f},
    };
    for (const Case& c : cases)
    {
        FrameClock clock;
        clock.hostTime = c.hostTime;
        clock.previousTime = c.previous;
        AdvanceClockWith(clock, true, 0);
        EXPECT_FLOAT_EQ(clock.time, c.time) << c.hostTime;
        EXPECT_NEAR(clock.deltaTime, c.delta, 1e-5) << c.hostTime;
        EXPECT_EQ(clock.frame, 1);
    }
}

TEST(FrameClock, WallClockFirstFrameCountsFromConstruction)
{
    FrameClock clock;
    clock.startStamp = 1000000000;
    AdvanceClockWith(clock, false, 1000000000 + 2500000000LL);
    EXPECT_EQ(clock.frame, 1);
    EXPECT_FLOAT_EQ(clock.time, 2.5f);
    EXPECT_FLOAT_EQ(clock.deltaTime, 2.5f);
    AdvanceClockWith(clock, false, 1000000000 + 2600000000LL);
    EXPECT_EQ(clock.frame, 2);
    EXPECT_NEAR(clock.deltaTime, 0.1f, 1e-5);
}

TEST(FrameClock, FrameStepClamps)
{
    struct Case
    {
        double stamp;
        double now;
        float step;
    };
    const Case cases[] = {
        {-1.0, 3.0, 1.0f / 60.0f},  // no stamp yet
        {3.0, 3.0, 1.0f / 60.0f},   // host time unchanged
        {3.0, 2.0, 1.0f / 60.0f},   // host time went back
        {3.0, 3.001, 0.004166667f}, // clamped to 1/240
        {3.0, 3.5, 0.06666667f},    // clamped to 1/15
        {3.0, 3.02, 0.02f},
    };
    for (const Case& c : cases)
    {
        FrameClock clock;
        clock.frameStepStamp = c.stamp;
        clock.hostTime = c.now;
        EXPECT_NEAR(UpdateFrameStep(clock), c.step, 1e-6) << c.stamp << " -> " << c.now;
        EXPECT_EQ(clock.frameStepStamp, c.now);
    }
}

TEST(FrameClock, BeatCounterCountsWrapsOnly)
{
    FrameClock clock;
    clock.phase = 0.95f;
    EXPECT_FLOAT_EQ(AdvanceBeat(clock), 0.95f);
    clock.phase = 0.02f; // wrapped: one bar
    EXPECT_FLOAT_EQ(AdvanceBeat(clock), 1.02f);
    clock.phase = 0.30f;
    EXPECT_FLOAT_EQ(AdvanceBeat(clock), 1.30f);
    clock.phase = 0.00f; // small step back: no bar, beatClock drops
    EXPECT_FLOAT_EQ(AdvanceBeat(clock), 1.00f);
    EXPECT_FLOAT_EQ(CurrentBeatClock(clock), 1.00f);
}
