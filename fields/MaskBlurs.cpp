// The mask blurs: the tile mask, the tiles' depths and both blurs' quads with the depth test.
#include "fields/MaskBlurs.h"

#include "gpu/ClearTarget.h"
#include "gpu/DepthTestScope.h"
#include "gpu/FieldPass.h"
#include "gpu/TileDraw.h"
#include "kit/AllocationErrors.h"
#include "kit/Scopes.h"

#include <utility>

extern const char kQuadVS[];
extern const char kBlurTilesVS[];
extern const char kBlurTileDepthFS[];
extern const char kBlurTileMaskFS[];

namespace
{
constexpr int kTileSide = 16; // field texels per tile side (kBlurTilesVS)
// The quads' depths, between what kBlurTilesVS writes: 0.75 for a tile in the horizontal blur's
// reach, 0.25 for one only in the vertical blur's, the cleared 0 for the others. A quad passes
// (GL_LESS) where it lies nearer than what a tile holds.
constexpr double kHorizontalDepth = 0.5, kVerticalDepth = 0.125;

// `t` drawn through another framebuffer on its texture.
RenderTarget Through(const RenderTarget& t, GLuint framebuffer)
{
    RenderTarget out = t;
    out.framebuffer = framebuffer;
    return out;
}

void Blur(MaskFieldState& m, const FrameContext& fc, const RenderTarget& into, GLuint src,
          bool vertical)
{
    FieldPass pass(into, m.blur);
    pass.Bind(0, "src", src);
    if (vertical)
        SetUniform2f(m.blur, "dir", 0.0f, 1.0f / float(fc.fieldH));
    else
        SetUniform2f(m.blur, "dir", 1.0f / float(fc.fieldW), 0.0f);
    SetUniform1f(m.blur, "passIndex", vertical ? 1.0f : 0.0f);
    DrawQuad(*fc.quad);
}

// Marks the tiles holding a non-zero texel of the mask pass's output (m.field) into m.tileMask.
// False when the mask cannot be made.
bool MarkTiles(MaskFieldState& m, const FrameContext& fc, int across, int down)
{
    if (!GrowTarget(m.tileMask, across, down, GL_R8)) return false;
    FieldPass pass(m.tileMask, m.tileMaskProgram);
    glViewport(0, 0, across, down);
    pass.Bind(0, "fieldTex", m.field.texture);
    SetUniform1i(m.tileMaskProgram, "tileSide", kTileSide);
    DrawQuad(*fc.quad);
    return true;
}

// Clears the horizontal blur's target and the depths, then writes the depths of the tiles in
// either blur's reach. Inside a DepthTestScope.
void DrawTileDepths(MaskFieldState& m, const FrameContext& fc)
{
    Program& p = m.tileDepthProgram;
    FieldPass pass(Through(m.scratch, m.scratchWithDepth), p);
    ClearBoundTarget();
    glDepthMask(GL_TRUE);
    glClearDepth(0.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthRange(0.0, 1.0);
    pass.Bind(0, "fxTileMask", m.tileMask.texture);
    SetUniform2f(p, "fxTileStep", float(kTileSide) / float(fc.fieldW),
                 float(kTileSide) / float(fc.fieldH));
    glUniform2i(p.Location("fxTileGrid"), m.tilesAcross, m.tilesDown);
    GLint vertexArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glBindVertexArray(m.tileVertexArray);
    DrawTiles(p, fc.fieldW, fc.fieldH, kTileSide, m.tilePoints, TileVertices::PerVertex);
    glBindVertexArray(GLuint(vertexArray));
}

// Whether this frame's blurs can be culled; marks the tiles when they can.
bool CullsThisFrame(MaskFieldState& m, const FrameContext& fc)
{
    m.tilesAcross = m.tilesDown = 0;
    if (!m.blurTiles || !m.tileVertexArray || !m.scratchWithDepth || !m.fieldWithDepth ||
        fc.fieldW != m.field.width || fc.fieldH != m.field.height || fc.fieldW <= 0 ||
        fc.fieldH <= 0)
        return false;
    // A mask of 1 everywhere (kMaskFS's modes other than 0 and 1, as "Scope" "Full Frame" sets):
    // every tile would draw, so the marks and the depths would be paid for nothing. Except once
    // after the set-up: the first frame draws its fields' programs for the first time anyway, and
    // a driver that generates code at a program's first draw (and for the blurs' depth test) then
    // does it there, not when "Scope" turns to "Person" in a show.
    if (!(fc.maskMode >= -0.5f && fc.maskMode < 1.5f) && m.culledOnce) return false;
    {
        // Host blending left on mixes every draw with what its target holds, which a culled
        // tile would not: no culling then.
        FramebufferScope bound(m.scratch.framebuffer);
        if (DrawOfTransparentBlack() != BlackDraw::Clears) return false;
    }
    const int across = (fc.fieldW + kTileSide - 1) / kTileSide;
    const int down = (fc.fieldH + kTileSide - 1) / kTileSide;
    if (!MarkTiles(m, fc, across, down)) return false;
    m.tilesAcross = across;
    m.tilesDown = down;
    m.culledOnce = true;
    return true;
}
} // namespace

bool PrepareMaskBlurTiles(MaskFieldState& m)
{
    if (!CompileProgram(m.tileMaskProgram, kQuadVS, kBlurTileMaskFS) ||
        !CompileProgram(m.tileDepthProgram, kBlurTilesVS, kBlurTileDepthFS))
    {
        ReleaseMaskBlurTiles(m);
        return false;
    }
    m.tilePoints = DriverDrawsPointsOf(kTileSide);
    m.culledOnce = false;
    glGenVertexArrays(1, &m.tileVertexArray);
    if (!m.tileVertexArray)
    {
        ReleaseMaskBlurTiles(m);
        return false;
    }
    return true;
}

bool MakeBlurTileTargets(MaskFieldState& m)
{
    ReleaseBlurTileTargets(m);
    if (!m.blurTiles || !m.tileVertexArray || !m.field.Exists() || !m.scratch.Exists() ||
        m.field.width != m.scratch.width || m.field.height != m.scratch.height)
        return false;
    glGenRenderbuffers(1, &m.tileDepth);
    glGenFramebuffers(1, &m.scratchWithDepth);
    glGenFramebuffers(1, &m.fieldWithDepth);
    if (!m.tileDepth || !m.scratchWithDepth || !m.fieldWithDepth)
    {
        ReleaseBlurTileTargets(m);
        return false;
    }
    GLint renderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m.tileDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, m.field.width, m.field.height);
    const bool outOfMemory = AllocationOutOfMemory();
    glBindRenderbuffer(GL_RENDERBUFFER, GLuint(renderbuffer));
    bool complete = !outOfMemory;
    for (const auto& [framebuffer, colour] :
         {std::pair{m.scratchWithDepth, m.scratch.texture}, {m.fieldWithDepth, m.field.texture}})
    {
        FramebufferScope bound(framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  m.tileDepth);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!complete) ReleaseBlurTileTargets(m);
    return complete;
}

