// Screen-tile piece lists: per 16 x 16 output pixels, the pieces that can reach or shadow them.
#pragma once

#include "kit/GL.h"

struct DebrisState;
struct Program;
struct Quad;

constexpr int kPieceTile = 16; // output pixels per tile side; TILE in the drawing text

// True when the drawing pass reads tile lists: the piece block without the all-pieces reference.
bool UsesPieceTiles(const DebrisState& d);

// Makes the RGBA32UI list target for a viewport of vw x vh: ceil(vw / 16) x 2 ceil(vh / 16),
// reach lists below, shadow lists above. Made again when the grid changes; a size that failed is
// not tried again until another size comes. False leaves the drawing pass on every piece.
bool EnsurePieceTiles(DebrisState& d, int vw, int vh);
// The list target's size for a vw x vh viewport.
void PieceTilesSize(int vw, int vh, int& width, int& height);
void ReleasePieceTiles(DebrisState& d);

// viewOrigin and viewSize of the drawing texts, and tileGrid, on the current program p.
void SendView(Program& p, const GLint viewport[4]);

// The drawing program p (current) over the tiles of a vw x vh viewport whose lists name a piece
// (kDebrisTileVS): with `points`, each whole tile one point and the part tiles of the last column
// and row the quad's two triangles; else every tile two triangles. True when points were drawn.
// Restores the vertex array binding and the program point size switch.
bool DrawListedTiles(Program& p, const Quad& quad, int vw, int vh, bool points);
// The viewport-sized quad of the all-pieces reference (tileAll set on p).
void DrawEveryPieceQuad(Program& p, const Quad& quad);
// Whether the driver draws points of kPieceTile pixels; asked once per state.
bool DrawsTilePoints(DebrisState& d);

// The list pass, after the piece block is filled and bound. Restores the framebuffers, viewport
// and program it found.
void DrawPieceTiles(DebrisState& d, const Quad& quad, float aspect, int vw, int vh);
