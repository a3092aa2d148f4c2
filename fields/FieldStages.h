// The stages of the fields section, in frame order, and the per-frame factors they send.
#pragma once

#include <algorithm>
#include <cmath>

class FXBase;
struct FrameContext;

void RunMaskStage(FXBase& fx, const FrameContext& fc);
void RunMotionStage(FXBase& fx, const FrameContext& fc);
// Both physics stages with this frame's step and the "Inertia" value.
void RunPhysicsStage(FXBase& fx, const FrameContext& fc, float dt, float inertia);
void RunInertiaPass(FXBase& fx, const FrameContext& fc);

// A per-1/60 s decay factor clamped to [0, 0.999] and raised to 60 x dt (double precision).
inline float DecayPerStep(float perSixtieth, float dt)
{
    const double d = std::clamp(double(perSixtieth), 0.0, 0.999);
    return float(std::pow(d, double(60.0f * dt)));
}

// Share of the current mask taken per frame: 1 - (0.9 E)^(60 dt); exactly 1 for E <= 0.001.
inline float MaskSmoothingAmin(float edgeSmooth, float dt)
{
    if (!(edgeSmooth > 0.001f)) return 1.0f;
    return float(1.0 - std::pow(double(0.9f * edgeSmooth), double(60.0f * dt)));
}
