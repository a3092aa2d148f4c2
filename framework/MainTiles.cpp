// The main pass in tiles: the block and tile passes, the tile draw and their GL resources.
#include "framework/MainTiles.h"

#include "gpu/FieldPass.h"
#include "gpu/WarmUp.h"

#include <algorithm>
#include <cmath>

extern const char kQuadVS[];
extern const char kTileBlocksFS[];
extern const char kTileMaskFS[];

namespace
{
// Below 0.0015 the main text's mean displacement moves nothing; the margin covers the rounding
// of the filtered taps and of the sums.
constexpr float kThreshold = 0.0015f * 0.99f;

// Targets only grow: a pass draws into the corner it needs, so a size that comes and goes (render
// scale, a resize) makes no new objects.
bool Fit(RenderTarget& target, int width, int height, GLenum format)
{
    if (target.Exists() && target.width >= width && target.height >= height) return true;
    const int w = std::max(width, target.width), h = std::max(height, target.height);
    ReleaseTarget(target);
    return CreateTarget(target, w, h, format);
}
} // namespace

bool PrepareMainTiles(MainTileState& t)
{
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    GLint vertexUnits = 0;
    glGetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &vertexUnits);
    if (units <= MainTileState::kMaskUnit || vertexUnits < 1) return false;
    if (!CompileProgram(t.blockProgram, kQuadVS, kTileBlocksFS) ||
        !CompileProgram(t.maskProgram, kQuadVS, kTileMaskFS))
    {
        ReleaseMainTiles(t);
        return false;
    }
    glGenVertexArrays(1, &t.emptyVertexArray);
    t.ready = t.emptyVertexArray != 0;
    if (!t.ready) ReleaseMainTiles(t);
    return t.ready;
}

bool RunMainTiles(MainTileState& t, const FrameContext& fc, GLuint displacement, int width,
                  int height, float resolutionX, float resolutionY)
{
    t.across = t.down = 0;
    if (!t.ready || !t.enabled || !displacement || width <= 0 || height <= 0) return false;
    const float aspect = resolutionY / resolutionX;
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) return false;
    const int across = (width + MainTileState::kTileSide - 1) / MainTileState::kTileSide;
    const int down = (height + MainTileState::kTileSide - 1) / MainTileState::kTileSide;
    const int blocksW = (fc.fieldW + 3) / 4, blocksH = (fc.fieldH + 3) / 4;
    if (!Fit(t.blocks, blocksW, blocksH, GL_R32F) || !Fit(t.mask, across, down, GL_R8))
        return false;

    const float stepU = float(MainTileState::kTileSide) / float(width);
    const float stepV = float(MainTileState::kTileSide) / float(height);
    {
        FieldPass pass(t.blocks, t.blockProgram);
        glViewport(0, 0, blocksW, blocksH);
        pass.Bind(0, "dispTex", displacement);
        DrawQuad(*fc.quad);
    }
    {
        FieldPass pass(t.mask, t.maskProgram);
        glViewport(0, 0, across, down);
        pass.Bind(0, "blockTex", t.blocks.texture);
        SetUniform2f(t.maskProgram, "tileStep", stepU, stepV);
        SetUniform1f(t.maskProgram, "aspect", aspect);
        SetUniform1f(t.maskProgram, "threshold", kThreshold);
        SetUniform2f(t.maskProgram, "fieldSize", float(fc.fieldW), float(fc.fieldH));
        DrawQuad(*fc.quad);
    }
    t.across = across;
    t.down = down;
    t.stepU = stepU;
    t.stepV = stepV;
    return true;
}

void SetTileUniforms(const MainTileState& t, Program& p, int kind)
{
    SetUniform1i(p, "fxTiles", kind);
    if (kind == 0) return;
    SetUniform1i(p, "fxTilesAcross", t.across);
    SetUniform2f(p, "fxTileStep", t.stepU, t.stepV);
    SetUniform1i(p, "fxTileMask", MainTileState::kMaskUnit);
}

void DrawMainTiles(const MainTileState& t)
{
    GLint activeUnit = GL_TEXTURE0, vertexArray = 0, texture = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glActiveTexture(GLenum(GL_TEXTURE0 + MainTileState::kMaskUnit));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glBindTexture(GL_TEXTURE_2D, t.mask.texture);
    glBindVertexArray(t.emptyVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 6 * t.across * t.down);
    glBindVertexArray(GLuint(vertexArray));
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    glActiveTexture(GLenum(activeUnit));
}

void WarmUpMainTiles(MainTileState& t, WarmUpKit& kit)
{
    if (ClaimWarmUp(t.blockProgram))
        WarmUpDraw(kit, t.blockProgram, {{"dispTex", GL_RG16F}}, {GLenum(GL_R32F)});
    if (ClaimWarmUp(t.maskProgram))
        WarmUpDraw(kit, t.maskProgram, {{"blockTex", GL_R32F}}, {GLenum(GL_R8)});
}

void ReleaseMainTiles(MainTileState& t)
{
    ReleaseProgram(t.blockProgram);
    ReleaseProgram(t.maskProgram);
    ReleaseTarget(t.blocks);
    ReleaseTarget(t.mask);
    if (t.emptyVertexArray) glDeleteVertexArrays(1, &t.emptyVertexArray);
    t.emptyVertexArray = 0;
    t.ready = false;
    t.across = t.down = 0;
}
