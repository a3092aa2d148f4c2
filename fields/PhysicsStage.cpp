// Physics stages (spring velocity with the mask signal, then body velocity with the spring
// offset) and the inertia low-pass of the offset.
#include "fields/FieldPass.h"
#include "fields/FieldStages.h"
#include "framework/FXBase.h"

#include <algorithm>

void RunPhysicsStage(FXBase& fx, const FrameContext& fc, float dt, float inertia)
{
    PhysicsFieldState& s = fx.physics;
    Program& prog = s.physicsProgram;
    PingPong* outputs[2] = {&s.velocity, &s.physics};
    for (int stage = 0; stage < 2; ++stage)
    {
        FieldPass pass(outputs[stage]->Next(), prog);
        pass.Bind(0, "fieldTex", fx.mask.history.Current().texture);
        pass.Bind(1, "physTex", s.physics.Current().texture);
        pass.Bind(2, "physVTex", s.velocity.Current().texture);
        SetUniform2f(prog, "fieldTexel", fc.fieldTexelX, fc.fieldTexelY);
        SetUniform1f(prog, "dt", dt);
        SetUniform1f(prog, "warm", WarmValue(s.warm));
        SetUniform1f(prog, "inertia", inertia);
        SetUniform1f(prog, "stage", float(stage));
        DrawQuad(fx.quad);
    }
    // One index for both pairs.
    s.physics.Flip();
    s.velocity.index = s.physics.index;
    CountDown(s.warm);
}

void RunInertiaPass(FXBase& fx, const FrameContext& fc)
{
    PhysicsFieldState& s = fx.physics;
    FieldPass pass(s.inertia, s.inertiaProgram);
    pass.Bind(0, "physTex", s.physics.Current().texture);
    SetUniform1f(s.inertiaProgram, "aspYX", float(fc.vpH) / float(std::max(1, fc.vpW)));
    DrawQuad(fx.quad);
}
