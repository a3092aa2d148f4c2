// RenderFrame: the frame skeleton. Reads, render scale, the sections in order, the main pass,
// the blit and the debris pass.
#include "framework/FXBase.h"

#include "debris/Debris.h"
#include "diagnostics/PassTimers.h"
#include "diagnostics/PerfLog.h"
#include "fields/FieldPasses.h"
#include "framework/BlitTiles.h"
#include "framework/MainSelect.h"
#include "framework/MainTiles.h"
#include "framework/RenderScale.h"
#include "framework/SectionCalls.h"
#include "gpu/ClearTarget.h"
#include "kit/AllocationErrors.h"
#include "kit/Log.h"
#include "kit/Scopes.h"
#include "pipeline/Services.h"
#include "pipeline/Stabilisation.h"
#include "pipeline/StudioField.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

extern const char kQuadVS[];
extern const char kBlitFS[];

namespace
{
// The studio look's targets in the main pass: units no other binding of the pass uses.
constexpr int kStudioFieldUnit = 14;
constexpr int kStudioWideUnit = 13;
// The displacement field shares the inertia target's unit: a frame binds one or the other, and
// unit 7 stays free for the effect's own textures.
constexpr int kInertiaUnit = 15;
constexpr int kDisplacementUnit = kInertiaUnit;

// The clear tiles' class bit when they need no draw this frame: their program writes transparent
// black, and the target is off-screen in 8 bits (cleared before the pass, so the host's blending
// of black over black keeps it), or the host's blending keeps what is there, or a clear of the
// viewport writes what their draw would (made here, before the other tiles draw over it). Takes
// their program out of the frame's list.
unsigned ClearTilesLeftOut(FXBase& fx, const RenderTarget* offscreen,
                           Program* tilePrograms[kTileClasses], const FrameContext& fc)
{
    MainTileState& t = fx.tiles;
    t.clearLeftOut = false;
    if (t.drawClear || !tilePrograms[kClearClass] || !ClearTilesWriteNothing(fx, fc)) return 0;
    if (offscreen)
    {
        if (offscreen->internalFormat != GL_RGBA8) return 0;
    }
    else
    {
        const BlackDraw draw = DrawOfTransparentBlack();
        if (draw == BlackDraw::Writes) return 0;
        if (draw == BlackDraw::Clears)
            ClearBoundRect(fc.hostViewport[0], fc.hostViewport[1], fc.vpW, fc.vpH);
    }
    tilePrograms[kClearClass] = nullptr;
    t.clearLeftOut = true;
    return 1u << kClearClass;
}

enum class Path
{
    Direct,
    Scaled,
    Debris
};

// Fills the per-frame values; false when there is no usable input.
bool ReadFrame(FXBase& fx, const ProcessOpenGLStruct* frame, FrameContext& fc)
{
    if (!frame || frame->numInputTextures == 0 || !frame->inputTextures || !frame->inputTextures[0])
        return false;
    fc.input = TextureRecord::Of(*frame->inputTextures[0]);
    fc.maxU = fc.input.MaxU();
    fc.maxV = fc.input.MaxV();
    const FFGLViewportStruct& kv = fx.Viewport();
    fc.fieldH = FieldHeight(int(std::min<FFUInt32>(kv.width, 1u << 30)),
                            int(std::min<FFUInt32>(kv.height, 1u << 30)));
    fc.fieldTexelX = 1.0f / 480.0f;
    fc.fieldTexelY = 1.0f / float(fc.fieldH);
    fc.hostTime = fx.clock.hostTime;
    fc.quad = &fx.quad;
    return true;
}

// One line per run of failed frames; the next frame tries the allocation again.
void ReportFieldFailure(FXBase& fx, const FrameContext& fc)
{
    if (fx.fieldFailureReported) return;
    fx.fieldFailureReported = true;
    char line[160];
    std::snprintf(line, sizeof line,
                  "FXBase: frame not drawn: the %dx%d analysis fields could not be made (%s)",
                  fc.fieldW, fc.fieldH, LastAllocationFailure());
    KitLog(line);
}
} // namespace

