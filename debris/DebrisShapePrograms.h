// Drawing programs with the material's shape family as a constant: the shading body runs one
// shape's code instead of all nine, masked. Made in the driver's background; the general drawing
// program draws until one is complete, so no frame waits for a compiler.
#pragma once

struct DebrisState;
struct Program;

// True when frames draw with per-shape programs: over the tile lists, unless the tests ask for
// the general program.
bool UsesShapePrograms(const DebrisState& d);

// GL set-up: the program of `shape` (-1: none yet), handed to the driver's background compile when
// `background`, else compiled at once. Without background compiles no shape program is made
// after set-up.
void PrepareShapeProgram(DebrisState& d, int shape, bool background);

// A frame's drawing program for `shape`: its own once complete, else the general one. A shape
// without a program that has held for kShapeSettleFrames frames starts its compile (one at a
// time); later frames poll it without waiting. A failed compile leaves the general program.
Program& DrawProgramFor(DebrisState& d, int shape);

// Deletes the programs and a compile in flight.
void ReleaseShapePrograms(DebrisState& d);
