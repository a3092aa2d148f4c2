// Frame clock rules.
#include "kit/FrameClock.h"

#include "platform/Clock.h"
#include "platform/Env.h"

#include <cmath>
#include <mutex>

// Turns the wall clock or host time into the values a frame is drawn with: time, deltaTime, a
// clamped step and a beat clock. StartClock sets the origin for wall time, then each draw begins
// with AdvanceClock. UpdateFrameStep and AdvanceBeat each compare with a stamp they overwrite, so
// a second call in one draw measures against the first, not the previous frame.
void StartClock(FrameClock& c)
{
    c.startStamp = platform::WallClockNanos();
}

bool DemoClockOn()
{
    static std::once_flag once;
    static bool on = false;
    std::call_once(once, [] { on = platform::EnvExists("FX_DEMO_CLOCK"); });
    return on;
}

void AdvanceClock(FrameClock& c)
{
    bool demo = DemoClockOn();
    AdvanceClockWith(c, demo, demo ? 0 : platform::WallClockNanos());
}

void AdvanceClockWith(FrameClock& c, bool demoClock, int64_t wallNanos)
{
    // Wraps rather than overflowing after 2^31 draws.
    c.frame = int32_t(uint32_t(c.frame) + 1u);
    if (demoClock)
    {
        // Below 4096 a float still resolves about 0.24 ms. Host time 4097 becomes 1, and the
        // backward jump at the wrap gives a deltaTime of 0.
        double t = std::fmod(c.hostTime, 4096.0); // keeps the sign of host time
        if (!std::isfinite(t)) t = 0.0;
        c.time = float(t);
        float d = c.time - c.previousTime;
        if (d > 0.25f)
            c.deltaTime = 0.25f;
        else if (d > 0.0f)
            c.deltaTime = d;
        else
            c.deltaTime = 0.0f;
        c.previousTime = c.time;
    }
    else
    {
        // Subtracting as integers first keeps the precision that a float of the full epoch time
        // would lose.
        c.time = float(wallNanos - c.startStamp) / 1000000.0f / 1000.0f;
        c.deltaTime = c.time - c.previousTime;
        c.previousTime = c.time;
    }
}

float UpdateFrameStep(FrameClock& c)
{
    const double now = c.hostTime;
    if (c.frameStepStamp < 0.0 || c.frameStepStamp >= now || !std::isfinite(now))
    {
        c.frameStep = 1.0f / 60.0f;
    }
    else
    {
        double d = now - c.frameStepStamp;
        if (d < 0.004166666666666667)
            c.frameStep = 0.004166667f;
        else if (d > 0.06666666666666667)
            c.frameStep = 0.06666667f;
        else
            c.frameStep = float(d);
    }
    c.frameStepStamp = now;
    return c.frameStep;
}

float AdvanceBeat(FrameClock& c)
{
    // A fall from 0.95 to 0.05 counts, as 0.45 > 0.05; a small step back from 0.6 to 0.4 does not,
    // as 0.1 < 0.4.
    if (c.lastPhase - 0.5f > c.phase) c.beatCounter += 1.0f;
    c.lastPhase = c.phase;
    return c.beatCounter + c.phase;
}
