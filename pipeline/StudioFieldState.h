// Per-instance state of the studio look's gradient target.
#pragma once

#include "kit/Program.h"
#include "kit/RenderTarget.h"

struct StudioFieldState
{
    // Off: the main program takes the four relief taps itself (tests compare the two). Read at GL
    // set-up, where it picks the main program's text.
    bool inField = true;
    RenderTarget target; // RGBA32F at the analysis-field size
    RenderTarget wide;   // R32F at the analysis-field size: the field's wide blur alone
    RenderTarget flat;   // 1 x 1 zeros: what the main pass reads when the passes cannot run
    Program program;
    Program wideProgram;
    bool failed = false; // program or target could not be made; retried after the GL release
};
