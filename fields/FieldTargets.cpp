// Field-target allocation and release, and the textures the main pass binds.
#include "fields/FieldPasses.h"

#include "framework/FXBase.h"
#include "gpu/ClearTarget.h"
#include "kit/Scopes.h"

namespace
{
bool Remake(RenderTarget& t, int w, int h)
{
    ReleaseTarget(t);
    return CreateTarget(t, w, h, GL_RGBA16F);
}

void Clear(const RenderTarget& t)
{
    FramebufferScope bound(t.framebuffer);
    glViewport(0, 0, t.width, t.height);
    ClearBoundTarget();
}

bool AllExist(const FXBase& fx)
{
    if (!fx.mask.field.Exists() || !fx.mask.scratch.Exists() || !fx.mask.history.BothExist())
        return false;
    if (fx.motionFieldOn && !fx.motion.pair.BothExist()) return false;
    if (!fx.physics.physics.BothExist() || !fx.physics.velocity.BothExist()) return false;
    return !fx.genericInertia || fx.physics.inertia.Exists();
}

bool MakeAll(FXBase& fx, int w, int h)
{
    MaskFieldState& m = fx.mask;
    if (!Remake(m.field, w, h) || !Remake(m.scratch, w, h)) return false;
    if (!Remake(m.history.target[0], w, h) || !Remake(m.history.target[1], w, h)) return false;
    fx.fieldSize = {w, h};
    m.warm = 2;

    if (fx.motionFieldOn)
    {
        PingPong& pair = fx.motion.pair;
        if (!Remake(pair.target[0], w, h) || !Remake(pair.target[1], w, h)) return false;
        Clear(pair.target[0]);
        Clear(pair.target[1]);
        fx.motion.warm = 2;
    }

    PhysicsFieldState& p = fx.physics;
    for (int k = 0; k < 2; ++k)
    {
        if (!Remake(p.physics.target[k], w, h) || !Remake(p.velocity.target[k], w, h)) return false;
        if (k == 0 && fx.genericInertia && !Remake(p.inertia, w, h)) return false;
        Clear(p.physics.target[k]);
        Clear(p.velocity.target[k]);
        // Optional: without it the physics stage draws its two passes.
        const RenderTarget* outputs[2] = {&p.velocity.target[k], &p.physics.target[k]};
        CreateMultiTarget(p.both[k], outputs, 2);
    }
    p.warm = 2;
    fx.clock.frameStepStamp = -1.0;
    return true;
}
} // namespace

bool AllocateFieldTargets(FXBase& fx, const FrameContext& fc)
{
    const int w = fc.fieldW, h = fc.fieldH;
    if (fx.fieldSize.width == w && fx.fieldSize.height == h && AllExist(fx)) return true;

    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const bool ok = MakeAll(fx, w, h);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (!ok) fx.fieldSize = {0, 0};
    return ok;
}

GLuint CurrentMaskField(const FXBase& fx)
{
    return fx.mask.history.Current().texture;
}

GLuint CurrentMotionField(const FXBase& fx)
{
    return fx.motion.pair.Current().texture;
}

GLuint CurrentPhysicsField(const FXBase& fx)
{
    return fx.physics.physics.Current().texture;
}

GLuint InertiaFieldTexture(const FXBase& fx)
{
    return fx.physics.inertia.texture;
}

void ReleaseFieldTargets(FXBase& fx)
{
    ReleaseTarget(fx.mask.field);
    ReleaseTarget(fx.mask.scratch);
    fx.mask.history.Release();
    fx.motion.pair.Release();
    fx.physics.physics.Release();
    fx.physics.velocity.Release();
    ReleaseTarget(fx.physics.inertia);
    ReleaseMultiTarget(fx.physics.both[0]);
    ReleaseMultiTarget(fx.physics.both[1]);
    fx.fieldSize = {0, 0};
}
