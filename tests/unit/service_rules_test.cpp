// Size and timing rules of the echo ring, pre pass and state pass.
#include "pipeline/ServiceSizes.h"
#include "pipeline/ServiceTiming.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Checks the sizing and timing rules as plain functions: each takes its whole state as arguments
// and needs no GL context. Most tests run a table of rows through one function and compare both
// halves of its result. The schedule test is different: it feeds the time of each accepted capture
// back in as the next call's last time, so it covers behaviour over a sequence of frames. kNaN
// stands in the tables as a failing input that has to end in a minimum value.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
}

// The cap is a pixel count, 1920 x 1080 = 2073600, and shrinking keeps the aspect. 4000 x 3000 is
// scaled by sqrt(2073600 / 12000000) = 0.4157 to 1662.8 x 1247.1 and truncated to 1662 x 1247.
// Below the cap sides round to nearest, so 50.5 x 25.5 gives 51 x 26. No side goes under 8, which
// also covers an empty viewport and a NaN scale.
TEST(ServiceSizes, EchoAndStateFollowViewportWithinCap)
{
    struct Case
    {
        int vpW, vpH;
        float scale;
        int w, h;
    } cases[] = {
        {3840, 2160, 0.5f, 1920, 1080},
        {3840, 2160, 1.0f, 1920, 1080},
        {2560, 1440, 1.0f, 1920, 1080},
        {1920, 1080, 1.0f, 1920, 1080},
        {4000, 3000, 1.0f, 1662, 1247},
        {16, 16, 0.5f, 8, 8},
        {8, 8, 0.5f, 8, 8},
        {0, 0, 1.0f, 8, 8},
        {101, 51, 0.5f, 51, 26},
        {640, 360, float(kNaN), 8, 8},
    };
    for (const Case& c : cases)
    {
        const TargetSize s = ScaledServiceSize(c.vpW, c.vpH, c.scale);
        EXPECT_EQ(s.width, c.w) << c.vpW << "x" << c.vpH << " @" << c.scale;
        EXPECT_EQ(s.height, c.h) << c.vpW << "x" << c.vpH << " @" << c.scale;
    }
}

// Order matters here: the scale is raised to the 720-line floor first, then the pixel budget may
// shrink the result below that floor. At 0.8, 1536 x 864 is over the budget, and sqrt(1036800 /
// 1327104) = 0.884 brings it to 1357 x 763.
TEST(ServiceSizes, PreKeepsLineFloorBudgetAndFixedSize)
{
    // A pair of zeros means that no fixed size is set, so the scale and budget rules apply.
    const int32_t none[2] = {0, 0};
    const int32_t fixed64[2] = {64, 64};
    struct Case
    {
        int rW, rH, rHraw;
        float scale;
        double budget;
        const int32_t* fixed;
        int w, h;
    } cases[] = {
        {1920, 1080, 1080, 0.5f, 1036800.0, none, 1280, 720}, // 720-line floor, not 540
        {800, 600, 600, 0.5f, 1036800.0, none, 800, 600},     // below 720: full render height
        {1536, 1536, 1536, 0.25f, 1036800.0, none, 720, 720}, // floor: s = 720 / rH
        {1920, 1080, 1080, 0.8f, 1036800.0, none, 1357, 763}, // budget shrink, truncated
        {3840, 2160, 2160, 0.5f, 1036800.0, none, 1357, 763}, // 1920 x 1080 over budget
        {800, 600, 600, 0.5f, 100.0, none, 73, 55},           // budget below 4096 acts as 4096
        {800, 600, 600, 0.5f, 4096.0, none, 73, 55},          //
        {800, 600, 600, 0.5f, kNaN, none, 73, 55},            //
        {16, 16, 4, 0.5f, 1036800.0, none, 16, 16},           // tiny viewport: rH clamped up
        {1920, 1080, 1080, 0.5f, 100.0, fixed64, 64, 64},     // fixed size whatever the budget
        {8000, 8000, 8000, 0.5f, 1036800.0, fixed64, 64, 64}, //
    };
    for (const Case& c : cases)
    {
        const TargetSize s = PreTargetSize(c.rW, c.rH, c.rHraw, c.scale, c.budget, c.fixed);
        EXPECT_EQ(s.width, c.w) << c.rW << "x" << c.rH << " @" << c.scale << " budget " << c.budget;
        EXPECT_EQ(s.height, c.h) << c.rW << "x" << c.rH << " @" << c.scale << " budget "
                                 << c.budget;
    }
}

