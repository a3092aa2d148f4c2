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

// The drawing program over the tiles whose lists name a piece (kDebrisTileVS), the quad's six
// vertices per tile; restores the vertex array binding.
void DrawListedTiles(const Quad& quad, int vw, int vh);

// The list pass, after the piece block is filled and bound. Restores the framebuffers, viewport
// and program it found.
void DrawPieceTiles(DebrisState& d, const Quad& quad, float aspect, int vw, int vh);
