// Every faster path's switch set to its reference path: what tools/paths.sh (through the test
// plugin ReferenceGlimmark) and the tolerance tests hold the shipped paths against.
#pragma once

#include "framework/FXBase.h"

// Before the GL set-up.
inline void UseReferencePaths(FXBase& fx)
{
    fx.variants.enabled = false;
    fx.physics.splitStages = true;
    fx.physics.signalTarget = false;
    fx.physics.displacementTarget = false;
    fx.debris.splitStages = true;
    fx.debris.piecesFromTextures = true;
    fx.debris.everyPieceAtEveryPixel = true;
    fx.debris.looseReach = true;
    fx.debris.oneDrawProgram = true;
    fx.stab.historyInOnePass = true;
    fx.studio.inField = false;
    fx.tiles.enabled = false;
    fx.tiles.drawClear = true;
    fx.physics.quietTiles = false;
    fx.stab.tiles.enabled = false;
    fx.mask.blurTiles = false;
    fx.blitTiles.enabled = false;
}
