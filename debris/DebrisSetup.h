// Debris set-up pieces below PrepareDebris, callable on their own (tests drive the passes).
#pragma once

struct DebrisState;
struct WarmUpKit;

// GL set-up: the simulation, drawing, geometry, list and canvas programs and the drawing program
// of `shape` (the set-up material's shape family, -1 for none), handed to the driver's background
// compile when `background`, else compiled at once.
void PrepareDebrisPrograms(DebrisState& d, bool background, int shape = -1);

// True once the programs are ready. Compiles started at set-up are polled and never waited for
// (false while any runs); with none started, compiles the missing programs at once. A failure
// releases all of them and sets the failure flag; once set, nothing is compiled until
// ReleaseDebris.
bool CompileDebrisPrograms(DebrisState& d);

// GL set-up: the debris programs drawn once with the formats of a debris frame at a vw x vh
// viewport (gpu/WarmUp.h). Compiles in the driver's background are polled, never waited for; one
// still running is left to the first debris frame.
void WarmUpDebris(DebrisState& d, WarmUpKit& kit, int vw, int vh);

// Makes the four state pairs and the atlas pair when any is missing, cleared to 0 (all pieces
// dead). Restores the viewport it found. False on the first creation failure.
bool EnsureDebrisTargets(DebrisState& d);

// Releases the programs and the ten targets; keeps the canvas slot.
void ReleaseDebrisResources(DebrisState& d);
