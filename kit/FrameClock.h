// Per-instance frame clock, host time, tempo and bar phase; frame step and beat counter rules.
#pragma once

#include <cstdint>

struct FrameClock
{
    double hostTime = 0.0;
    float bpm = 120.0f;
    float phase = 0.0f;
    int32_t frame = 0;
    float time = 0.0f;
    float deltaTime = 0.0f;
    float previousTime = 0.0f;
    int64_t startStamp = 0; // wall clock at construction, ns since the Unix epoch
    float beatCounter = 0.0f;
    float lastPhase = 0.0f;
    double frameStepStamp = -1.0; // host time of the last frame step; negative means none
    float frameStep = 1.0f / 60.0f;
};

// Starts the clock: records the wall clock as the start stamp.
void StartClock(FrameClock& c);

// First step of every draw: frame counter, time and deltaTime from the wall clock or, with
// FX_DEMO_CLOCK, from the host clock.
void AdvanceClock(FrameClock& c);
// The same with the switch and the wall clock given (for tests).
void AdvanceClockWith(FrameClock& c, bool demoClock, int64_t wallNanos);

// Whether FX_DEMO_CLOCK existed at the first clock update of the process.
bool DemoClockOn();

// Frame step, once per draw before the physics stages: host-time based, clamped to
// [1/240, 1/15], 1/60 without an earlier stamp. Returns the new step.
float UpdateFrameStep(FrameClock& c);

// Main pass only: counts a bar when the phase falls by more than half a bar. Returns beatClock.
float AdvanceBeat(FrameClock& c);
// beatClock for passes that run before the main pass: the counter is not advanced.
inline float CurrentBeatClock(const FrameClock& c)
{
    return c.beatCounter + c.phase;
}
