// Drawing a grid of square tiles with one program: each tile wholly inside the viewport one point
// of the tile's side, the part tiles of the last column and row two triangles each.
#pragma once

#include "kit/Program.h"

// How the program's vertex text counts its tiles: gl_VertexID (six vertices a triangle tile, one a
// point) with no vertex array, or gl_InstanceID over the bound quad's six vertices (one a point).
enum class TileVertices
{
    PerVertex,
    PerInstance
};

// Whether the driver draws points of `side` pixels; a query, for set-up.
bool DriverDrawsPointsOf(int side);

// The program point size switch on for the scope's life, as it was found afterwards.
class ProgramPointSizeOn
{
public:
    ProgramPointSizeOn();
    ~ProgramPointSizeOn();
    ProgramPointSizeOn(const ProgramPointSizeOn&) = delete;
    ProgramPointSizeOn& operator=(const ProgramPointSizeOn&) = delete;

private:
    bool wasOn;
};

// The tiles of a width x height viewport with the current program p. Its vertex text reads tile n
// of each draw as fxTileSpan.xy + (n % fxTileSpan.z, n / fxTileSpan.z) (an ivec4), and with
// fxTileSpan.w set makes it one point of `side` pixels at the tile's centre, the size from the
// program; a point has no diagonal, along which a rasteriser shades the blocks of both triangles.
// A point's square may reach past the viewport on some drivers and is dropped on others when its
// centre is outside, so only whole tiles are points. Without `points` every tile is two
// triangles. True when points were drawn; restores the program point size switch. The caller
// binds the vertex array.
bool DrawTiles(Program& p, int width, int height, int side, bool points, TileVertices v);