FFResult FXBase::RenderFrame(const ProcessOpenGLStruct* frame)
{
    FrameContext fc;
    if (!ReadFrame(*this, frame, fc)) return FF_FAIL;
    if (!AllocateFields(*this, fc))
    {
        ReportFieldFailure(*this, fc);
        return FF_FAIL;
    }
    fieldFailureReported = false;

    // Mask options.
    fc.maskMode = ParamOr("Mask_Source", 0.0f);
    const ffglqs::Param* scope = FindParam("Scope");
    if (scope && scope->value < 0.5f) fc.maskMode = 2.0f;
    fc.lumaKey = ParamOr("Luma_Key", 0.12f);

    // Host viewport, render scale and size.
    glGetIntegerv(GL_VIEWPORT, fc.hostViewport);
    fc.vpW = fc.hostViewport[2];
    fc.vpH = fc.hostViewport[3];
    PerfFrameCheck(perf);
    fc.renderScale = ChooseRenderScale(FindParam("Render_Scale"), fc.vpW, fc.vpH);
    fc.rW = RenderSide(fc.vpW, fc.renderScale);
    fc.rH = RenderSide(fc.vpH, fc.renderScale);
    fc.rHraw = Nearest(double(fc.vpH) * fc.renderScale);
    fc.inertiaPre = UsesInertiaTarget(genericInertia, fc.rW, fc.rH);
    StartMainCompiles(*this, fc);

    GLint activeUnit = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);

    // "stab"
    BeginPassTimer(kPassStab);
    fc.edgeSmooth = ParamOr("Edge_Smooth", 0.8f);
    // At or below 0.001 there is no smoothing; this also keeps a negative value out of pow().
    fc.amin =
        fc.edgeSmooth > 0.001f
            ? float(1.0 - std::pow(double(0.9f * fc.edgeSmooth), double(60.0f * clock.frameStep)))
            : 1.0f;
    if (motionReveal)
        fc.historyRequest = ParamOr("Motion_Mode", 0.0f) > 0.5f && ParamOr("Motion", 1.0f) > 0.001f;
    fc.stabRequest = !scope || scope->value >= 0.5f;
    const GLuint hostInput = fc.input.texture; // what an effect's blend with the input gives back
    RunStabilisationSection(*this, fc);

    // "fields"
    BeginPassTimer(kPassFields);
    RunFieldsSection(*this, fc);
    AfterFields();

    BeginPassTimer(kPassHist);
    if (historyCount > 0) RunEchoSection(*this, fc);
    BeginPassTimer(kPassPre);
    if (preEnabled) RunPreSection(*this, fc);
    BeginPassTimer(kPassState);
    if (stateEnabled) RunStateSection(*this, fc);

    // "main": choose the target.
    BeginPassTimer(kPassMain);
    const StudioFieldTextures studioField = studio.inField && ParamOr("Studio_3D", 0.0f) > 0.001f
                                                ? RunStudioField(studio, fc, CurrentMaskField(mask))
                                                : StudioFieldTextures{};
    const float debrisAmount = ParamOr("Debris", 0.0f);
    const int material = Nearest(ParamOr("Material", 0.0f));
    Path path = Path::Direct;
    int targetW = fc.vpW, targetH = fc.vpH;
    RenderTarget* offscreen = nullptr;
    if (material != 0 && debrisAmount > 0.001f && PrepareDebris(debris, fc.rW, fc.rH))
    {
        path = Path::Debris;
        offscreen = debris.canvas.Target();
        targetW = debris.width;
        targetH = debris.height;
    }
    else if (fc.renderScale < 0.999f)
    {
        // Until the set-up's compile is complete the frame is drawn at full scale.
        if (!blitProgram.Ready() && !blitFailed &&
            FinishProgram(blitCompile, blitProgram, kQuadVS, kBlitFS) == CompileState::Failed)
            blitFailed = true;
        if (blitProgram.Ready() && AcquireSharedTarget(scaledSlot, fc.rW, fc.rH))
        {
            path = Path::Scaled;
            scaledWidth = fc.rW;
            scaledHeight = fc.rH;
            offscreen = scaledSlot.Target();
            targetW = fc.rW;
            targetH = fc.rH;
        }
        else
        {
            scaledWidth = scaledHeight = 0;
        }
    }

    lastFrame.rW = path == Path::Direct ? fc.vpW : targetW;
    lastFrame.rH = path == Path::Direct ? fc.vpH : targetH;
    lastFrame.scale = fc.renderScale;
    lastFrame.path = int(path);

    // The program for this frame's switches; the tiles where a part of it cannot show draw with
    // the program without that part once it is compiled. The tile passes bind their own targets,
    // so they run before the main target is bound.
    SelectMainProgram(*this, fc);
    Program* tilePrograms[kTileClasses];
    bool tiled = TilePrograms(*this, fc, tilePrograms);
    if (tiled)
    {
        TileInputs in;
        in.displacement = genericInertia ? DisplacementFieldTexture(physics) : 0;
        in.allMoved = fc.inertiaPre;
        in.maskField = CurrentMaskField(mask);
        in.studio3D = ParamOr("Studio_3D", 0.0f);
        in.width = offscreen ? targetW : fc.vpW;
        in.height = offscreen ? targetH : fc.vpH;
        in.resolutionX = offscreen ? float(targetW) : float(Viewport().width);
        in.resolutionY = offscreen ? float(targetH) : float(Viewport().height);
        // The inertia block moves a point by at most 0.02 "Inertia" (its clamp of the mean).
        in.clear = clearWhereInputClear;
        in.input = fc.input.texture;
        in.inputBlocks = fc.inputBlocksOf == fc.input.texture ? fc.inputBlocks : 0;
        in.inputMaxU = fc.maxU;
        in.inputMaxV = fc.maxV;
        in.reach = genericInertia ? 0.02f * std::max(ParamOr("Inertia", 0.0f), 0.0f) : 0.0f;
        tiled = RunMainTiles(tiles, fc, in);
    }
    if (tiled)
    {
        fc.RestoreViewport();
        glUseProgram(mainProgram.id);
    }
    lastFrame.tiled = tiled;
    tiles.clearLeftOut = false;
    lastFrame.tilePrograms = 0;

    {
        std::optional<FramebufferScope> bound;
        if (offscreen)
        {
            bound.emplace(offscreen->framebuffer);
            glViewport(0, 0, targetW, targetH);
            ClearBoundTarget();
        }

        BindTextureUnit(0, fc.input.texture);
        BindTextureUnit(2, hostInput);
        BindTextureUnit(1, CurrentMaskField(mask));
        if (motionFieldOn) BindTextureUnit(3, CurrentMotionField(motion));
        BindTextureUnit(5, CurrentPhysicsField(physics));
        if (genericInertia)
            BindTextureUnit(kInertiaUnit, fc.inertiaPre ? InertiaFieldTexture(physics)
                                                        : DisplacementFieldTexture(physics));
        if (studioField.gradients)
        {
            BindTextureUnit(kStudioFieldUnit, studioField.gradients);
            BindTextureUnit(kStudioWideUnit, studioField.wide);
        }
        // Always unit 6: a sampler left at its default reads unit 0, the input picture.
        if (motionReveal) BindTextureUnit(6, RevealFieldTexture(stab));
        const ServicesOn services = ServicesOf(*this);
        const float beat = AdvanceBeat(clock);

        // The current program's uniforms, the effect's hooks and one draw: the quad (classes 0)
        // or the tiles of the given classes.
        auto drawMain = [&](unsigned classes)
        {
            SetUniform1i(mainProgram, "inputTexture", 0);
            SetUniform1i(mainProgram, "fxHostInput", 2);
            SetUniform2f(mainProgram, "maxUV", fc.maxU, fc.maxV);
            if (offscreen)
                SetUniform4f(mainProgram, "fxView", 0.0f, 0.0f, float(targetW), float(targetH));
            else
                SetUniform4f(mainProgram, "fxView", float(fc.hostViewport[0]),
                             float(fc.hostViewport[1]), float(fc.vpW), float(fc.vpH));
            SetUniform2f(mainProgram, "fieldTexel", fc.fieldTexelX, fc.fieldTexelY);
            SetUniform1i(mainProgram, "fxCanvasOut", path == Path::Debris ? 1 : 0);
            if (offscreen) SetUniform2f(mainProgram, "resolution", float(targetW), float(targetH));
            SetUniform1i(mainProgram, "maskField", 1);
            SetUniform1f(mainProgram, "beatClock", beat);
            if (motionFieldOn) SetUniform1i(mainProgram, "motionField", 3);
            SetUniform1i(mainProgram, "physField", 5);
            if (genericInertia)
            {
                SetUniform1f(mainProgram, "fxInertiaPre", fc.inertiaPre ? 1.0f : 0.0f);
                SetUniform1i(mainProgram, fc.inertiaPre ? "inertiaField" : "fxDisplacement",
                             kInertiaUnit);
            }
            // Unread with the look off; pointed at unit 0, as before they were ever set, so each
            // program meets the formats its warm-up drew with whatever ran before.
            SetUniform1i(mainProgram, "studioField", studioField.gradients ? kStudioFieldUnit : 0);
            SetUniform1i(mainProgram, "studioWide", studioField.gradients ? kStudioWideUnit : 0);
            if (motionReveal) SetUniform1i(mainProgram, "revealField", 6);
            BindServicesForMain(mainProgram, services, echo, state, pre, fc);
            if (brandKit) BindBrand(mainProgram.id);
            SetTileUniforms(tiles, mainProgram, classes);

            SetEffectUniforms();
            if (classes == 0)
                DrawQuad(quad);
            else
                DrawMainTiles(tiles, mainProgram);
            AfterEffectDraw();
            if (brandKit) UnbindBrand();
            UnbindServicesForMain(services);
        };
        if (!tiled)
            drawMain(0);
        else
        {
            // Each program draws every class it serves; the frame's own program serves the
            // classes without one of their own.
            const unsigned leftOut = ClearTilesLeftOut(*this, offscreen, tilePrograms, fc);
            unsigned own = 0;
            for (int c = 0; c < kTileClasses; ++c)
                if (!tilePrograms[c]) own |= 1u << c;
            own &= ~leftOut;
            if (own) drawMain(own);
            lastFrame.tilePrograms = own ? 1 : 0;
            for (int c = 0; c < kTileClasses; ++c)
            {
                Program* p = tilePrograms[c];
                if (!p) continue;
                unsigned classes = 0;
                for (int d = c; d < kTileClasses; ++d)
                    if (tilePrograms[d] == p)
                    {
                        classes |= 1u << d;
                        tilePrograms[d] = nullptr;
                    }
                // The tiles' program takes the kit's place for its draw, as SelectMainProgram
                // does.
                std::swap(mainProgram, *p);
                glUseProgram(mainProgram.id);
                SendClockUniforms(mainProgram);
                SendParamUniforms(mainProgram);
                drawMain(classes);
                std::swap(mainProgram, *p);
                ++lastFrame.tilePrograms;
            }
        }

        BindTextureUnit(5, 0);
        BindTextureUnit(6, 0);
        if (studioField.gradients)
        {
            BindTextureUnit(kStudioFieldUnit, 0);
            BindTextureUnit(kStudioWideUnit, 0);
        }
        if (genericInertia) BindTextureUnit(kInertiaUnit, 0);
        if (motionFieldOn) BindTextureUnit(3, 0);
        BindTextureUnit(2, 0);
        BindTextureUnit(1, 0);
        BindTextureUnit(0, 0);
        glUseProgram(0);
    }
    fc.RestoreViewport();

    // "blit": the scaled target back into the host framebuffer, bilinear; in tiles where the
    // main pass's clear tiles let some be written black without a tap.
    BeginPassTimer(kPassBlit);
    blitTiles.drewTiles = false;
    if (path == Path::Scaled)
    {
        BindTextureUnit(0, scaledSlot.Target()->texture);
        if (!(tiled && DrawBlitTiles(blitTiles, tiles, fc, scaledWidth, scaledHeight)))
        {
            glUseProgram(blitProgram.id);
            SetUniform1i(blitProgram, "src", 0);
            DrawQuad(quad);
        }
        BindTextureUnit(0, 0);
        glUseProgram(0);
    }

    // "debris": simulation, atlas and the pieces over the canvas into the host framebuffer.
    BeginPassTimer(kPassDebris);
    if (path == Path::Debris) RunDebrisSection(*this, fc);

    glActiveTexture(GLenum(activeUnit));
    CollectPassTimers();
    PerfFrameRecord(perf, fc.vpW, fc.vpH, fc.renderScale);
    return FF_SUCCESS;
}
