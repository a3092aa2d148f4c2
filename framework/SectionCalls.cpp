// The framework's calls into the sections: parameter values by name with their fallbacks, the
// effect's switches, and each section's own state.
#include "framework/SectionCalls.h"

#include "debris/Debris.h"
#include "fields/FieldPasses.h"
#include "fields/FieldStages.h"
#include "framework/FXBase.h"
#include "pipeline/Stabilisation.h"

// Copies parameter values and effect settings into each section's input struct and calls the
// section with its own state. A parameter the effect lacks takes the fallback written at the
// lookup. The calls depend on the frame's order: the targets are allocated first, the fields
// section then fills the mask, motion and physics fields, and the pre, state and debris sections
// read those fields afterwards.
bool AllocateFields(FXBase& fx, const FrameContext& fc)
{
    FieldCapabilities caps;
    caps.motion = fx.motionFieldOn;
    caps.inertia = fx.genericInertia;
    const FieldAllocation a =
        AllocateFieldTargets(fx.mask, fx.motion, fx.physics, fx.fieldSize, caps, fc);
    // Only newly made targets touch the clock; any other result leaves its stamp as it was.
    if (a == FieldAllocation::Made) fx.clock.frameStepStamp = -1.0;
    return a != FieldAllocation::Failed;
}

void RunStabilisationSection(FXBase& fx, FrameContext& fc)
{
    StabilisationInputs in;
    in.motionSens = fx.ParamOr("Motion_Sens", 0.6f);
    in.motionDecay = fx.ParamOr("Motion_Decay", 0.92f);
    // This section runs before the frame step update in RunFieldsSection, so it works with the
    // step stored earlier.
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
    // Read after the mask stage, so that the physics stage gets the mask field of this frame.
    physics.maskField = CurrentMaskField(fx.mask);
    physics.dt = UpdateFrameStep(fx.clock);
    physics.inertia = fx.ParamOr("Inertia", 1.0f);
    RunPhysicsStage(fx.physics, fc, physics);
    // The pass is for large renders only: with generic inertia, 3840 x 2160 at full scale is above
    // the 4,000,000 pixel limit and 1920 x 1080 is below it. An effect without the parameter has
    // inertia 1.0 and so passes the second test.
    if (fc.inertiaPre && physics.inertia > 0.0f && fx.physics.inertia.Exists() &&
        fx.physics.inertiaProgram.Ready())
        RunInertiaPass(fx.physics, fc);
    fc.RestoreViewport();
}

void RunEchoSection(FXBase& fx, FrameContext& fc)
{
    EchoInputs in;
    in.count = fx.historyCount;
    in.scale = fx.historyScale;
    in.interval = fx.historyInterval;
    const ffglqs::Param* delay = fx.FindParam("Delay");
    // Tells an effect without the parameter from one whose delay is set to 0.
    in.hasDelay = delay != nullptr;
    in.delay = delay ? delay->value : 0.0f;
    RunEchoCapture(fx.echo, fc, in);
}

namespace
{
// Shared by the pre and state passes. Call it after RunFieldsSection, since it takes the fields
// that are current at the time of the call. With the motion field off its texture is 0, and
// motionOn says so.
PassInputs PassInputsOf(FXBase& fx)
{
    PassInputs in;
    in.kit = &fx;
    in.beatClock = CurrentBeatClock(fx.clock);
    in.maskField = CurrentMaskField(fx.mask);
    in.motionOn = fx.motionFieldOn;
    in.motionField = fx.motionFieldOn ? CurrentMotionField(fx.motion) : 0;
    in.physField = CurrentPhysicsField(fx.physics);
    return in;
}
} // namespace

void RunPreSection(FXBase& fx, FrameContext& fc)
{
    PreSettings settings;
    settings.scale = fx.preScale;
    settings.maxPixels = fx.preMaxPixels;
    settings.fixedSize[0] = fx.preFixedSize[0];
    settings.fixedSize[1] = fx.preFixedSize[1];
    RunPrePass(fx.pre, settings, fc, PassInputsOf(fx));
}

void RunStateSection(FXBase& fx, FrameContext& fc)
{
    StateSettings settings;
    settings.scale = fx.stateScale;
    settings.iterations = fx.stateIterations;
    // RenderFrame runs the pre section before this one, so the state pass can use the pre result
    // of the same frame. Null means that the effect has no pre pass.
    RunStatePass(fx.state, settings, fx.preEnabled ? &fx.pre : nullptr, fc, PassInputsOf(fx));
}

ServicesOn ServicesOf(const FXBase& fx)
{
    ServicesOn on;
    on.historyCount = fx.historyCount;
    on.state = fx.stateEnabled;
    on.pre = fx.preEnabled;
    return on;
}

// Reached only on the debris path, which RenderFrame takes with a non-zero material, a debris
// amount above 0.001 and a prepared canvas.
void RunDebrisSection(FXBase& fx, FrameContext& fc)
{
    DebrisFrameInputs in;
    in.frameStep = fx.clock.frameStep;
    in.material = fx.ParamOr("Material", 0.0f);
    in.autoMaterial = fx.autoMaterial;
    in.amount = fx.ParamOr("Debris", 0.35f);
    in.inertia = fx.ParamOr("Inertia", 1.0f);
    in.collide = fx.ParamOr("Collide", 1.0f);
    in.ground = fx.ParamOr("Ground", 1.0f);
    in.physField = CurrentPhysicsField(fx.physics);
    in.maskField = CurrentMaskField(fx.mask);
    in.motionOn = fx.motionFieldOn;
    in.motionField = fx.motionFieldOn ? CurrentMotionField(fx.motion) : 0;
    RunDebrisFrame(fx.debris, fc, in);
}
