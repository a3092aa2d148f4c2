// The main pass in tiles: where no displacement reaches, the main program without inertia draws.
#pragma once

#include "framework/MainTileState.h"
#include "gpu/FrameContext.h"

// The main pass takes nine taps of the displacement field at every pixel, and below 0.0015 the
// displacement moves nothing. A tile whose taps can only read shorter ones draws the same pixels
// with the program for inertia off; on a software rasteriser that halves the main pass where the
// picture is still.

// GL set-up: compiles the two small programs and makes the vertex array. False leaves tiles off.
bool PrepareMainTiles(MainTileState& t);

// Marks the tiles of a width x height main pass whose pixels may be displaced. `resolution` is
// what the main program's `resolution` holds (its taps reach 0.04 of the height, scaled by height
// over width across). Binds its own targets; the caller restores the viewport. False when the grid
// cannot be made: the frame then draws one quad.
bool RunMainTiles(MainTileState& t, const FrameContext& fc, GLuint displacement, int width,
                  int height, float resolutionX, float resolutionY);

// Sets the vertex text's uniforms on the current program p: kind 0 draws the quad, 1 the tiles no
// displacement reaches, 2 the others.
void SetTileUniforms(const MainTileState& t, Program& p, int kind);

// Draws the tiles of the kind set on the current program; restores the vertex array and the
// texture of the mask unit.
void DrawMainTiles(const MainTileState& t);

// GL set-up: draws the block and tile programs once (gpu/WarmUp).
struct WarmUpKit;
void WarmUpMainTiles(MainTileState& t, WarmUpKit& kit);

void ReleaseMainTiles(MainTileState& t);
