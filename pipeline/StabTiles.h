// The stabilisation and history passes in tiles: the block masks of the input and of each target,
// and the tiled draws.
#pragma once

#include "gpu/FieldPass.h"
#include "gpu/WarmUp.h"
#include "pipeline/StabilisationState.h"

struct FrameContext;

// GL set-up: the mask programs and the vertex array. False leaves both passes one quad.
bool PrepareStabTiles(StabTileState& t);

// After the pair is made (cleared) at width x height: the masks at its size, all unknown.
void ResizeStabTiles(StabTileState& t, int width, int height);

// Every mask unknown: a target was made again or drawn without its mask.
void ForgetStabTiles(StabTileState& t);

// How this frame draws. `mode`: 0 the masks cannot be followed this frame, 1 the stabilisation
// alone, 2 with the history (its raw motion drawn with the stabilisation, a threshold above 0).
struct StabTilePlan
{
    bool follow = false;      // the masks are kept up with this frame's draws
    bool inputBlocks = false; // t.inputBlocks holds this frame's input
    bool stabTiles = false;   // the stabilisation draws in tiles
};

// Before the stabilisation draw, with the pair's size: the input's mask when the input is read by
// texel (its base level at the pair's size, no mipmaps or anisotropy).
StabTilePlan PlanStabTiles(StabTileState& t, const FrameContext& fc, int mode, int width,
                           int height);

// Inside the pass's FieldPass over the pair's width x height: the tiles where any of the four
// masks is marked (over the tile and `dilate` blocks around it), or the quad without `tiles`.
void DrawStabPass(FieldPass& pass, StabTileState& t, const FrameContext& fc, bool tiles,
                  const GLuint (&masks)[4], int dilate, int width, int height);

// After the stabilisation draw into stab.target[next] (before the flip).
void MarkStabilised(StabilisationState& s, const FrameContext& fc, const StabTilePlan& plan);

// The mask of stab.target[k] when it is known, else 0.
GLuint StabilisedBlocks(const StabTileState& t, int k);

// Whether the history draws in tiles this frame (after MarkStabilised and the flip).
bool HistoryTiles(const StabilisationState& s, const StabTilePlan& plan);

// After the history draw into history.target[next] (before the flip).
void MarkHistory(StabilisationState& s, const FrameContext& fc, const StabTilePlan& plan);

// What the warm-up of a pass drawing in tiles binds besides its own samplers: the four masks at
// the blocks' sides for an input of width x height; none without tiles.
struct TileWarmUp
{
    bool on = false;
    bool points = false;
    int side[2] = {3, 3};
};
TileWarmUp StabTilesWarmUp(const StabTileState& t, int width, int height);

// p drawn as one quad (its masks read unit 0) and, with tiles, once more with the masks and as a
// point where tiles are points; `outputs` RGBA8 targets.
void WarmUpStabPass(WarmUpKit& kit, Program& p, const TileWarmUp& tiles,
                    std::initializer_list<WarmSampler> samplers, int outputs);

// The mask programs, for an input of width x height.
void WarmUpStabTiles(StabTileState& t, WarmUpKit& kit, int width, int height);

void ReleaseStabTiles(StabTileState& t);
