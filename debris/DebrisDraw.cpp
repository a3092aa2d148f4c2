// Debris drawing pass: the lit pieces composited with the canvas into the bound framebuffer.
#include "debris/DebrisPasses.h"
#include "debris/DebrisPieceBlock.h"
#include "debris/DebrisPieceTiles.h"
#include "debris/DebrisShapePrograms.h"
#include "debris/DebrisState.h"
#include "debris/MaterialTable.h"

#include "kit/Quad.h"
#include "kit/Scopes.h"

namespace
{
// The four state targets on units 2 to 5 and the uniforms both texts share, on the current p.
struct StateAndLook
{
    StateAndLook(DebrisState& d, Program& p, const DebrisDrawInputs& in)
        : t2(2, d.Stage(0).texture), t3(3, d.Stage(1).texture), t4(4, d.Stage(2).texture),
          t5(5, d.Stage(3).texture)
    {
        SetUniform1i(p, "s0Tex", 2);
        SetUniform1i(p, "s1Tex", 3);
        SetUniform1i(p, "s2Tex", 4);
        SetUniform1i(p, "s3Tex", 5);
        SetUniform1f(p, "lastDt", in.lastDt);
        SetUniform1f(p, "aspect", in.aspect);
        SendDrawMaterial(p, *in.material);
    }
    ScopedTextureBinding t2, t3, t4, t5;
};

// Each piece's projected centre, reach, perspective and screen velocity, once per frame.
void DrawPieceGeometry(DebrisState& d, const Quad& quad, const DebrisDrawInputs& in)
{
    Program& p = d.geometry;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    {
        FramebufferScope bound(d.pieceGeometry.framebuffer);
        glViewport(0, 0, d.pieceGeometry.width, d.pieceGeometry.height);
        ProgramScope used(p.id);
        StateAndLook shared(d, p, in);
        SendView(p, viewport); // the drawing viewport: a pixel's size bounds the reach's margin
        DrawQuad(quad);
    }
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// The host draws into one 8-bit RGBA attachment (linear, one sample, the only draw buffer) with
// blending off: then a copy of the canvas writes what a draw of the canvas program would.
bool HostTakesACopy()
{
    GLint fbo = 0, buffer0 = GL_NONE, buffer1 = GL_NONE, samples = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fbo);
    if (fbo == 0 || glIsEnabledi(GL_BLEND, 0)) return false;
    glGetIntegerv(GL_DRAW_BUFFER0, &buffer0);
    glGetIntegerv(GL_DRAW_BUFFER1, &buffer1);
    glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
    if (buffer0 != GL_COLOR_ATTACHMENT0 || buffer1 != GL_NONE || samples != 0) return false;
    const GLenum queries[] = {
        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,    GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE,
        GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE,
        GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,     GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE,
        GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE};
    GLint v[7] = {};
    for (int i = 0; i < 7; ++i)
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, queries[i],
                                              &v[i]);
    return v[0] != GL_NONE && v[1] == GL_UNSIGNED_NORMALIZED && v[2] == GL_LINEAR && v[3] == 8 &&
           v[4] == 8 && v[5] == 8 && v[6] == 8;
}

// The canvas as the drawing pass leaves it where no piece is near, over the whole viewport; the
// listed tiles are drawn over it. The canvas is bound on unit 0. The main pass writes the canvas
// premultiplied within [0, 1], which the canvas program's clamp keeps as it is: where the canvas
// has the viewport's size and the host's attachment takes a copy, it is copied instead.
void DrawCanvas(DebrisState& d, const Quad& quad, const GLint viewport[4],
                const RenderTarget* canvas)
{
    d.canvasCopied = false;
    if (!d.canvasByDraw && canvas && canvas->width == viewport[2] &&
        canvas->height == viewport[3] && canvas->internalFormat == GL_RGBA8 && HostTakesACopy())
    {
        GLint read = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, canvas->framebuffer);
        glBlitFramebuffer(0, 0, canvas->width, canvas->height, viewport[0], viewport[1],
                          viewport[0] + viewport[2], viewport[1] + viewport[3], GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
        d.canvasCopied = true;
        return;
    }
    Program& p = d.canvasProgram;
    ProgramScope used(p.id);
    SetUniform1i(p, "fxTex", 0);
    SendView(p, viewport);
    DrawQuad(quad);
}
} // namespace

void DrawDebris(DebrisState& d, const Quad& quad, const DebrisDrawInputs& in)
{
    if (!in.material || !d.draw.Ready()) return;
    if (!d.piecesFromTextures && d.geometry.Ready() && d.pieceGeometry.Exists())
    {
        DrawPieceGeometry(d, quad, in);
        CopyPiecesToBuffer(d);
    }
    PieceBlockScope pieces(d);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const bool lists = UsesPieceTiles(d);
    const bool tiled = lists && d.tiles.Ready() && d.canvasProgram.Ready() && d.pieceBuffer &&
                       EnsurePieceTiles(d, viewport[2], viewport[3]);
    if (tiled) DrawPieceTiles(d, quad, in.aspect, viewport[2], viewport[3]);

    ScopedTextureBinding t0(0, in.canvas);
    if (tiled) DrawCanvas(d, quad, viewport, d.canvas.Target());

    Program& p = DrawProgramFor(d, in.material->mShape);
    ProgramScope used(p.id);
    ScopedTextureBinding t1(1, d.Atlas().texture);
    StateAndLook shared(d, p, in);
    SetUniform1i(p, "fxTex", 0);
    SetUniform1i(p, "atlasTex", 1);
    SetUniform1f(p, "ptime", in.ptime);
    SendView(p, viewport);
    if (!lists)
    {
        DrawQuad(quad);
        return;
    }
    // Without the lists every tile lists every piece, drawn as one quad: the same pixels, the
    // all-pieces cost.
    ScopedTextureBinding t6(6, tiled ? d.pieceTiles.texture : 0);
    SetUniform1i(p, "tileTex", 6);
    SetUniform1i(p, "tileAll", tiled ? 0 : -1);
    d.tilePointsDrawn = false;
    if (tiled)
        d.tilePointsDrawn = DrawListedTiles(p, quad, viewport[2], viewport[3], DrawsTilePoints(d));
    else
        DrawEveryPieceQuad(p, quad);
}
