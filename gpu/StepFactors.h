// Factors given per 1/60 s, raised to a frame step.
#pragma once

#include <algorithm>
#include <cmath>

// A per-1/60 s decay factor clamped to [0, 0.999] and raised to 60 x dt (double precision).
inline float DecayPerStep(float perSixtieth, float dt)
{
    const double d = std::clamp(double(perSixtieth), 0.0, 0.999);
    return float(std::pow(d, double(60.0f * dt)));
}
