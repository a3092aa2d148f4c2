// The framework's calls into the sections: parameter values by name with their fallbacks, the
// effect's switches, and each section's own state.
#include "framework/SectionCalls.h"

#include "fields/FieldPasses.h"
#include "fields/FieldStages.h"
#include "framework/FXBase.h"
#include "pipeline/Stabilisation.h"

bool AllocateFields(FXBase& fx, const FrameContext& fc)
{
    FieldCapabilities caps;
    caps.motion = fx.motionFieldOn;
    caps.inertia = fx.genericInertia;
    const FieldAllocation a =
        AllocateFieldTargets(fx.mask, fx.motion, fx.physics, fx.fieldSize, caps, fc);
    if (a == FieldAllocation::Made) fx.clock.frameStepStamp = -1.0;
    return a != FieldAllocation::Failed;
}

void RunStabilisationSection(FXBase& fx, FrameContext& fc)
{
    StabilisationInputs in;
    in.motionSens = fx.ParamOr("Motion_Sens", 0.6f);
    in.motionDecay = fx.ParamOr("Motion_Decay", 0.92f);
    in.frameStep = fx.clock.frameStep;
    RunStabilisation(fx.stab, fc, in);
}

void RunFieldsSection(FXBase& fx, FrameContext& fc)
{
    MaskInputs mask;
    mask.frameStep = fx.clock.frameStep;
    RunMaskStage(fx.mask, fc, mask);
    if (fx.motionFieldOn)
    {
        MotionInputs motion;
        motion.sens = fx.ParamOr("Motion_Sens", 0.6f);
        motion.decay = fx.ParamOr("Motion_Decay", 0.92f);
        motion.frameStep = fx.clock.frameStep;
        RunMotionStage(fx.motion, fc, motion);
    }
    PhysicsInputs physics;
    physics.maskField = CurrentMaskField(fx.mask);
    physics.dt = UpdateFrameStep(fx.clock);
    physics.inertia = fx.ParamOr("Inertia", 1.0f);
    RunPhysicsStage(fx.physics, fc, physics);
    if (fc.inertiaPre && physics.inertia > 0.0f && fx.physics.inertia.Exists() &&
        fx.physics.inertiaProgram.Ready())
        RunInertiaPass(fx.physics, fc);
    fc.RestoreViewport();
}
