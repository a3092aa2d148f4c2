// The blit of a scaled frame in tiles: a tile of the host viewport whose bilinear taps can only
// read texels of the main pass's clear tiles is written transparent black without a tap.
#pragma once

#include "framework/BlitTileState.h"
#include "framework/MainTileState.h"
#include "gpu/FrameContext.h"

// GL set-up, after the main tiles: compiles the two programs. False leaves the blit one quad.
bool PrepareBlitTiles(BlitTileState& b);

// Draws the scaled target `source` (bound on unit 0, width x height texels) into the host viewport
// in tiles when this frame's main tiles cover it and its clear tiles were left out on the cleared
// target, so that they hold transparent black. False (nothing drawn) otherwise: the caller draws
// the quad. Restores what it binds.
bool DrawBlitTiles(BlitTileState& b, MainTileState& t, const FrameContext& fc, int width,
                   int height);

// GL set-up: draws both programs once (gpu/WarmUp), with `mask` standing in for the main pass's
// tile mask.
struct WarmUpKit;
struct WarmSampler;
void WarmUpBlitTiles(BlitTileState& b, WarmUpKit& kit, const WarmSampler& mask, bool points);

void ReleaseBlitTiles(BlitTileState& b);
