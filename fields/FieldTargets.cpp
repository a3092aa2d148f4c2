// Field-target allocation and release, and the textures the later passes bind.
#include "fields/FieldPasses.h"

#include "fields/MaskBlurs.h"
#include "gpu/ClearTarget.h"
#include "gpu/FrameContext.h"
#include "kit/Scopes.h"

namespace
{
// Releases first, so it works on a live target at an old size as well as on an empty one. The
// format is fixed at RGBA16F; targets needing another format call CreateTarget themselves.
bool Remake(RenderTarget& t, int w, int h)
{
    ReleaseTarget(t);
    return CreateTarget(t, w, h, GL_RGBA16F);
}

// Leaves the viewport at the target's size. AllocateFieldTargets saves the host viewport before
// MakeAll and puts it back afterwards, so a new caller must do the same.
void Clear(const RenderTarget& t)
{
    FramebufferScope bound(t.framebuffer);
    glViewport(0, 0, t.width, t.height);
    ClearBoundTarget();
}

// Checks only the targets whose creation failure makes MakeAll return false on its own. The blur
// tiles, gradient and signal targets are left out: if one of those could not be made, counting it
// here would remake every field, and lose its history, on each call.
bool AllExist(const MaskFieldState& mask, const MotionFieldState& motion,
              const PhysicsFieldState& physics, FieldCapabilities caps)
{
    if (!mask.field.Exists() || !mask.scratch.Exists() || !mask.history.BothExist()) return false;
    if (caps.motion && !motion.pair.BothExist()) return false;
    if (!physics.physics.BothExist() || !physics.velocity.BothExist()) return false;
    if (caps.inertia && physics.UsesDisplacementTarget() && !physics.displacement.Exists())
        return false;
    return !caps.inertia || physics.inertia.Exists();
}

bool MakeAll(MaskFieldState& m, MotionFieldState& motion, PhysicsFieldState& p, FieldSize& size,
             FieldCapabilities caps, int w, int h)
{
    // The tile framebuffers use field and scratch as colour attachments, so they go before those
    // two are replaced and are made again once both exist.
    ReleaseBlurTileTargets(m);
    if (!Remake(m.field, w, h) || !Remake(m.scratch, w, h)) return false;
    if (!Remake(m.history.target[0], w, h) || !Remake(m.history.target[1], w, h)) return false;
    // Every new target starts transparent black, as a software rasteriser hands it out; a GPU
    // hands back whatever memory it had, and the first passes blend over or read their targets.
    for (const RenderTarget* t : {&m.field, &m.scratch, &m.history.target[0], &m.history.target[1]})
        Clear(*t);
    // Optional: without them the blurs are not culled.
    MakeBlurTileTargets(m);
    // Stored before the motion and physics targets are made. If one of those fails, the caller
    // sets the size back to 0, so a half-made set is not taken for a complete one.
    size = {w, h};
    m.warm = 2;

    if (caps.motion)
    {
        PingPong& pair = motion.pair;
        if (!Remake(pair.target[0], w, h) || !Remake(pair.target[1], w, h)) return false;
        Clear(pair.target[0]);
        Clear(pair.target[1]);
        motion.warm = 2;
    }

    const bool displacement = caps.inertia && p.UsesDisplacementTarget();
    // Released even when it is not wanted now, so that DisplacementFieldTexture does not hand out
    // a texture of the old size.
    ReleaseTarget(p.displacement);
    if (displacement)
    {
        if (!CreateTarget(p.displacement, w, h, GL_RG16F)) return false;
        Clear(p.displacement);
    }
    for (int k = 0; k < 2; ++k)
    {
        if (!Remake(p.physics.target[k], w, h) || !Remake(p.velocity.target[k], w, h)) return false;
        // One inertia target serves both sides of the pairs, so it is made on the first turn only.
        if (k == 0 && caps.inertia && !Remake(p.inertia, w, h)) return false;
        Clear(p.physics.target[k]);
        Clear(p.velocity.target[k]);
        // Optional without the displacement target: the physics stage then draws its two passes.
        const RenderTarget* outputs[3] = {&p.velocity.target[k], &p.physics.target[k],
                                          &p.displacement};
        // The output order is velocity, physics, displacement. Both sides share the one
        // displacement texture, which only the combined draw fills, so a failure here is fatal
        // when that target is in use.
        if (!CreateMultiTarget(p.both[k], outputs, displacement ? 3 : 2) && displacement)
            return false;
    }
    // Optional: without it the flow window takes its own signal taps.
    ReleaseTarget(p.gradients);
    // The margin is added on both sides: a 480 x 270 field gets a 486 x 276 target. Gradients need
    // gradientsPerTap off and the signal targets need it on, so at most one of the two sets
    // exists.
    if (!p.gradientsPerTap &&
        CreateTarget(p.gradients, w + 2 * kGradientMargin, h + 2 * kGradientMargin, GL_RGBA32F))
        Clear(p.gradients);
    ReleaseTarget(p.signal);
    ReleaseTarget(p.signalNow);
    ReleaseMultiTarget(p.signalBoth);
    if (p.signalTarget && p.gradientsPerTap && CreateTarget(p.signal, w, h, GL_RGBA16F) &&
        CreateTarget(p.signalNow, w, h, GL_RG16F))
    {
        Clear(p.signal);
        Clear(p.signalNow);
        const RenderTarget* outputs[2] = {&p.signal, &p.signalNow};
        CreateMultiTarget(p.signalBoth, outputs, 2);
    }
    p.warm = 2;
    return true;
}
} // namespace

