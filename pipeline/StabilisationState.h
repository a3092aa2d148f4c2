// Per-instance state of input stabilisation and motion history.
#pragma once

#include "gpu/MultiTarget.h"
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
    RenderTarget noHistory; // 3 x 3 transparent black: revealField while no history target exists
    Program stabProgram;
    Program historyProgram;
    ProgramCompile historyCompile; // started at GL set-up, taken by the first history frame
    bool historyProgramFailed = false;

    // The history in two draws: this frame's raw motion once per texel into its own target, then
    // the trail counting it by texel (23 filtered taps per texel down to 14 texel reads).
    // On: one pass evaluates the raw motion at all nine taps (tests compare the two; the pixels
    // are the same).
    bool historyInOnePass = false;
    RenderTarget motionRaw;
    Program rawProgram; // the stabilisation with the raw motion, or the raw motion alone
    ProgramCompile rawCompile;

    // The two-draw history's raw motion comes out of the stabilisation draw as a second target
    // (stabRaw[k] writes stab target k and motionRaw), one full-size draw fewer. On: the raw
    // motion in a draw of its own, reading both stabilisation targets (the pixels are the same).
    bool rawInOwnPass = false;
    MultiTarget stabRaw[2];
};
