// Pre pass: the effect's fxPre drawn once per frame into a smaller half- or full-float target.
#include "pipeline/Services.h"

#include "gpu/FrameContext.h"
#include "kit/Plugin.h"
#include "kit/Quad.h"
#include "kit/Scopes.h"
#include "pipeline/ServiceSizes.h"

#include <optional>

namespace
{
// Makes the pre target when its size changed or it is missing; size 0 on failure.
void EnsurePreTarget(PrePassState& pre, const PreSettings& settings, TargetSize size)
{
    if (size.width == pre.width && size.height == pre.height && pre.target.Exists()) return;
    // Has to come before CreateTarget, which fails on a target that still exists.
    ReleaseTarget(pre.target);
    // A fixed size selects full float, a scaled size half float.
    const GLenum format = settings.fixedSize[0] > 0 ? GL_RGBA32F : GL_RGBA16F;
    const bool ok = CreateTarget(pre.target, size.width, size.height, format);
    // Size 0 makes RunPrePass skip the pass and, as it differs from the wanted size, causes
    // another attempt next frame.
    pre.width = ok ? size.width : 0;
    pre.height = ok ? size.height : 0;
}

// The program must already be current. The sampler numbers 0, 1, 3 and 5 have to match the units
// RunPrePass binds its textures on.
void SetPreUniforms(PrePassState& pre, const FrameContext& fc, const PassInputs& in)
{
    Program& p = pre.program;
    in.kit->SendClockUniforms(p);
    in.kit->SendParamUniforms(p);
    SetUniform2f(p, "resolution", float(fc.rW), float(fc.rH));
    SetUniform1i(p, "inputTexture", 0);
    SetUniform2f(p, "maxUV", fc.maxU, fc.maxV);
    SetUniform1i(p, "maskField", 1);
    SetUniform2f(p, "fieldTexel", fc.fieldTexelX, fc.fieldTexelY);
    SetUniform1f(p, "beatClock", in.beatClock);
    // One texel of the pre target in uv units, for example 1/640 at width 640. RunPrePass has
    // already returned on width 0, so there is no division by zero.
    SetUniform2f(p, "preTexel", 1.0f / float(pre.width), 1.0f / float(pre.height));
    if (in.motionOn) SetUniform1i(p, "motionField", 3);
    SetUniform1i(p, "physField", 5);
}
} // namespace

void RunPrePass(PrePassState& pre, const PreSettings& settings, FrameContext& fc,
                const PassInputs& in)
{
    EnsurePreTarget(pre, settings,
                    PreTargetSize(fc.rW, fc.rH, fc.rHraw, settings.scale, settings.maxPixels,
                                  settings.fixedSize));
    if (pre.width == 0 || !pre.program.Ready()) return;

    {
        FramebufferScope fbo(pre.target.framebuffer);
        glViewport(0, 0, pre.width, pre.height);
        ProgramScope use(pre.program.id);
        SetPreUniforms(pre, fc, in);
        ScopedTextureBinding input(0, fc.input.texture);
        ScopedTextureBinding mask(1, in.maskField);
        // Optional, so that unit 3 is touched only with motion on, while the binding still lasts
        // until after the draw; a scope inside the if would end before it.
        std::optional<ScopedTextureBinding> motion;
        if (in.motionOn) motion.emplace(3, in.motionField);
        ScopedTextureBinding physics(5, in.physField);
        DrawQuad(*fc.quad);
    }
    // Placed after the block, when the previous framebuffer is bound again; the scopes do not
    // cover the viewport.
    fc.RestoreViewport();
}