void ReleaseBlurTileTargets(MaskFieldState& m)
{
    if (m.scratchWithDepth) glDeleteFramebuffers(1, &m.scratchWithDepth);
    if (m.fieldWithDepth) glDeleteFramebuffers(1, &m.fieldWithDepth);
    if (m.tileDepth) glDeleteRenderbuffers(1, &m.tileDepth);
    m.scratchWithDepth = m.fieldWithDepth = m.tileDepth = 0;
}

void RunMaskBlurs(MaskFieldState& m, const FrameContext& fc)
{
    if (!CullsThisFrame(m, fc))
    {
        Blur(m, fc, m.scratch, m.field.texture, false);
        Blur(m, fc, m.field, m.scratch.texture, true);
        return;
    }
    DepthTestScope kept;
    DrawTileDepths(m, fc);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LESS);
    glDepthRange(kHorizontalDepth, kHorizontalDepth);
    Blur(m, fc, Through(m.scratch, m.scratchWithDepth), m.field.texture, false);
    glDepthRange(kVerticalDepth, kVerticalDepth);
    Blur(m, fc, Through(m.field, m.fieldWithDepth), m.scratch.texture, true);
}

void ReleaseMaskBlurTiles(MaskFieldState& m)
{
    ReleaseProgram(m.tileMaskProgram);
    ReleaseProgram(m.tileDepthProgram);
    ReleaseTarget(m.tileMask);
    ReleaseBlurTileTargets(m);
    if (m.tileVertexArray) glDeleteVertexArrays(1, &m.tileVertexArray);
    m.tileVertexArray = 0;
    m.tilesAcross = m.tilesDown = 0;
}
