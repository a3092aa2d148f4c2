// FXBase construction, set-up, GL preparation and release.
#include "framework/FXBase.h"

#include "debris/Debris.h"
#include "debris/DebrisSetup.h"
#include "debris/MaterialTable.h"
#include "fields/FieldPasses.h"
#include "fields/FieldStages.h"
#include "fields/MaskBlurs.h"
#include "framework/BlitTiles.h"
#include "fields/PhysicsTiles.h"
#include "framework/CommonParams.h"
#include "framework/MainSelect.h"
#include "framework/MainTiles.h"
#include "framework/ShaderAssembly.h"
#include "framework/WarmUpPrograms.h"
#include "pipeline/Services.h"
#include "pipeline/Stabilisation.h"
#include "pipeline/StudioField.h"

#include <algorithm>

extern const char kQuadVS[];
extern const char kMaskFS[];
extern const char kBlurFS[];
extern const char kMaskSmoothFS[];
extern const char kMotionFS[];
extern const char kPhysicsFS[];
extern const char kInertiaFS[];
extern const char kEchoCopyFS[];
extern const char kBlitFS[];
extern const char kMainVS[];

FXBase::FXBase()
{
    SetMinInputs(1);
    SetMaxInputs(1);
}

FXBase::~FXBase() = default;

void FXBase::SetEffectUniforms() {}

void FXBase::AfterEffectDraw() {}

void FXBase::AfterFields() {}

void FXBase::BindBrand(GLuint) {}

void FXBase::UnbindBrand() {}

void FXBase::EnableState(float scale, int iterations)
{
    stateEnabled = true;
    stateScale = scale;
    stateIterations = iterations;
}

void FXBase::EnableHistory(int count, float scale, float interval)
{
    historyCount = std::clamp(count, 0, 4);
    historyScale = scale;
    historyInterval = interval;
}

void FXBase::EnablePre(float scale, double maxPixels, int fixedWidth, int fixedHeight)
{
    preEnabled = true;
    preScale = scale;
    preMaxPixels = maxPixels;
    preFixedSize[0] = fixedWidth;
    preFixedSize[1] = fixedHeight;
}

void FXBase::SetupEffect(const std::string& fragmentSource, int make3D, int autoMat,
                         int defaultScope)
{
    autoMaterial = std::clamp(autoMat, 0, 9);
    RegisterCommonParams(*this, make3D != 0, defaultScope, fragmentSource);

    AssemblyInputs in;
    in.effectSource = fragmentSource;
    in.genericInertia = genericInertia;
    in.make3D = make3D != 0;
    in.motionReveal = motionReveal;
    in.brandKit = brandKit;
    in.preEnabled = preEnabled;
    in.stateEnabled = stateEnabled;
    AssembledShaders texts = AssembleShaders(in);
    SetFragmentText(texts.main);
    if (preEnabled) preSource = texts.pre;
    if (stateEnabled) stateSource = texts.state;
}

const char* FXBase::MainVertexText() const
{
    return kMainVS;
}

float FXBase::ParamOr(const char* name, float fallback) const
{
    const ffglqs::Param* p = FindParam(name);
    return p ? p->value : fallback;
}

FFResult FXBase::InitGL(const FFGLViewportStruct* viewport)
{
    // The reference path of the studio look's gradients is a main text of its own.
    if (!studio.inField) SetFragmentText(WithoutStudioField(FragmentText()));
    // And that of the inertia taps, reading the physics field.
    if (!physics.UsesDisplacementTarget())
        SetFragmentText(WithoutDisplacementField(FragmentText()));
    return Effect::InitGL(viewport);
}

