// Choosing the main program of a frame among the general one and its specialised texts.
#pragma once

class FXBase;
struct Program;
struct FrameContext;

// GL set-up: which switches can be fixed, and the program for the current parameter values.
// A failed compile is not fatal: the general program then serves that combination.
void PrepareMainVariants(FXBase& fx);

// Main pass, before its uniforms: puts the program for this frame's switches into the kit's
// `mainProgram` and makes it current. On a change it also sends the kit's clock and parameter
// uniforms, which the kit sent to the previous one. Never waits for the compiler.
void SelectMainProgram(FXBase& fx, const FrameContext& fc);

// Main pass in tiles: the program this frame's switches select with inertia off, for the tiles
// no displacement reaches, or nullptr while there is none. Call after SelectMainProgram. Starts
// its compile in the driver's background when nothing else compiles; never waits for it.
Program* StillProgram(FXBase& fx, const FrameContext& fc);

// GL set-up, after PrepareMainVariants: the still tiles' program it compiled, or nullptr.
Program* StillProgramAtSetUp(FXBase& fx);

// GL release: every program but the one in `mainProgram`, which the kit releases.
void ReleaseMainVariants(FXBase& fx);
