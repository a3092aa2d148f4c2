// Echo capture schedule, echo slot order and state step.
#include "pipeline/ServiceTiming.h"

#include <algorithm>

// Turns host times and counters into decisions without keeping any state: the caller stores the
// last times and write index and passes them in.
float EchoInterval(bool hasDelay, float delay, float historyInterval)
{
    if (!hasDelay) return historyInterval;
    return delay > kMinEchoDelay ? delay : kMinEchoDelay;
}

EchoCaptureDecision DecideEchoCapture(double now, double lastCapture, bool reallocated,
                                      double interval)
{
    if (lastCapture < 0.0) return {true, true};
    const double elapsed = now - lastCapture;
    if (elapsed < 0.0 || elapsed > 1.5 || reallocated) return {true, true};
    // Written as a negated less-than, so an elapsed time equal to the interval already captures.
    return {!(elapsed < interval), false};
}

int EchoSlotFor(int writeIndex, int count, int i)
{
    if (count <= 0) return 0;
    const int back = std::min(std::max(i, 0), count - 1);
    // The remainder can be negative: writeIndex 0, count 4, i 1 gives -2, which the next line
    // wraps to slot 2.
    const int slot = (writeIndex - 1 - back) % count;
    return slot < 0 ? slot + count : slot;
}

StateStepDecision DecideStateStep(double now, double lastTime, bool reallocated)
{
    const double elapsed = now - lastTime;
    if (lastTime < 0.0 || elapsed < 0.0 || elapsed > 1.0 || reallocated)
        return {true, 1.0f / 60.0f};
    return {false, float(std::min(std::max(elapsed, 1.0 / 240.0), 1.0 / 15.0))};
}
