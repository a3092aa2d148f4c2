// The mask stage's two blurs: one quad each, culled to the tiles a non-zero mask texel can reach.
#pragma once

#include "fields/FieldState.h"
#include "gpu/FrameContext.h"

// The blur carries the centre's r and a through and writes two weighted sums of its taps, so
// where every tap reads zero it writes zero. Over transparent areas of a person mask (Scope
// "Person") most of the field is zero. A small pass marks the 16x16-texel tiles of the mask
// pass's output holding a non-zero texel; the tiles' depths then let each blur's quad shade only
// the tiles with a marked tile within its reach: along x for the horizontal blur (its target
// cleared first), along both axes for the vertical one, whose target, the mask pass's output,
// already holds zeros in every tile it leaves out. The quad and its program are the same as
// without culling, so a texel drawn takes its taps where it always did, to the bit. With Scope
// "Full Frame" the mask is 1 everywhere and every tile draws.

// GL set-up, after the blur program: the tile programs and the vertex array. False leaves both
// blurs unculled.
bool PrepareMaskBlurTiles(MaskFieldState& m);
// With the field targets, after m.field and m.scratch are made: the depth buffer and the two
// framebuffers. False leaves both blurs unculled.
bool MakeBlurTileTargets(MaskFieldState& m);
void ReleaseBlurTileTargets(MaskFieldState& m);

// Blurs m.field along x into m.scratch and m.scratch along y back into m.field.
void RunMaskBlurs(MaskFieldState& m, const FrameContext& fc);

void ReleaseMaskBlurTiles(MaskFieldState& m);
