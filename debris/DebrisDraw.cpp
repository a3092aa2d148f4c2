// Debris drawing pass: the lit pieces composited with the canvas into the bound framebuffer.
#include "debris/DebrisPasses.h"
#include "debris/DebrisPieceBlock.h"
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
        DrawQuad(quad);
    }
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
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
    Program& p = d.draw;
    ProgramScope used(p.id);
    ScopedTextureBinding t0(0, in.canvas);
    ScopedTextureBinding t1(1, d.Atlas().texture);
    StateAndLook shared(d, p, in);
    SetUniform1i(p, "fxTex", 0);
    SetUniform1i(p, "atlasTex", 1);
    SetUniform1f(p, "ptime", in.ptime);
    PieceBlockScope pieces(d);
    DrawQuad(quad);
}
