// Physics stages (spring velocity with the mask signal, then body velocity with the spring
// offset) and the inertia low-pass of the offset.
#include "fields/FieldStages.h"
#include "fields/FieldState.h"
#include "fields/PhysicsTiles.h"
#include "gpu/FieldPass.h"
#include "gpu/FrameContext.h"

#include <algorithm>

namespace
{
// The tile mask's unit in the tiled draws, after the pass's five inputs.
constexpr int kTileMaskUnit = 5;

bool UsesGradients(const PhysicsFieldState& s)
{
    return !s.gradientsPerTap && s.gradients.Exists() && s.gradientProgram.Ready() &&
           s.physicsFromGradients.Ready();
}

bool UsesSignal(const PhysicsFieldState& s)
{
    return s.signalTarget && s.signalBoth.Exists() && s.signalProgram.Ready() &&
           s.physicsFromSignal.Ready();
}

void RunSignalPass(PhysicsFieldState& s, const FrameContext& fc, const PhysicsInputs& in)
{
    RenderTarget into = s.signal;
    into.framebuffer = s.signalBoth.framebuffer;
    FieldPass pass(into, s.signalProgram);
    pass.Bind(0, "fieldTex", in.maskField);
    pass.Bind(1, "physVTex", s.velocity.Current().texture);
    DrawQuad(*fc.quad);
}

void RunGradientPass(PhysicsFieldState& s, const FrameContext& fc, const PhysicsInputs& in)
{
    Program& prog = s.gradientProgram;
    FieldPass pass(s.gradients, prog);
    pass.Bind(0, "fieldTex", in.maskField);
    pass.Bind(1, "physVTex", s.velocity.Current().texture);
    SetUniform2f(prog, "fieldTexel", fc.fieldTexelX, fc.fieldTexelY);
    SetUniform1f(prog, "dt", in.dt);
    DrawQuad(*fc.quad);
}
} // namespace

void RunPhysicsStage(PhysicsFieldState& s, const FrameContext& fc, const PhysicsInputs& in)
{
    const bool gradients = UsesGradients(s);
    const bool signal = !gradients && UsesSignal(s);
    if (gradients) RunGradientPass(s, fc, in);
    if (signal) RunSignalPass(s, fc, in);
    Program& prog = gradients ? s.physicsFromGradients
                    : signal  ? s.physicsFromSignal
                              : s.physicsProgram;
    const MultiTarget& both = s.both[s.physics.index ^ 1];
    // The window's bound from the field this pass reads; the signal path's text only.
    const bool tiled = signal && !s.splitStages && both.Exists() && s.physicsQuiet.Ready() &&
                       RunQuietTiles(s, fc, in.maskField);
    // One draw of p over the quad (classes 0) or the tiles of the given classes.
    const auto draw = [&](const RenderTarget& into, int stage, Program& p, unsigned classes)
    {
        FieldPass pass(into, p);
        pass.Bind(0, "fieldTex", in.maskField);
        pass.Bind(1, "physTex", s.physics.Current().texture);
        pass.Bind(2, "physVTex", s.velocity.Current().texture);
        if (gradients) pass.Bind(3, "gradTex", s.gradients.texture);
        if (signal)
        {
            pass.Bind(3, "signalTex", s.signal.texture);
            pass.Bind(4, "signalNowTex", s.signalNow.texture);
        }
        if (classes) pass.Bind(kTileMaskUnit, "fxTileMask", s.quietMask.texture);
        SetUniform2f(p, "fieldTexel", fc.fieldTexelX, fc.fieldTexelY);
        SetUniform1f(p, "dt", in.dt);
        SetUniform1f(p, "warm", WarmValue(s.warm));
        SetUniform1f(p, "inertia", in.inertia);
        SetUniform1f(p, "stage", float(stage));
        if (signal) SetPhysicsTileUniforms(s, p, classes, kTileMaskUnit);
        if (classes)
            DrawPhysicsTiles(s, p);
        else
            DrawQuad(*fc.quad);
    };
    if (!s.splitStages && both.Exists())
    {
        // Stage 0 into both next targets: its second output is stage 1's half.
        RenderTarget into = s.velocity.Next();
        into.framebuffer = both.framebuffer;
        if (tiled)
        {
            draw(into, 0, prog, 2u);
            draw(into, 0, s.physicsQuiet, 1u);
        }
        else
            draw(into, 0, prog, 0u);
    }
    else
    {
        draw(s.velocity.Next(), 0, prog, 0u);
        draw(s.physics.Next(), 1, prog, 0u);
    }
    // One index for both pairs.
    s.physics.Flip();
    s.velocity.index = s.physics.index;
    CountDown(s.warm);
}

void RunInertiaPass(PhysicsFieldState& s, const FrameContext& fc)
{
    FieldPass pass(s.inertia, s.inertiaProgram);
    pass.Bind(0, "physTex", s.physics.Current().texture);
    SetUniform1f(s.inertiaProgram, "aspYX", float(fc.vpH) / float(std::max(1, fc.vpW)));
    DrawQuad(*fc.quad);
}
