// Per-instance state of the scaled frame's blit in tiles: its two programs and switches.
#pragma once

#include "kit/Program.h"

struct BlitTileState
{
    // The blit's tap by window position, and transparent black, both over the host viewport's
    // 64-pixel tiles (framework/kBlitTilesVS).
    Program blit, black;
    bool ready = false; // both programs made at GL set-up
    // Off: the scaled target is blitted as one quad (tests compare the two).
    bool enabled = true;
    bool drewTiles = false; // the last scaled frame's blit drew in tiles
    // What the black tiles write: transparent black; tests paint them to see where they are.
    float blackColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