FFResult FXBase::PrepareGL()
{
    ShaderSource kitVertex;
    kitVertex.Append("kit vertex text", VertexText());

    // Order matters: the first failure stops the set-up.
    if (!CompileProgram(mask.mask, kQuadVS, kMaskFS)) return FF_FAIL;
    if (!CompileProgram(mask.blur, kQuadVS, kBlurFS)) return FF_FAIL;
    // Optional: without them both blurs are one quad.
    if (mask.blurTiles) PrepareMaskBlurTiles(mask);
    if (motionFieldOn && !CompileProgram(motion.program, kQuadVS, kMotionFS)) return FF_FAIL;
    if (stateEnabled && !CompileProgram(state.program, kitVertex, BuildFragmentSource(stateSource)))
        return FF_FAIL;
    if (preEnabled && !CompileProgram(pre.program, kitVertex, BuildFragmentSource(preSource)))
        return FF_FAIL;
    if (historyCount > 0 && !CompileProgram(echo.copyProgram, kQuadVS, kEchoCopyFS)) return FF_FAIL;
    if (!CompileProgram(physics.physicsProgram, kQuadVS, kPhysicsFS)) return FF_FAIL;
    // Optional: without them the window takes its own taps.
    if (!physics.gradientsPerTap) CompileGradientPrograms(physics);
    if (physics.signalTarget && physics.gradientsPerTap && CompileSignalPrograms(physics) &&
        physics.quietTiles)
        PreparePhysicsTiles(physics);
    if (!PrepareStabilisation(stab)) return FF_FAIL;
    if (!CompileProgram(mask.smooth, kQuadVS, kMaskSmoothFS)) return FF_FAIL;
    if (genericInertia && !CompileProgram(physics.inertiaProgram, kQuadVS, kInertiaFS))
        return FF_FAIL;
    // A failure leaves the studio look flat, as a frame whose target cannot be made.
    if (studio.inField && FindParam("Studio_3D")) PrepareStudioField(studio);

    // Programs only some frames need: made now, in the driver's background where it can, so no
    // frame waits for a compiler. A failure only turns their feature off, as in a frame.
    const bool background = BackgroundCompileAvailable();
    if (PrepareProgram(blitCompile, blitProgram, kQuadVS, kBlitFS, background) ==
        CompileState::Failed)
        blitFailed = true;
    if (motionReveal) PrepareHistoryProgram(stab, background);
    if (FindParam("Material"))
        PrepareDebrisPrograms(debris, background,
                              SelectMaterialShape(ParamOr("Material", 0.0f), autoMaterial));
    // Optional: without it the main pass is one quad.
    if (tiles.enabled &&
        ((genericInertia && physics.UsesDisplacementTarget()) || FindParam("Studio_3D")))
        PrepareMainTiles(tiles);
    // Optional: without it the blit of a scaled frame is one quad.
    if (tiles.ready) PrepareBlitTiles(blitTiles);
    PrepareMainVariants(*this);
    // A driver may generate a program's code at its first draw: draw them now, not in a show.
    WarmUpPrograms(*this);
    return FF_SUCCESS;
}

void FXBase::ReleaseGL()
{
    ReleaseProgram(mask.mask);
    ReleaseProgram(mask.blur);
    ReleaseProgram(mask.smooth);
    ReleaseMaskBlurTiles(mask);
    ReleaseProgram(motion.program);
    ReleaseProgram(physics.physicsProgram);
    ReleaseProgram(physics.inertiaProgram);
    ReleaseProgram(physics.gradientProgram);
    ReleaseProgram(physics.physicsFromGradients);
    ReleaseProgram(physics.signalProgram);
    ReleaseProgram(physics.physicsFromSignal);
    ReleasePhysicsTiles(physics);
    ReleaseProgram(stab.historyProgram);
    ReleaseProgram(stab.rawProgram);
    ReleaseProgram(echo.copyProgram);
    ReleaseProgram(pre.program);
    ReleaseProgram(state.program);
    ReleaseProgram(blitProgram);
    ReleaseBlitTiles(blitTiles);
    CancelProgramCompile(blitCompile);
    ReleaseMainVariants(*this);
    ReleaseMainTiles(tiles);

    ReleaseFieldTargets(mask, motion, physics, fieldSize);
    ReleaseStabilisation(stab);
    ReleaseStudioField(studio);
    ReleaseServices(echo, pre, state);
    ReleaseDebris(debris);
    ReleaseSharedTarget(scaledSlot);
    PerfReleaseGL(perf);

    scaledWidth = scaledHeight = 0;
    blitFailed = false;
    fieldFailureReported = false;
}
