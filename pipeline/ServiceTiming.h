// When the echo ring captures and how the state pass steps: pure rules on host time.
#pragma once

// Smallest capture interval a "Delay" parameter can ask for.
constexpr float kMinEchoDelay = 0.02f;

// The capture interval: "Delay" (when present) raised to 0.02, else the effect's interval.
float EchoInterval(bool hasDelay, float delay, float historyInterval);

struct EchoCaptureDecision
{
    bool capture = false; // write now
    bool forced = false;  // write every slot
};

// lastCapture < 0 means none. A first capture, time going backwards, a pause over 1.5 s or a
// reallocated ring force a capture of every slot; otherwise one slot once the interval passed.
EchoCaptureDecision DecideEchoCapture(double now, double lastCapture, bool reallocated,
                                      double interval);

// Slot shown as echoTex<i>: newest first, indices past the count repeat the oldest slot.
int EchoSlotFor(int writeIndex, int count, int i);

struct StateStepDecision
{
    bool reset = false; // clear both targets
    float step = 1.0f / 60.0f;
};

// lastTime < 0 means none. Resets on the first update, time going backwards, a pause over 1 s
// or a reallocated pair (step 1/60); else the elapsed time clamped to [1/240, 1/15].
StateStepDecision DecideStateStep(double now, double lastTime, bool reallocated);
