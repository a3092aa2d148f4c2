// State pass: the effect's fxState iterated on a half-float ping-pong pair, cleared on resets.
#include "pipeline/Services.h"

#include "fields/FieldPasses.h"
#include "framework/FXBase.h"
#include "kit/Quad.h"
#include "kit/Scopes.h"
#include "pipeline/ServiceSizes.h"
#include "pipeline/ServiceTiming.h"

#include <optional>

namespace
{
// Makes both targets when the size changed or the first is missing. True when (re)made.
bool EnsureStatePair(StatePassState& state, TargetSize size)
{
    if (size.width == state.width && size.height == state.height && state.pair.target[0].Exists())
        return false;
    state.pair.Release();
    const bool ok = CreateTarget(state.pair.target[0], size.width, size.height, GL_RGBA16F) &&
                    CreateTarget(state.pair.target[1], size.width, size.height, GL_RGBA16F);
    state.width = ok ? size.width : 0;
    state.height = ok ? size.height : 0;
    return ok;
}

// Clears without touching the host's clear colour.
void ClearStatePair(StatePassState& state)
{
    static const GLfloat kZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (RenderTarget& t : state.pair.target)
    {
        FramebufferScope fbo(t.framebuffer);
        glViewport(0, 0, state.width, state.height);
        glClearBufferfv(GL_COLOR, 0, kZero);
    }
}

bool PreBound(const FXBase& fx)
{
    return fx.preEnabled && fx.pre.width > 0;
}

void SetStateUniforms(FXBase& fx, const FrameContext& fc, int iteration)
{
    Program& p = fx.state.program;
    SetUniform1i(p, "stateIter", iteration);
    fx.SendClockUniforms(p);
    fx.SendParamUniforms(p);
    SetUniform2f(p, "resolution", float(fc.vpW), float(fc.vpH));
    SetUniform1i(p, "inputTexture", 0);
    SetUniform2f(p, "maxUV", fc.maxU, fc.maxV);
    SetUniform1i(p, "maskField", 1);
    SetUniform2f(p, "fieldTexel", fc.fieldTexelX, fc.fieldTexelY);
    SetUniform1f(p, "beatClock", CurrentBeatClock(fx.clock));
    SetUniform1i(p, "stateTex", 8);
    SetUniform2f(p, "stateTexel", 1.0f / float(fx.state.width), 1.0f / float(fx.state.height));
    SetUniform1f(p, "stateDt", fx.state.step);
    if (fx.motionFieldOn) SetUniform1i(p, "motionField", 3);
    SetUniform1i(p, "physField", 5);
    if (PreBound(fx))
    {
        SetUniform1i(p, "preTex", 4);
        SetUniform2f(p, "preTexel", 1.0f / float(fx.pre.width), 1.0f / float(fx.pre.height));
    }
}

void DrawIteration(FXBase& fx, const FrameContext& fc, int iteration)
{
    StatePassState& state = fx.state;
    FramebufferScope fbo(state.pair.Next().framebuffer);
    glViewport(0, 0, state.width, state.height);
    ProgramScope use(state.program.id);
    SetStateUniforms(fx, fc, iteration);
    ScopedTextureBinding input(0, fc.input.texture);
    ScopedTextureBinding mask(1, CurrentMaskField(fx.mask));
    ScopedTextureBinding previous(8, state.pair.Current().texture);
    std::optional<ScopedTextureBinding> motion;
    if (fx.motionFieldOn) motion.emplace(3, CurrentMotionField(fx.motion));
    ScopedTextureBinding physics(5, CurrentPhysicsField(fx.physics));
    std::optional<ScopedTextureBinding> pre;
    if (PreBound(fx)) pre.emplace(4, fx.pre.target.texture);
    DrawQuad(fx.quad);
}
} // namespace

void RunStatePass(FXBase& fx, FrameContext& fc)
{
    if (!fx.stateEnabled) return;
    StatePassState& state = fx.state;
    const bool reallocated =
        EnsureStatePair(state, ScaledServiceSize(fc.vpW, fc.vpH, fx.stateScale));

    const StateStepDecision step = DecideStateStep(fc.hostTime, state.lastTime, reallocated);
    state.step = step.step;
    state.lastTime = fc.hostTime;
    if (step.reset && state.width > 0) ClearStatePair(state);

    if (state.width > 0 && state.program.Ready())
    {
        for (int i = 0; i < fx.stateIterations; ++i)
        {
            DrawIteration(fx, fc, i);
            state.pair.Flip();
        }
    }
    fc.RestoreViewport();
}
