// The "debris" section: set-up for a render size, simulation, atlas and drawing of the pieces.
#pragma once

#include "debris/DebrisState.h"
#include "kit/GL.h"

#include <cstdint>

struct FrameContext;

// What a debris frame reads besides its own state.
struct DebrisFrameInputs
{
    float frameStep = 1.0f / 60.0f; // this frame's step
    float material = 0.0f;          // "Material"
    int32_t autoMaterial = 0;       // the effect's material for "Auto"
    float amount = 0.35f;           // "Debris"
    float inertia = 1.0f;           // "Inertia"
    float collide = 1.0f;           // "Collide"
    float ground = 1.0f;            // "Ground"
    GLuint physField = 0;
    GLuint maskField = 0;
    GLuint motionField = 0; // read only with the motion-field capability
    bool motionOn = false;
};

// Compiles the debris programs on first need, acquires the canvas at rW x rH and makes the state
// and atlas targets. False sends the frame down the scaled or direct path.
bool PrepareDebris(DebrisState& d, int rW, int rH);

// After the main pass drew into the canvas: simulation stages, atlas, then the pieces drawn over
// the canvas into the framebuffer that was bound when the frame began, with the host viewport.
void RunDebrisFrame(DebrisState& d, FrameContext& fc, const DebrisFrameInputs& in);

// Releases the programs, the ten targets and the canvas slot; resets sizes and the failure flag.
void ReleaseDebris(DebrisState& d);
