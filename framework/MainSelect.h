// Choosing the main program of a frame among the general one and its specialised texts.
#pragma once

class FXBase;
struct MainVariantState;
struct Program;
struct FrameContext;

// GL set-up: which switches can be fixed, and the program for the current parameter values.
// A failed compile is not fatal: the general program then serves that combination.
void PrepareMainVariants(FXBase& fx);

// Frame start, before any pass is drawn: takes the background compiles the driver has finished,
// and hands it the frame's combination once it has held for three frames, with the programs of
// its tiles (or those still missing of the combination in use). Never waits for the compiler. At
// the start, so that a driver that works through what is queued before it takes a new program does
// so with nothing queued.
void StartMainCompiles(FXBase& fx, const FrameContext& fc);

// Main pass, before its uniforms: puts the program for this frame's switches into the kit's
// `mainProgram` and makes it current. On a change it also sends the kit's clock and parameter
// uniforms, which the kit sent to the previous one. Never waits for the compiler.
void SelectMainProgram(FXBase& fx, const FrameContext& fc);

// The main pass in tiles sorts its tiles into classes: bit 0 set where a displacement may reach
// the tile, bit 1 where the studio look's edge tube may show; class 4 (kClearClass) where the
// effect's output is transparent black and the look adds nothing.
constexpr int kTileClasses = 5;
constexpr int kClearClass = 4;

// Main pass in tiles, after SelectMainProgram: for each tile class, the program for this frame's
// switches with what cannot show there left out (while the general program serves the frame, its
// member without it), or nullptr where that is the frame's own program or not compiled yet.
// False when every class draws with the frame's program.
bool TilePrograms(FXBase& fx, const FrameContext& fc, Program* out[kTileClasses]);

// After TilePrograms gave the clear class a program: true when that program writes transparent
// black at every pixel this frame (the clear text, with the blend with the host's input at the
// effect's end and no brand), so a target already clear needs no draw of those tiles.
bool ClearTilesWriteNothing(const FXBase& fx, const FrameContext& fc);

// Takes the general program's members the driver has finished compiling; never waits.
void CollectMembers(MainVariantState& v);

// GL set-up, after PrepareMainVariants: the compiled programs other than the one in use (the
// tiles' programs it made), up to kTileClasses; returns how many.
int TileProgramsAtSetUp(FXBase& fx, Program* out[kTileClasses]);

// GL release: every program but the one in `mainProgram`, which the kit releases.
void ReleaseMainVariants(FXBase& fx);
