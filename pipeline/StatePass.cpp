// State pass: the effect's fxState iterated on a half-float ping-pong pair, cleared on resets.
#include "pipeline/Services.h"

#include "gpu/FrameContext.h"
#include "kit/Plugin.h"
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
    // After a failed allocation the stored size is 0 while a requested side is at least 8, so this
    // test fails and the next frame tries again.
    if (size.width == state.width && size.height == state.height && state.pair.target[0].Exists())
        return false;
    state.pair.Release();
    const bool ok = CreateTarget(state.pair.target[0], size.width, size.height, GL_RGBA16F) &&
                    CreateTarget(state.pair.target[1], size.width, size.height, GL_RGBA16F);
    // Zero sizes record the failure; the clear, the draws and the main-pass binding all check the
    // width before using the pair.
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

// Decides both the preTex uniforms and the texture binding, so the two stay in step; the width
// test also keeps preTexel from dividing by zero.
bool PreBound(const PrePassState* pre)
{
    return pre && pre->width > 0;
}

void SetStateUniforms(StatePassState& state, const PrePassState* pre, const FrameContext& fc,
                      const PassInputs& in, int iteration)
{
    Program& p = state.program;
    SetUniform1i(p, "stateIter", iteration);
    in.kit->SendClockUniforms(p);
    in.kit->SendParamUniforms(p);
    SetUniform2f(p, "resolution", float(fc.vpW), float(fc.vpH));
    SetUniform1i(p, "inputTexture", 0);
    SetUniform2f(p, "maxUV", fc.maxU, fc.maxV);
    SetUniform1i(p, "maskField", 1);
    SetUniform2f(p, "fieldTexel", fc.fieldTexelX, fc.fieldTexelY);
    SetUniform1f(p, "beatClock", in.beatClock);
    // The sampler numbers here must match the units DrawIteration binds: 0 input, 1 mask, 3
    // motion, 4 pre, 5 physics and 8 the previous state.
    SetUniform1i(p, "stateTex", 8);
    SetUniform2f(p, "stateTexel", 1.0f / float(state.width), 1.0f / float(state.height));
    SetUniform1f(p, "stateDt", state.step);
    if (in.motionOn) SetUniform1i(p, "motionField", 3);
    SetUniform1i(p, "physField", 5);
    if (PreBound(pre))
    {
        SetUniform1i(p, "preTex", 4);
        SetUniform2f(p, "preTexel", 1.0f / float(pre->width), 1.0f / float(pre->height));
    }
}

void DrawIteration(StatePassState& state, const PrePassState* pre, const FrameContext& fc,
                   const PassInputs& in, int iteration)
{
    // Writes the Next target while unit 8 reads Current, so a draw never samples the texture it
    // renders into.
    FramebufferScope fbo(state.pair.Next().framebuffer);
    glViewport(0, 0, state.width, state.height);
    ProgramScope use(state.program.id);
    SetStateUniforms(state, pre, fc, in, iteration);
    ScopedTextureBinding input(0, fc.input.texture);
    ScopedTextureBinding mask(1, in.maskField);
    ScopedTextureBinding previous(8, state.pair.Current().texture);
    // Declared at function level so that a binding made inside the if below lasts until after the
    // draw.
    std::optional<ScopedTextureBinding> motion;
    if (in.motionOn) motion.emplace(3, in.motionField);
    ScopedTextureBinding physics(5, in.physField);
    std::optional<ScopedTextureBinding> preBinding;
    if (PreBound(pre)) preBinding.emplace(4, pre->target.texture);
    DrawQuad(*fc.quad);
}
} // namespace

void RunStatePass(StatePassState& state, const StateSettings& settings, const PrePassState* pre,
                  FrameContext& fc, const PassInputs& in)
{
    const bool reallocated =
        EnsureStatePair(state, ScaledServiceSize(fc.vpW, fc.vpH, settings.scale));

    // The pair comes first because its reallocation forces a reset here. A frame 0.5 s after the
    // last one keeps its contents but steps by only 1/15 s.
    const StateStepDecision step = DecideStateStep(fc.hostTime, state.lastTime, reallocated);
    state.step = step.step;
    // Stored even when nothing is drawn, so time spent waiting for the program does not pile up
    // into one long step.
    state.lastTime = fc.hostTime;
    if (step.reset && state.width > 0) ClearStatePair(state);

    if (state.width > 0 && state.program.Ready())
    {
        // Each iteration gets the same stateDt and differs by stateIter and the state it reads, so
        // the step is not divided among them.
        for (int i = 0; i < settings.iterations; ++i)
        {
            DrawIteration(state, pre, fc, in, i);
            // Makes the target just written Current, which the next iteration reads and BindState
            // later hands to the main pass.
            state.pair.Flip();
        }
    }
    fc.RestoreViewport();
}
