// Debris simulation stages and the atlas capture of freshly spawned pieces.
#include "debris/DebrisPasses.h"
#include "debris/DebrisState.h"
#include "debris/MaterialTable.h"

#include "kit/Quad.h"
#include "kit/Scopes.h"

namespace
{
// Each column of the kDebrisPieces x 1 viewport holds one piece, so drawing the quad updates them
// all. The pass samples the state at d.index and writes the other side, so no state texture is
// read while it is a render target.
void Stages(DebrisState& d, const Quad& quad, const DebrisSimInputs& in)
{
    Program& p = d.sim;
    ProgramScope used(p.id);
    ScopedTextureBinding t0(0, in.canvas);
    ScopedTextureBinding t1(1, d.Stage(0).texture);
    ScopedTextureBinding t2(2, d.Stage(1).texture);
    ScopedTextureBinding t3(3, d.Stage(2).texture);
    ScopedTextureBinding t4(4, in.physics);
    ScopedTextureBinding t5(5, in.field);
    ScopedTextureBinding t6(6, in.motion);
    ScopedTextureBinding t7(7, d.Stage(3).texture);
    // These numbers must match the units bound above, which do not follow stage order: stages 0 to
    // 2 sit on units 1 to 3, but stage 3 is on unit 7.
    SetUniform1i(p, "fxTex", 0);
    SetUniform1i(p, "s0Tex", 1);
    SetUniform1i(p, "s1Tex", 2);
    SetUniform1i(p, "s2Tex", 3);
    SetUniform1i(p, "physTex", 4);
    SetUniform1i(p, "fieldTex", 5);
    SetUniform1i(p, "motionTex", 6);
    SetUniform1i(p, "s3Tex", 7);
    SetUniform1f(p, "useMotion", in.useMotion ? 1.0f : 0.0f);
    SetUniform1f(p, "dt", in.dt);
    SetUniform1f(p, "amount", in.amount);
    SetUniform1f(p, "inertia", in.inertia);
    SetUniform1f(p, "seed", in.seed);
    SetUniform1f(p, "aspect", in.aspect);
    SendSimulationMaterial(p, *in.material, in.collide, in.ground);

    glViewport(0, 0, kDebrisPieces, 1);
    // With index 0 this is allStages[1], whose outputs are the textures NextStage(0) to
    // NextStage(3) return, so both paths leave their result in the same place.
    const MultiTarget& all = d.allStages[d.index ^ 1];
    if (!d.splitStages && all.Exists())
    {
        // Stage 0 into the four next targets: its other outputs are stages 1 to 3.
        FramebufferScope bound(all.framebuffer);
        SetUniform1f(p, "stage", 0.0f);
        DrawQuad(quad);
        return;
    }
    FramebufferScope bound(d.NextStage(0).framebuffer);
    for (int s = 0; s < 4; ++s)
    {
        // Every stage reads the same previous state and keeps its quarter of the update.
        glBindFramebuffer(GL_FRAMEBUFFER, d.NextStage(s).framebuffer);
        SetUniform1f(p, "stage", float(s));
        DrawQuad(quad);
    }
}

// Has to run between Stages and the index flip: NextStage gives it the state just written, while
// Atlas() is still the previous atlas it carries over from.
void Atlas(DebrisState& d, const Quad& quad, const DebrisSimInputs& in)
{
    Program& p = d.atlasProgram;
    ProgramScope used(p.id);
    ScopedTextureBinding t0(0, in.canvas);
    ScopedTextureBinding t1(1, d.Atlas().texture);
    ScopedTextureBinding t2(2, d.NextStage(0).texture);
    ScopedTextureBinding t3(3, d.NextStage(2).texture);
    SetUniform1i(p, "fxTex", 0);
    SetUniform1i(p, "prevAtlas", 1);
    SetUniform1i(p, "s0Tex", 2);
    SetUniform1i(p, "s2Tex", 3);
    SetUniform1f(p, "aspect", in.aspect);

    glViewport(0, 0, kAtlasWidth, kAtlasHeight);
    FramebufferScope bound(d.NextAtlas().framebuffer);
    DrawQuad(quad);
}
} // namespace

void RunDebrisSimulation(DebrisState& d, const Quad& quad, const DebrisSimInputs& in)
{
    // Returning before the flip leaves the last finished state and atlas current.
    if (!in.material || !d.sim.Ready() || !d.atlasProgram.Ready()) return;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    Stages(d, quad, in);
    Atlas(d, quad, in);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // Stages and atlas share this index, so one flip publishes both. From index 0, the passes read
    // target[0] and write target[1]; afterwards Stage() and Atlas() return target[1].
    d.index ^= 1;
}
