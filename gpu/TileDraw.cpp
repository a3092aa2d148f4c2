// Tiles as points where they fit inside the viewport, the rest as triangles; the point size switch.
#include "gpu/TileDraw.h"

namespace
{
// Tile n of the draw is (x + n % across, y + n / across); count tiles. `span` is fxTileSpan's
// location on the current program.
void DrawSpan(GLint span, GLenum mode, TileVertices v, int x, int y, int across, int count)
{
    const bool points = mode == GL_POINTS;
    if (span >= 0) glUniform4i(span, x, y, across, points ? 1 : 0);
    if (v == TileVertices::PerVertex)
        glDrawArrays(mode, 0, points ? count : 6 * count);
    else
        glDrawArraysInstanced(mode, 0, points ? 1 : 6, count);
}
} // namespace

ProgramPointSizeOn::ProgramPointSizeOn() : wasOn(glIsEnabled(GL_PROGRAM_POINT_SIZE) == GL_TRUE)
{
    if (!wasOn) glEnable(GL_PROGRAM_POINT_SIZE);
}

ProgramPointSizeOn::~ProgramPointSizeOn()
{
    if (!wasOn) glDisable(GL_PROGRAM_POINT_SIZE);
}

bool DriverDrawsPointsOf(int side)
{
    GLfloat range[2] = {0.0f, 0.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, range);
    return range[1] >= float(side);
}

bool DrawTiles(Program& p, int width, int height, int side, bool points, TileVertices v)
{
    if (width <= 0 || height <= 0 || side <= 0) return false;
    const int across = (width + side - 1) / side, down = (height + side - 1) / side;
    const int whole = width / side, wholeDown = height / side;
    points = points && whole > 0 && wholeDown > 0;
    const GLint span = p.Location("fxTileSpan");
    if (!points)
    {
        DrawSpan(span, GL_TRIANGLES, v, 0, 0, across, across * down);
        return false;
    }
    {
        ProgramPointSizeOn sized;
        DrawSpan(span, GL_POINTS, v, 0, 0, whole, whole * wholeDown);
    }
    if (across > whole) DrawSpan(span, GL_TRIANGLES, v, whole, 0, 1, down); // with the corner
    if (down > wholeDown) DrawSpan(span, GL_TRIANGLES, v, 0, wholeDown, whole, whole);
    return true;
}
