// The framework's calls into the sections: each section gets its own state, the frame context
// and the values it reads; the parameters behind those values are looked up here.
#pragma once

#include "pipeline/Services.h"

class FXBase;
struct FrameContext;

// Field targets at the frame's field size; false when they cannot be made. Fresh fields restart
// the frame step.
bool AllocateFields(FXBase& fx, const FrameContext& fc);

// "stab": input stabilisation and motion history.
void RunStabilisationSection(FXBase& fx, FrameContext& fc);

// "fields": mask, blurs and smoothing, the motion field (with the capability), the frame step
// update, both physics stages and, when due, the inertia pass. Restores the host viewport.
void RunFieldsSection(FXBase& fx, FrameContext& fc);

// "hist", "pre" and "state", each only when the effect enabled it.
void RunEchoSection(FXBase& fx, FrameContext& fc);
void RunPreSection(FXBase& fx, FrameContext& fc);
void RunStateSection(FXBase& fx, FrameContext& fc);

// The services the effect switched on.
ServicesOn ServicesOf(const FXBase& fx);

// "debris": simulation, atlas and the pieces over the canvas.
void RunDebrisSection(FXBase& fx, FrameContext& fc);
