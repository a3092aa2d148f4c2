// The stages of the fields section, in frame order, the values each reads and the per-frame
// factors they send.
#pragma once

#include "gpu/StepFactors.h"
#include "kit/GL.h"

#include <cmath>

struct FrameContext;
struct MaskFieldState;
struct MotionFieldState;
struct PhysicsFieldState;

struct MaskInputs
{
    float frameStep = 1.0f / 60.0f; // the previous frame's step
};

struct MotionInputs
{
    float sens = 0.6f;              // "Motion_Sens"
    float decay = 0.92f;            // "Motion_Decay", per 1/60 s
    float frameStep = 1.0f / 60.0f; // the previous frame's step
};

struct PhysicsInputs
{
    GLuint maskField = 0;    // the published mask field
    float dt = 1.0f / 60.0f; // this frame's step
    float inertia = 1.0f;    // "Inertia"
};

void RunMaskStage(MaskFieldState& m, const FrameContext& fc, const MaskInputs& in);
void RunMotionStage(MotionFieldState& s, const FrameContext& fc, const MotionInputs& in);
// Both physics stages.
void RunPhysicsStage(PhysicsFieldState& s, const FrameContext& fc, const PhysicsInputs& in);
void RunInertiaPass(PhysicsFieldState& s, const FrameContext& fc);

// GL set-up: the gradient pass and the physics text that reads its target. Not fatal: without
// them the flow window takes its own signal taps.
bool CompileGradientPrograms(PhysicsFieldState& s);
// GL set-up: the signal pass and the physics text that reads its target. Not fatal either.
bool CompileSignalPrograms(PhysicsFieldState& s);

// Share of the current mask taken per frame: 1 - (0.9 E)^(60 dt); exactly 1 for E <= 0.001.
inline float MaskSmoothingAmin(float edgeSmooth, float dt)
{
    if (!(edgeSmooth > 0.001f)) return 1.0f;
    return float(1.0 - std::pow(double(0.9f * edgeSmooth), double(60.0f * dt)));
}
