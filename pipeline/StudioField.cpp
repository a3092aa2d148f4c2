// The studio look's gradient target: sizing and the pass.
#include "pipeline/StudioField.h"

#include "gpu/ClearTarget.h"
#include "gpu/FieldPass.h"
#include "gpu/FrameContext.h"
#include "gpu/WarmUp.h"

extern const char kQuadVS[];
extern const char kStudioFieldFS[];
extern const char kStudioWideFS[];

bool PrepareStudioField(StudioFieldState& s)
{
    s.failed = !CompileProgram(s.program, kQuadVS, kStudioFieldFS) ||
               !CompileProgram(s.wideProgram, kQuadVS, kStudioWideFS);
    return !s.failed;
}

namespace
{
void ClearNew(const RenderTarget& t)
{
    FramebufferScope bound(t.framebuffer);
    ClearBoundTarget();
}

StudioFieldTextures Flat(StudioFieldState& s)
{
    if (!s.flat.Exists() && CreateTarget(s.flat, 1, 1, GL_RGBA8))
    {
        FramebufferScope bound(s.flat.framebuffer);
        ClearBoundTarget();
    }
    return {s.flat.texture, s.flat.texture};
}
} // namespace

StudioFieldTextures RunStudioField(StudioFieldState& s, const FrameContext& fc, GLuint maskField)
{
    if (s.failed || !s.program.Ready() || !s.wideProgram.Ready() || !maskField) return Flat(s);
    if (s.target.width != fc.fieldW || s.target.height != fc.fieldH)
    {
        ReleaseTarget(s.target);
        ReleaseTarget(s.wide);
    }
    // Written whole before every read, but drawn with the host's blending: a new target starts
    // transparent black, so what it held before (anything, on a GPU) cannot blend in.
    if (!s.target.Exists())
    {
        if (!CreateTarget(s.target, fc.fieldW, fc.fieldH, GL_RGBA32F)) return Flat(s);
        ClearNew(s.target);
    }
    if (!s.wide.Exists())
    {
        if (!CreateTarget(s.wide, fc.fieldW, fc.fieldH, GL_R32F)) return Flat(s);
        ClearNew(s.wide);
    }
    {
        FieldPass pass(s.target, s.program);
        pass.Bind(0, "maskField", maskField);
        DrawQuad(*fc.quad);
    }
    {
        FieldPass pass(s.wide, s.wideProgram);
        pass.Bind(0, "maskField", maskField);
        DrawQuad(*fc.quad);
    }
    fc.RestoreViewport();
    return {s.target.texture, s.wide.texture};
}

void WarmUpStudioField(StudioFieldState& s, WarmUpKit& kit)
{
    if (s.failed) return;
    // The mask field: RGBA16F at the field size, whose width (480) is not a power of two.
    if (ClaimWarmUp(s.program))
        WarmUpDraw(kit, s.program, {{"maskField", GL_RGBA16F}}, {GL_RGBA32F});
    if (ClaimWarmUp(s.wideProgram))
        WarmUpDraw(kit, s.wideProgram, {{"maskField", GL_RGBA16F}}, {GL_R32F});
}

void ReleaseStudioField(StudioFieldState& s)
{
    ReleaseTarget(s.target);
    ReleaseTarget(s.wide);
    ReleaseTarget(s.flat);
    ReleaseProgram(s.program);
    ReleaseProgram(s.wideProgram);
    s.failed = false;
}
