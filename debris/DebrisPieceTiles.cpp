// Screen-tile piece lists: the list target's lifetime and the pass that fills it.
#include "debris/DebrisPieceTiles.h"

#include "debris/DebrisState.h"
#include "gpu/TileDraw.h"
#include "kit/Quad.h"
#include "kit/Scopes.h"

#include <cmath>

namespace
{
// Sorts the pieces into screen tiles, so that the drawing pass visits only tiles with something to
// show. A size is rounded up to whole tiles: 1080 pixels give (1080 + 15) / 16 = 68 rows, the last
// one partly outside. EnsurePieceTiles sizes the list target, DrawPieceTiles fills it from the
// bound piece block, and DrawListedTiles then draws from it. If the target can't be made,
// DrawEveryPieceQuad covers the viewport instead.
int Tiles(int pixels)
{
    return (pixels + kPieceTile - 1) / kPieceTile;
}
} // namespace

void SendView(Program& p, const GLint viewport[4])
{
    SetUniform2f(p, "viewOrigin", float(viewport[0]), float(viewport[1]));
    SetUniform2f(p, "viewSize", float(viewport[2]), float(viewport[3]));
    const GLint loc = p.Location("tileGrid");
    // glUniform2i writes to the program in use, so p must be current. Texts that don't use
    // tileGrid have no location and skip it.
    if (loc >= 0) glUniform2i(loc, Tiles(viewport[2]), Tiles(viewport[3]));
}

bool DrawListedTiles(Program& p, const Quad& quad, int vw, int vh, bool points)
{
    if (!quad.vertexArray) return false;
    GLint previous = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previous);
    glBindVertexArray(quad.vertexArray);
    // The request may be turned down: the value returned is what DrawTiles reports, not what was
    // asked.
    points = DrawTiles(p, vw, vh, kPieceTile, points, TileVertices::PerInstance);
    glBindVertexArray(GLuint(previous));
    return points;
}

void DrawEveryPieceQuad(Program& p, const Quad& quad)
{
    if (!quad.vertexArray) return;
    GLint previous = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previous);
    glBindVertexArray(quad.vertexArray);
    DrawTiles(p, 1, 1, 1, false, TileVertices::PerInstance); // tileAll: instance 0 covers it
    glBindVertexArray(GLuint(previous));
}

bool DrawsTilePoints(DebrisState& d)
{
    // A negative pointsAsked means the driver hasn't been asked yet. The answer is kept as 0 or 1,
    // while tileQuads is looked at on each call and can overrule it without losing the answer.
    if (d.pointsAsked < 0) d.pointsAsked = DriverDrawsPointsOf(kPieceTile) ? 1 : 0;
    return !d.tileQuads && d.pointsAsked == 1;
}

// Also picks the shader texts at compile time, so these two switches must keep their values
// between compiling the programs and drawing with them.
bool UsesPieceTiles(const DebrisState& d)
{
    return !d.piecesFromTextures && !d.everyPieceAtEveryPixel;
}

bool EnsurePieceTiles(DebrisState& d, int vw, int vh)
{
    if (vw <= 0 || vh <= 0) return false;
    const int cols = Tiles(vw), rows = Tiles(vh);
    // Compares tiles, not pixels: going from 1920 to 1910 wide still gives 120 columns and keeps
    // the target.
    if (d.pieceTiles.Exists() && d.pieceTiles.width == cols && d.pieceTiles.height == 2 * rows)
        return true;
    // A failed size is remembered in pixels. The cleared value 0 can't match, because vw and vh
    // are positive here.
    if (d.tilesFailedW == vw && d.tilesFailedH == vh) return false;
    ReleaseTarget(d.pieceTiles);
    if (CreateTarget(d.pieceTiles, cols, 2 * rows, GL_RGBA32UI))
    {
        d.tilesFailedW = d.tilesFailedH = 0;
        return true;
    }
    d.tilesFailedW = vw;
    d.tilesFailedH = vh;
    return false;
}

void PieceTilesSize(int vw, int vh, int& width, int& height)
{
    width = Tiles(vw);
    height = 2 * Tiles(vh);
}

void ReleasePieceTiles(DebrisState& d)
{
    ReleaseTarget(d.pieceTiles);
    d.tilesFailedW = d.tilesFailedH = 0;
}

void DrawPieceTiles(DebrisState& d, const Quad& quad, float aspect, int vw, int vh)
{
    Program& p = d.tiles;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The GL viewport is about to become the list grid, so the drawing size is passed separately.
    // Its origin is 0, which makes tile positions relative to the viewport's corner.
    const GLint view[4] = {0, 0, vw, vh};
    {
        FramebufferScope bound(d.pieceTiles.framebuffer);
        glViewport(0, 0, d.pieceTiles.width, d.pieceTiles.height);
        ProgramScope used(p.id);
        SetUniform1f(p, "aspect", aspect);
        // A shadow is at most exp( -exponent ) / 2: past log( 0.5 / kFaintShadow ), fainter than
        // that.
        SetUniform1f(p, "shadowCut", d.shadowsToZero ? 0.0f : std::log(0.5f / kFaintShadow));
        SendView(p, view);
        DrawQuad(quad);
    }
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}
