// A ping-pong pair of render targets: read pair[index], write pair[index ^ 1], then flip.
#pragma once

#include "kit/RenderTarget.h"

struct PingPong
{
    RenderTarget target[2];
    int index = 0;

    RenderTarget& Current() { return target[index]; }
    const RenderTarget& Current() const { return target[index]; }
    RenderTarget& Next() { return target[index ^ 1]; }
    void Flip() { index ^= 1; }
    bool BothExist() const { return target[0].Exists() && target[1].Exists(); }
    void Release()
    {
        ReleaseTarget(target[0]);
        ReleaseTarget(target[1]);
    }
};

// Shader `warm` value of a warm-up counter: 0 while it is above 0, else 1.
inline float WarmValue(int counter)
{
    return counter > 0 ? 0.0f : 1.0f;
}
// After drawing: a positive counter counts down.
inline void CountDown(int& counter)
{
    if (counter > 0) --counter;
}
