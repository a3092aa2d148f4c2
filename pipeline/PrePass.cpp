// Pre pass: the effect's fxPre drawn once per frame into a smaller half- or full-float target.
#include "pipeline/Services.h"

#include "fields/FieldPasses.h"
#include "framework/FXBase.h"
#include "kit/Quad.h"
#include "kit/Scopes.h"
#include "pipeline/ServiceSizes.h"

#include <optional>

namespace
{
// Makes the pre target when its size changed or it is missing; size 0 on failure.
void EnsurePreTarget(FXBase& fx, TargetSize size)
{
    PrePassState& pre = fx.pre;
    if (size.width == pre.width && size.height == pre.height && pre.target.Exists()) return;
    ReleaseTarget(pre.target);
    const GLenum format = fx.preFixedSize[0] > 0 ? GL_RGBA32F : GL_RGBA16F;
    const bool ok = CreateTarget(pre.target, size.width, size.height, format);
    pre.width = ok ? size.width : 0;
    pre.height = ok ? size.height : 0;
}

void SetPreUniforms(FXBase& fx, const FrameContext& fc)
{
    Program& p = fx.pre.program;
    fx.SendClockUniforms(p);
    fx.SendParamUniforms(p);
    SetUniform2f(p, "resolution", float(fc.rW), float(fc.rH));
    SetUniform1i(p, "inputTexture", 0);
    SetUniform2f(p, "maxUV", fc.maxU, fc.maxV);
    SetUniform1i(p, "maskField", 1);
    SetUniform2f(p, "fieldTexel", fc.fieldTexelX, fc.fieldTexelY);
    SetUniform1f(p, "beatClock", CurrentBeatClock(fx.clock));
    SetUniform2f(p, "preTexel", 1.0f / float(fx.pre.width), 1.0f / float(fx.pre.height));
    if (fx.motionFieldOn) SetUniform1i(p, "motionField", 3);
    SetUniform1i(p, "physField", 5);
}
} // namespace

void RunPrePass(FXBase& fx, FrameContext& fc)
{
    if (!fx.preEnabled) return;
    PrePassState& pre = fx.pre;
    EnsurePreTarget(
        fx, PreTargetSize(fc.rW, fc.rH, fc.rHraw, fx.preScale, fx.preMaxPixels, fx.preFixedSize));
    if (pre.width == 0 || !pre.program.Ready()) return;

    {
        FramebufferScope fbo(pre.target.framebuffer);
        glViewport(0, 0, pre.width, pre.height);
        ProgramScope use(pre.program.id);
        SetPreUniforms(fx, fc);
        ScopedTextureBinding input(0, fc.input.texture);
        ScopedTextureBinding mask(1, CurrentMaskField(fx.mask));
        std::optional<ScopedTextureBinding> motion;
        if (fx.motionFieldOn) motion.emplace(3, CurrentMotionField(fx.motion));
        ScopedTextureBinding physics(5, CurrentPhysicsField(fx.physics));
        DrawQuad(fx.quad);
    }
    fc.RestoreViewport();
}
