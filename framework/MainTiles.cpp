// The main pass in tiles: the block and tile passes, the tile draw and their GL resources.
#include "framework/MainTiles.h"

#include "gpu/ClearTarget.h"
#include "gpu/FieldPass.h"
#include "gpu/InputSampling.h"
#include "gpu/TileDraw.h"
#include "gpu/WarmUp.h"

#include <algorithm>
#include <cmath>

extern const char kQuadVS[];
extern const char kTileBlocksFS[];
extern const char kTileInputFS[];
extern const char kTileMaskFS[];

namespace
{
// Below 0.0015 the main text's mean displacement moves nothing; the margin covers the rounding
// of the filtered taps and of the sums.
constexpr float kThreshold = 0.0015f * 0.99f;
} // namespace

bool PrepareMainTiles(MainTileState& t)
{
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    GLint vertexUnits = 0;
    glGetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &vertexUnits);
    if (units <= MainTileState::kMaskUnit || vertexUnits < 1) return false;
    if (!CompileProgram(t.blockProgram, kQuadVS, kTileBlocksFS) ||
        !CompileProgram(t.inputProgram, kQuadVS, kTileInputFS) ||
        !CompileProgram(t.maskProgram, kQuadVS, kTileMaskFS))
    {
        ReleaseMainTiles(t);
        return false;
    }
    t.anisotropy = KnowsAnisotropy();
    t.points = DriverDrawsPointsOf(MainTileState::kTileSide);
    glGenVertexArrays(1, &t.emptyVertexArray);
    t.ready = t.emptyVertexArray != 0;
    if (!t.ready) ReleaseMainTiles(t);
    return t.ready;
}

bool RunMainTiles(MainTileState& t, const FrameContext& fc, const TileInputs& in)
{
    t.across = t.down = 0;
    if (!t.ready || !t.enabled || !in.maskField || in.width <= 0 || in.height <= 0) return false;
    const float aspect = in.resolutionY / in.resolutionX;
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) return false;
    const int across = (in.width + MainTileState::kTileSide - 1) / MainTileState::kTileSide;
    const int down = (in.height + MainTileState::kTileSide - 1) / MainTileState::kTileSide;
    const int blocksW = (fc.fieldW + 3) / 4, blocksH = (fc.fieldH + 3) / 4;
    if (!GrowTarget(t.blocks, blocksW, blocksH, GL_RGBA32F) ||
        !GrowTarget(t.mask, across, down, GL_RGBA8))
        return false;

    // The tube as make3DPM draws it: width "Studio_3D" * 0.6, contour value cb, and a noise of at
    // most kNoise times the half width either way; where |wide blur - cb| passes kReach half
    // widths it returns nothing. The margin covers the filtered taps' rounding.
    constexpr float kNoise = 0.5f * 0.55f * 1.2f, kReach = 1.0f + kNoise, kMargin = 0.01f;
    const float cb = 0.5f + 0.2f * 0.35f;
    const float studio = std::isfinite(in.studio3D) ? in.studio3D : 1.0f;
    const float halfWidth = 0.05f + 0.14f * std::max(studio * 0.6f, 0.0f);
    const float reach = halfWidth * kReach + kMargin;

    const float stepU = float(MainTileState::kTileSide) / float(in.width);
    const float stepV = float(MainTileState::kTileSide) / float(in.height);
    {
        FieldPass pass(t.blocks, t.blockProgram);
        glViewport(0, 0, blocksW, blocksH);
        pass.Bind(0, "dispTex", in.displacement ? in.displacement : in.maskField);
        pass.Bind(1, "fieldTex", in.maskField);
        SetUniform1i(t.blockProgram, "hasDisplacement", in.displacement ? 1 : 0);
        DrawQuad(*fc.quad);
    }
    // The input's alpha per 16x16 texels, for the clear tiles. A record that claims more than its
    // texture holds has the main pass read past the edge, where a wrap mode may take a tap
    // anywhere: no clear tiles then.
    InputSampling sampling;
    const bool finite = std::isfinite(in.reach) && in.reach >= 0.0f && in.inputMaxU > 0.0f &&
                        in.inputMaxU <= 1.0f && in.inputMaxV > 0.0f && in.inputMaxV <= 1.0f;
    bool clear = in.clear && in.input && finite && QueryInput(in.input, t.anisotropy, sampling);
    const int inputW = (sampling.width + 15) / 16, inputH = (sampling.height + 15) / 16;
    const bool known = clear && in.inputBlocks;
    clear = clear && (known || GrowTarget(t.inputBlocks, inputW, inputH, GL_R8));
    if (clear && !known)
    {
        FieldPass pass(t.inputBlocks, t.inputProgram);
        glViewport(0, 0, inputW, inputH);
        pass.Bind(0, "inputTex", in.input);
        DrawQuad(*fc.quad);
    }
    // The mask program always meets an R8 target there, as its warm-up drew it.
    else if (!GrowTarget(t.inputBlocks, 1, 1, GL_R8))
        return false;
    {
        FieldPass pass(t.mask, t.maskProgram);
        glViewport(0, 0, across, down);
        pass.Bind(0, "blockTex", t.blocks.texture);
        pass.Bind(1, "inputBlocks", known ? in.inputBlocks : t.inputBlocks.texture);
        SetUniform1i(t.maskProgram, "clearTiles", clear ? 1 : 0);
        SetUniform2f(t.maskProgram, "inputSize", float(std::max(sampling.width, 1)),
                     float(std::max(sampling.height, 1)));
        SetUniform2f(t.maskProgram, "inputMax", clear ? in.inputMaxU : 1.0f,
                     clear ? in.inputMaxV : 1.0f);
        SetUniform2f(t.maskProgram, "edgeReads", sampling.edgeS ? 1.0f : 0.0f,
                     sampling.edgeT ? 1.0f : 0.0f);
        // The margin covers the rounding of the offset's length and scale.
        SetUniform1f(t.maskProgram, "reach", clear ? in.reach * 1.001f + 1e-6f : 0.0f);
        SetUniform1i(t.maskProgram, "studioOn", studio > 0.001f ? 1 : 0);
        SetUniform2f(t.maskProgram, "tileStep", stepU, stepV);
        SetUniform1f(t.maskProgram, "aspect", aspect);
        SetUniform1f(t.maskProgram, "threshold", kThreshold);
        SetUniform2f(t.maskProgram, "fieldSize", float(fc.fieldW), float(fc.fieldH));
        SetUniform1i(t.maskProgram, "allMoved", in.allMoved ? 1 : 0);
        SetUniform1f(t.maskProgram, "rimLo", cb - reach);
        SetUniform1f(t.maskProgram, "rimHi", cb + reach);
        DrawQuad(*fc.quad);
    }
    t.across = across;
    t.down = down;
    t.width = in.width;
    t.height = in.height;
    t.stepU = stepU;
    t.stepV = stepV;
    return true;
}

