// The fields section in frame order: mask, motion, frame step, physics and inertia.
#include "fields/FieldPasses.h"

#include "fields/FieldStages.h"
#include "framework/FXBase.h"

void RunFieldPasses(FXBase& fx, FrameContext& fc)
{
    RunMaskStage(fx, fc);
    if (fx.motionFieldOn) RunMotionStage(fx, fc);
    const float dt = UpdateFrameStep(fx.clock);
    const float inertia = fx.ParamOr("Inertia", 1.0f);
    RunPhysicsStage(fx, fc, dt, inertia);
    if (fc.inertiaPre && inertia > 0.0f && fx.physics.inertia.Exists() &&
        fx.physics.inertiaProgram.Ready())
        RunInertiaPass(fx, fc);
    fc.RestoreViewport();
}
