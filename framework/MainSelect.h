// Choosing the main program of a frame among the general one and its specialised texts.
#pragma once

class FXBase;
struct FrameContext;

// GL set-up: which switches can be fixed, and the program for the current parameter values.
// A failed compile is not fatal: the general program then serves that combination.
void PrepareMainVariants(FXBase& fx);

// Main pass, before its uniforms: puts the program for this frame's switches into the kit's
// `mainProgram` and makes it current. On a change it also sends the kit's clock and parameter
// uniforms, which the kit sent to the previous one. Never waits for the compiler.
void SelectMainProgram(FXBase& fx, const FrameContext& fc);

// GL release: every program but the one in `mainProgram`, which the kit releases.
void ReleaseMainVariants(FXBase& fx);
