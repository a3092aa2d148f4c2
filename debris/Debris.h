// The "debris" section: set-up for a render size, simulation, atlas and drawing of the pieces.
#pragma once

#include "kit/GL.h"

class FXBase;
struct FrameContext;

// Compiles the debris programs on first need, acquires the canvas at rW x rH and makes the state
// and atlas targets. False sends the frame down the scaled or direct path.
bool PrepareDebris(FXBase& fx, int rW, int rH);

// After the main pass drew into the canvas: simulation stages, atlas, then the pieces drawn over
// the canvas into the framebuffer that was bound when the frame began, with the host viewport.
void RunDebrisFrame(FXBase& fx, FrameContext& fc);

// Releases the programs, the ten targets and the canvas slot; resets sizes and the failure flag.
void ReleaseDebris(FXBase& fx);