// The 0.02 minimum applies to a given delay only. Without one the interval passes through
// untouched, even at 0.005, and a NaN delay ends at the minimum like a negative one.
TEST(ServiceTiming, DelayIsRaisedToMinimumAndAbsentDelayUsesInterval)
{
    struct Case
    {
        bool has;
        float delay, interval, expected;
    } cases[] = {
        {false, 0.0f, 0.1f, 0.1f},   {false, 0.0f, 0.005f, 0.005f},    {true, 0.0f, 0.1f, 0.02f},
        {true, 0.001f, 0.1f, 0.02f}, {true, 0.02f, 0.1f, 0.02f},       {true, -3.0f, 0.1f, 0.02f},
        {true, 0.5f, 0.1f, 0.5f},    {true, float(kNaN), 0.1f, 0.02f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(EchoInterval(c.has, c.delay, c.interval), c.expected)
            << c.has << " " << c.delay;
}

// The forced flag tells a restart from a regular capture. A gap of 1.5 s is still regular and one
// of 2 s is forced, while a reallocation forces a capture even after 0.05 s.
TEST(ServiceTiming, EchoCaptureForcedOnFirstPauseBackwardsAndReallocation)
{
    struct Case
    {
        double now, last;
        bool reallocated;
        bool capture, forced;
    } cases[] = {
        {5.0, -1.0, false, true, true},  {5.0, 3.0, false, true, true},
        {5.0, 6.0, false, true, true},   {5.0, 4.95, true, true, true},
        {5.0, 3.5, false, true, false},  {5.0, 4.95, false, false, false},
        {5.0, 4.85, false, true, false},
    };
    for (const Case& c : cases)
    {
        const EchoCaptureDecision d = DecideEchoCapture(c.now, c.last, c.reallocated, 0.1);
        EXPECT_EQ(d.capture, c.capture) << c.now << " after " << c.last;
        EXPECT_EQ(d.forced, c.forced) << c.now << " after " << c.last;
    }
}

// Three slots, interval 0.1, 60 frames per second: a capture every sixth or seventh frame.
TEST(ServiceTiming, EchoScheduleAtSixtyFramesPerSecond)
{
    double last = -1.0;
    std::vector<int> captures;
    for (int frame = 0; frame < 240; ++frame)
    {
        const double now = 10.0 + frame / 60.0;
        const EchoCaptureDecision d = DecideEchoCapture(now, last, false, 0.1);
        // Only the first frame, with no capture behind it, may be forced. A later forced one would
        // mean that the steady clock was taken for a pause or a jump.
        EXPECT_EQ(d.forced, frame == 0);
        if (!d.capture) continue;
        captures.push_back(frame);
        // The last time moves only on a capture. Moved on each frame, the difference would stay at
        // 1/60 and never reach the interval.
        last = now;
    }
    ASSERT_GT(captures.size(), 30u);
    for (size_t i = 1; i < captures.size(); ++i)
    {
        const int gap = captures[i] - captures[i - 1];
        // Six frames are exactly 0.1 s, so rounding in now - last decides whether the sixth or the
        // seventh frame captures.
        EXPECT_TRUE(gap == 6 || gap == 7) << "gap " << gap << " at frame " << captures[i];
    }
}

// writeIndex is the slot to be written next, so the newest is the one before it, wrapping at
// count. With write 1 and count 3 the order is 0, 2, 1, and index 3 repeats slot 1 because only
// three slots exist.
TEST(ServiceTiming, EchoSlotsNewestFirstRepeatingTheOldest)
{
    struct Case
    {
        int writeIndex, count;
        int slot[4];
    } cases[] = {
        {1, 3, {0, 2, 1, 1}}, {0, 3, {2, 1, 0, 0}}, {0, 2, {1, 0, 0, 0}},
        {0, 4, {3, 2, 1, 0}}, {2, 4, {1, 0, 3, 2}}, {0, 1, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(EchoSlotFor(c.writeIndex, c.count, i), c.slot[i])
                << "write " << c.writeIndex << " count " << c.count << " i " << i;
}

// A reset always comes with a step of 1/60, whatever the clock says. Otherwise the elapsed time is
// clamped to 1/240 up to 1/15, so a repeated time still gives a positive step.
TEST(ServiceTiming, StateStepResetsAndClamps)
{
    struct Case
    {
        double now, last;
        bool reallocated;
        bool reset;
        float step;
    } cases[] = {
        {1.0, -1.0, false, true, 1.0f / 60.0f}, // first update
        {2.5, 1.0, false, true, 1.0f / 60.0f},  // 1.5 s pause
        {1.0, 2.0, false, true, 1.0f / 60.0f},  // time went backwards
        {1.02, 1.0, true, true, 1.0f / 60.0f},  // pair reallocated
        {1.0 + 1.0 / 30.0, 1.0, false, false, 1.0f / 30.0f},
        {1.001, 1.0, false, false, 1.0f / 240.0f}, // clamped up
        {1.0, 1.0, false, false, 1.0f / 240.0f},   //
        {2.0, 1.0, false, false, 1.0f / 15.0f},    // 1 s exactly: clamped, no reset
    };
    for (const Case& c : cases)
    {
        const StateStepDecision d = DecideStateStep(c.now, c.last, c.reallocated);
        EXPECT_EQ(d.reset, c.reset) << c.now << " after " << c.last;
        EXPECT_FLOAT_EQ(d.step, c.step) << c.now << " after " << c.last;
    }
}
