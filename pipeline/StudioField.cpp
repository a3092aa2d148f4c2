// The studio look's gradient target: sizing and the pass.
#include "pipeline/StudioField.h"

#include "gpu/ClearTarget.h"
#include "gpu/FieldPass.h"
#include "gpu/FrameContext.h"

extern const char kQuadVS[];
extern const char kStudioFieldFS[];

bool PrepareStudioField(StudioFieldState& s)
{
    s.failed = !CompileProgram(s.program, kQuadVS, kStudioFieldFS);
    return !s.failed;
}

namespace
{
GLuint Flat(StudioFieldState& s)
{
    if (!s.flat.Exists() && CreateTarget(s.flat, 1, 1, GL_RGBA8))
    {
        FramebufferScope bound(s.flat.framebuffer);
        ClearBoundTarget();
    }
    return s.flat.texture;
}
} // namespace

GLuint RunStudioField(StudioFieldState& s, const FrameContext& fc, GLuint maskField)
{
    if (s.failed || !s.program.Ready() || !maskField) return Flat(s);
    if (s.target.width != fc.fieldW || s.target.height != fc.fieldH) ReleaseTarget(s.target);
    // Written whole before every read: no clear.
    if (!s.target.Exists() && !CreateTarget(s.target, fc.fieldW, fc.fieldH, GL_RGBA32F))
        return Flat(s);
    {
        FieldPass pass(s.target, s.program);
        pass.Bind(0, "maskField", maskField);
        DrawQuad(*fc.quad);
    }
    fc.RestoreViewport();
    return s.target.texture;
}

void ReleaseStudioField(StudioFieldState& s)
{
    ReleaseTarget(s.target);
    ReleaseTarget(s.flat);
    ReleaseProgram(s.program);
    s.failed = false;
}
