// The physics pass in tiles: the quiet tile mask, its programs and the tiled draw.
#include "fields/PhysicsTiles.h"

#include "gpu/ClearTarget.h"
#include "gpu/FieldPass.h"
#include "gpu/TileDraw.h"

#include <cmath>
#include <string>

extern const char kQuadVS[];
extern const char kPhysicsVS[];
extern const char kPhysicsFS[];
extern const char kQuietTilesFS[];

namespace
{
constexpr int kTileSide = 16; // field texels per tile side
// The window's taps: samples 1.5 texels apart out to 3 texels, gradient taps one texel either
// side, and the bilinear filter's second texel; one more for rounding.
constexpr int kReach = 6;

// The signal range over a tile and its reach that keeps the window's trace below conf's first
// step (20): each gradient component is at most the range over twice the texel, and the trace
// sums their squares with the window's weights. A tenth below it covers the sums' rounding.
float QuietRange(const FrameContext& fc)
{
    static const double weights = []
    {
        double sum = 0.0;
        for (int j = -2; j <= 2; ++j)
            for (int i = -2; i <= 2; ++i)
                sum += std::exp(-double(i * i + j * j) * 0.25);
        return sum;
    }();
    const double gx = 1.0 / (2.0 * double(fc.fieldTexelX));
    const double gy = 1.0 / (2.0 * double(fc.fieldTexelY));
    return float(0.9 * std::sqrt(20.0 / (weights * (gx * gx + gy * gy))));
}

} // namespace

bool PreparePhysicsTiles(PhysicsFieldState& s)
{
    std::string quiet = kPhysicsFS;
    const size_t firstLineEnd = quiet.find('\n');
    quiet.insert(firstLineEnd == std::string::npos ? quiet.size() : firstLineEnd + 1,
                 "#define FX_SIGNAL_TEXTURE 1\n#define FX_QUIET 1\n");
    if (!CompileProgram(s.quietMaskProgram, kQuadVS, kQuietTilesFS) ||
        !CompileProgram(s.physicsQuiet, kPhysicsVS, quiet.c_str()))
    {
        ReleasePhysicsTiles(s);
        return false;
    }
    s.tilePoints = DriverDrawsPointsOf(kTileSide);
    glGenVertexArrays(1, &s.tileVertexArray);
    if (!s.tileVertexArray)
    {
        ReleasePhysicsTiles(s);
        return false;
    }
    return true;
}

bool RunQuietTiles(PhysicsFieldState& s, const FrameContext& fc, GLuint maskField)
{
    s.tilesAcross = s.tilesDown = 0;
    if (!s.quietTiles || !s.tileVertexArray || !maskField || fc.fieldW <= 0 || fc.fieldH <= 0)
        return false;
    const int across = (fc.fieldW + kTileSide - 1) / kTileSide;
    const int down = (fc.fieldH + kTileSide - 1) / kTileSide;
    if (!GrowTarget(s.quietMask, across, down, GL_R8)) return false;
    {
        FieldPass pass(s.quietMask, s.quietMaskProgram);
        glViewport(0, 0, across, down);
        pass.Bind(0, "fieldTex", maskField);
        SetUniform1i(s.quietMaskProgram, "tileSide", kTileSide);
        SetUniform1i(s.quietMaskProgram, "reach", kReach);
        SetUniform1f(s.quietMaskProgram, "quietRange", QuietRange(fc));
        DrawQuad(*fc.quad);
    }
    s.tilesAcross = across;
    s.tilesDown = down;
    s.gridWidth = fc.fieldW;
    s.gridHeight = fc.fieldH;
    s.tileStepU = float(kTileSide) / float(fc.fieldW);
    s.tileStepV = float(kTileSide) / float(fc.fieldH);
    return true;
}

void SetPhysicsTileUniforms(const PhysicsFieldState& s, Program& p, unsigned classes, int unit)
{
    SetUniform1i(p, "fxTiles", int(classes));
    SetUniform1i(p, "fxTileMask", classes ? unit : 0);
    if (!classes) return;
    SetUniform2f(p, "fxTileStep", s.tileStepU, s.tileStepV);
}

void DrawPhysicsTiles(PhysicsFieldState& s, Program& p)
{
    GLint vertexArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glBindVertexArray(s.tileVertexArray);
    s.drewPoints = DrawTiles(p, s.gridWidth, s.gridHeight, kTileSide, s.tilePoints && !s.tileQuads,
                             TileVertices::PerVertex);
    glBindVertexArray(GLuint(vertexArray));
}

void ReleasePhysicsTiles(PhysicsFieldState& s)
{
    ReleaseProgram(s.quietMaskProgram);
    ReleaseProgram(s.physicsQuiet);
    ReleaseTarget(s.quietMask);
    if (s.tileVertexArray) glDeleteVertexArrays(1, &s.tileVertexArray);
    s.tileVertexArray = 0;
    s.tilesAcross = s.tilesDown = 0;
}
