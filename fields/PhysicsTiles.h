// The physics pass in tiles: the flow window left out where the signal is too flat to change a
// texel.
#pragma once

#include "fields/FieldState.h"
#include "gpu/FrameContext.h"

// The window's result enters a texel only through conf, which is 0 until the window's trace (the
// weighted sum of its squared signal gradients) passes 20. Where the signal around a tile is flat
// enough to keep the trace below that, the physics text without the window gives the same values;
// a flat picture (transparent or uniform areas) then skips about 125 of the pass's 144 taps per
// texel.

// GL set-up, after the signal programs: the mask program, the text without the window and the
// vertex array. False leaves the pass one quad.
bool PreparePhysicsTiles(PhysicsFieldState& s);

// Marks the tiles whose texels the window may change, from the mask field the window reads.
// Binds its own target; the caller restores the viewport. False when the tiles cannot be used
// this frame: the pass is then one quad.
bool RunQuietTiles(PhysicsFieldState& s, const FrameContext& fc, GLuint maskField);

// The current program's tile uniforms (classes 0: the quad; bit 0 the quiet tiles, bit 1 the
// others) and, for tiles, the mask on `unit`.
void SetPhysicsTileUniforms(const PhysicsFieldState& s, Program& p, unsigned classes, int unit);

// Draws the tiles of the classes set on the current program p (whole tiles as points where the
// driver allows, gpu/TileDraw); restores the vertex array.
void DrawPhysicsTiles(PhysicsFieldState& s, Program& p);

void ReleasePhysicsTiles(PhysicsFieldState& s);