void SetTileUniforms(const MainTileState& t, Program& p, unsigned classes)
{
    SetUniform1i(p, "fxTiles", int(classes));
    // A quad leaves the mask's sampler on unit 0, as the set-up's warm-up draws it.
    SetUniform1i(p, "fxTileMask", classes ? MainTileState::kMaskUnit : 0);
    if (classes == 0) return;
    SetUniform2f(p, "fxTileStep", t.stepU, t.stepV);
}

TileMaskBinding::TileMaskBinding(const MainTileState& t)
{
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glActiveTexture(GLenum(GL_TEXTURE0 + MainTileState::kMaskUnit));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glBindTexture(GL_TEXTURE_2D, t.mask.texture);
    glBindVertexArray(t.emptyVertexArray);
}

TileMaskBinding::~TileMaskBinding()
{
    glBindVertexArray(GLuint(vertexArray));
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    glActiveTexture(GLenum(activeUnit));
}

void DrawMainTiles(MainTileState& t, Program& p)
{
    TileMaskBinding bound(t);
    t.drewPoints = DrawTiles(p, t.width, t.height, MainTileState::kTileSide, t.points && !t.quads,
                             TileVertices::PerVertex);
}

void WarmUpMainTiles(MainTileState& t, WarmUpKit& kit)
{
    if (ClaimWarmUp(t.blockProgram))
        WarmUpDraw(kit, t.blockProgram, {{"dispTex", GL_RG16F}, {"fieldTex", GL_RGBA16F}},
                   {GLenum(GL_RGBA32F)});
    if (ClaimWarmUp(t.inputProgram))
        WarmUpDraw(kit, t.inputProgram, {{"inputTex", GL_RGBA8}}, {GLenum(GL_R8)});
    if (ClaimWarmUp(t.maskProgram))
        WarmUpDraw(kit, t.maskProgram, {{"blockTex", GL_RGBA32F}, {"inputBlocks", GL_R8}},
                   {GLenum(GL_RGBA8)});
}

void ReleaseMainTiles(MainTileState& t)
{
    ReleaseProgram(t.blockProgram);
    ReleaseProgram(t.inputProgram);
    ReleaseProgram(t.maskProgram);
    ReleaseTarget(t.blocks);
    ReleaseTarget(t.inputBlocks);
    ReleaseTarget(t.mask);
    if (t.emptyVertexArray) glDeleteVertexArrays(1, &t.emptyVertexArray);
    t.emptyVertexArray = 0;
    t.ready = false;
    t.across = t.down = 0;
}
