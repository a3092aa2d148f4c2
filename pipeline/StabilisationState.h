// Per-instance state of input stabilisation and motion history.
#pragma once

#include "gpu/PingPong.h"
#include "kit/Program.h"
#include "kit/ProgramCompile.h"

struct StabilisationState
{
    bool active = false;        // stabilisation requested in the previous frame
    bool historyActive = false; // motion history requested in the previous frame
    PingPong stab;
    int width = 0, height = 0; // stabilisation size
    int stabWarm = 2;
    PingPong history;
    int historyWarm = 2;
    RenderTarget noHistory; // 1 x 1 transparent black: revealField while no history target exists
    Program stabProgram;
    Program historyProgram;
    ProgramCompile historyCompile; // started at GL set-up, taken by the first history frame
    bool historyProgramFailed = false;

    // The history in two draws: this frame's raw motion once per texel into an R8 target, then
    // the trail counting it in four gathers (23 filtered taps per texel down to 2 + 9 plain ones).
    // On: one pass evaluates the raw motion at all nine taps (tests compare the two; the pixels
    // are the same).
    bool historyInOnePass = false;
    RenderTarget motionRaw;
    Program rawProgram;
    ProgramCompile rawCompile;
};