FieldAllocation AllocateFieldTargets(MaskFieldState& mask, MotionFieldState& motion,
                                     PhysicsFieldState& physics, FieldSize& size,
                                     FieldCapabilities caps, const FrameContext& fc)
{
    const int w = fc.fieldW, h = fc.fieldH;
    // A matching size is not enough, since a capability or a reference-path switch may now call
    // for a target that was not made before.
    if (size.width == w && size.height == h && AllExist(mask, motion, physics, caps))
        return FieldAllocation::Kept;

    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const bool ok = MakeAll(mask, motion, physics, size, caps, w, h);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // Size 0 makes the next call with a real field size try again. Targets made before the failure
    // stay until that attempt or ReleaseFieldTargets releases them.
    if (!ok) size = {0, 0};
    return ok ? FieldAllocation::Made : FieldAllocation::Failed;
}

GLuint CurrentMaskField(const MaskFieldState& m)
{
    return m.history.Current().texture;
}

GLuint CurrentMotionField(const MotionFieldState& s)
{
    return s.pair.Current().texture;
}

GLuint CurrentPhysicsField(const PhysicsFieldState& s)
{
    return s.physics.Current().texture;
}

GLuint InertiaFieldTexture(const PhysicsFieldState& s)
{
    return s.inertia.texture;
}

GLuint DisplacementFieldTexture(const PhysicsFieldState& s)
{
    return s.displacement.texture;
}

void ReleaseFieldTargets(MaskFieldState& mask, MotionFieldState& motion, PhysicsFieldState& physics,
                         FieldSize& size)
{
    ReleaseBlurTileTargets(mask);
    ReleaseTarget(mask.field);
    ReleaseTarget(mask.scratch);
    mask.history.Release();
    motion.pair.Release();
    physics.physics.Release();
    physics.velocity.Release();
    ReleaseTarget(physics.inertia);
    ReleaseTarget(physics.displacement);
    ReleaseTarget(physics.gradients);
    ReleaseTarget(physics.signal);
    ReleaseTarget(physics.signalNow);
    ReleaseMultiTarget(physics.signalBoth);
    ReleaseMultiTarget(physics.both[0]);
    ReleaseMultiTarget(physics.both[1]);
    // Forces the next AllocateFieldTargets to remake everything, which also restarts the warm
    // counters that are left untouched here.
    size = {0, 0};
}
