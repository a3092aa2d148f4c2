// The "fields" section's targets: allocation, release and the textures other passes read. The
// stages themselves are in FieldStages.h; the framework runs them in frame order.
#pragma once

#include "fields/FieldState.h"
#include "kit/GL.h"

struct FrameContext;

// The fields an effect's capabilities add to the mask and physics fields.
struct FieldCapabilities
{
    bool motion = false;  // the motion pair
    bool inertia = false; // the inertia target
};

enum class FieldAllocation
{
    Kept,   // every target exists at the size
    Made,   // (re)made and cleared: the fields start over
    Failed, // a target could not be made; the stored size is back to 0
};

// Texels the gradient target reaches past each edge of the field: the flow window's reach.
constexpr int kGradientMargin = 3;

// Makes every field target at 480 x fc.fieldH when the size changed or one is missing.
FieldAllocation AllocateFieldTargets(MaskFieldState& mask, MotionFieldState& motion,
                                     PhysicsFieldState& physics, FieldSize& size,
                                     FieldCapabilities caps, const FrameContext& fc);

// Textures the later passes bind; 0 when absent.
GLuint CurrentMaskField(const MaskFieldState& m);
GLuint CurrentMotionField(const MotionFieldState& s);
GLuint CurrentPhysicsField(const PhysicsFieldState& s);
GLuint InertiaFieldTexture(const PhysicsFieldState& s);
GLuint DisplacementFieldTexture(const PhysicsFieldState& s); // 0 on the reference path

// Releases the field targets and resets the stored size. Programs are released with the GL.
void ReleaseFieldTargets(MaskFieldState& mask, MotionFieldState& motion, PhysicsFieldState& physics,
                         FieldSize& size);
