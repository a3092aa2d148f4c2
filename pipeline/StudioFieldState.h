// Per-instance state of the studio look's gradient target.
#pragma once

#include "kit/Program.h"
#include "kit/RenderTarget.h"

struct StudioFieldState
{
    // Off: the main program takes the four relief taps itself (tests compare the two). Read at GL
    // set-up, where it picks the main program's text.
    bool inField = true;
    // Off (with inField): the contour and shadow taps are six one-channel taps of `wide`, and the
    // highlights' powers go through pow() (tests compare the two). Read at GL set-up.
    bool packedTaps = true;
    RenderTarget target; // RGBA32F at the analysis-field size
    // With packedTaps RGBA32F, 6 texels wider than the field: the x contour taps and the shadow
    // taps laid out for one filtered tap; without, R32F at the field size: the wide blur alone.
    RenderTarget wide;
    RenderTarget tall; // with packedTaps, RG32F 6 texels taller than the field: the y contour taps
    RenderTarget flat; // 1 x 1 zeros: what the main pass reads when the passes cannot run
    Program program;
    Program wideProgram;
    Program tallProgram; // with packedTaps
    bool failed = false; // program or target could not be made; retried after the GL release
};
