// The "fields" section: field-target allocation, mask, blurs, smoothing, motion and physics passes.
#pragma once

#include "kit/GL.h"

class FXBase;
struct FrameContext;

// Makes every field target this instance needs at 480 x fc.fieldH when the size changed or one is
// missing. False (with the stored field size reset to 0) when a target cannot be made.
bool AllocateFieldTargets(FXBase& fx, const FrameContext& fc);

// Mask, horizontal and vertical blur, mask smoothing, the motion field (with the capability),
// the frame step update, both physics stages and, when due, the inertia pass. Restores the
// host viewport.
void RunFieldPasses(FXBase& fx, FrameContext& fc);

// Textures the main pass binds; 0 when absent.
GLuint CurrentMaskField(const FXBase& fx);
GLuint CurrentMotionField(const FXBase& fx);
GLuint CurrentPhysicsField(const FXBase& fx);
GLuint InertiaFieldTexture(const FXBase& fx);

// Releases the field targets and resets the stored field size. Programs are released by ReleaseGL.
void ReleaseFieldTargets(FXBase& fx);
