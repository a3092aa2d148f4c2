// Debris set-up pieces below PrepareDebris, callable on their own (tests drive the passes).
#pragma once

struct DebrisState;

// Compiles the simulation, drawing and atlas programs when missing. A failure releases all three
// and sets the failure flag; once set, nothing is compiled until ReleaseDebris.
bool CompileDebrisPrograms(DebrisState& d);

// Makes the four state pairs and the atlas pair when any is missing, cleared to 0 (all pieces
// dead). Restores the viewport it found. False on the first creation failure.
bool EnsureDebrisTargets(DebrisState& d);

// Releases the programs and the ten targets; keeps the canvas slot.
void ReleaseDebrisResources(DebrisState& d);
