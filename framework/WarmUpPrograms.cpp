// Warm-up draws at GL set-up: which programs, with what the frame binds to their samplers.
#include "framework/WarmUpPrograms.h"

#include "debris/DebrisSetup.h"
#include "framework/BlitTiles.h"
#include "framework/FXBase.h"
#include "framework/MainSelect.h"
#include "framework/MainTiles.h"
#include "framework/RenderScale.h"
#include "gpu/WarmUp.h"
#include "pipeline/Stabilisation.h"
#include "pipeline/StudioField.h"

#include <algorithm>

namespace
{
// The main pass's samplers as RenderFrame binds them (the input as the 8-bit texture most hosts
// send; the fields at 480 x fieldH). With the studio look off its two samplers read unit 0.
int MainSamplers(const FXBase& fx, bool studio, bool inertiaPre, WarmSampler* out)
{
    static const char* const kEcho[4] = {"echoTex0", "echoTex1", "echoTex2", "echoTex3"};
    int n = 0;
    out[n++] = {"inputTexture", GL_RGBA8};
    out[n++] = {"fxHostInput", GL_RGBA8};
    out[n++] = {"maskField", GL_RGBA16F};
    if (fx.motionFieldOn) out[n++] = {"motionField", GL_RGBA16F};
    out[n++] = {"physField", GL_RGBA16F};
    if (fx.genericInertia)
        out[n++] = inertiaPre ? WarmSampler{"inertiaField", GL_RGBA16F}
                              : WarmSampler{"fxDisplacement", GL_RG16F};
    if (studio)
    {
        out[n++] = {"studioField", GL_RGBA32F};
        out[n++] = {"studioWide", GL_R32F};
    }
    if (fx.motionReveal) out[n++] = {"revealField", GL_RGBA8};
    for (int i = 0; i < fx.historyCount; ++i)
        out[n++] = {kEcho[i], GL_RGBA8};
    if (fx.stateEnabled) out[n++] = {"stateTex", GL_RGBA16F};
    if (fx.preEnabled)
        out[n++] = {"preTex", GLenum(fx.preFixedSize[0] > 0 ? GL_RGBA32F : GL_RGBA16F)};
    return n;
}

// Into the host's framebuffer and, when that is not RGBA8, the RGBA8 scaled and debris targets;
// with `point`, as a point too.
void DrawTargets(WarmUpKit& kit, Program& p, const WarmSampler* samplers, int n, bool point = false)
{
    WarmUpDraw(kit, p, samplers, n, {kit.hostFormat}, point);
    if (kit.hostFormat != GL_RGBA8) WarmUpDraw(kit, p, samplers, n, {GLenum(GL_RGBA8)}, point);
}

// As a tile draws: with the tile mask the vertex text reads after the n samplers, and as a point
// where whole tiles are points.
void DrawTiled(WarmUpKit& kit, Program& p, WarmSampler* samplers, int n, const WarmSampler& mask,
               bool points)
{
    samplers[n] = mask;
    DrawTargets(kit, p, samplers, n + 1, points);
}

// As one quad and, with tiles, once more as a tile (a quad points the mask at unit 0).
void DrawMain(WarmUpKit& kit, Program& p, WarmSampler* samplers, int n, const WarmSampler* tileMask,
              bool points)
{
    DrawTargets(kit, p, samplers, n);
    if (tileMask) DrawTiled(kit, p, samplers, n, *tileMask, points);
}

// The main pass's tile mask as the vertex texts read it: one texel a tile, made at the first tiled
// frame's size (the set-up's render scale); the target only grows.
WarmSampler TileMaskSampler(const FXBase& fx)
{
    const FFGLViewportStruct& vp = fx.Viewport();
    const int w = int(std::min<FFUInt32>(vp.width, 1u << 30));
    const int h = int(std::min<FFUInt32>(vp.height, 1u << 30));
    const float scale = ChooseRenderScale(fx.FindParam("Render_Scale"), w, h);
    const int tile = MainTileState::kTileSide;
    return {"fxTileMask", GL_RGBA8, WarmSide((RenderSide(w, scale) + tile - 1) / tile),
            WarmSide((RenderSide(h, scale) + tile - 1) / tile)};
}

void WarmUpMain(FXBase& fx, WarmUpKit& kit)
{
    const FFGLViewportStruct& vp = fx.Viewport();
    const int w = int(std::min<FFUInt32>(vp.width, 1u << 30));
    const int h = int(std::min<FFUInt32>(vp.height, 1u << 30));
    const float scale = ChooseRenderScale(fx.FindParam("Render_Scale"), w, h);
    const bool inertiaPre =
        UsesInertiaTarget(fx.genericInertia, RenderSide(w, scale), RenderSide(h, scale));
    const bool hasStudio = fx.studio.inField && fx.FindParam("Studio_3D");
    const WarmSampler mask = TileMaskSampler(fx);
    const WarmSampler* tileMask = fx.tiles.ready ? &mask : nullptr;
    const bool points = fx.tiles.points && !fx.tiles.quads;
    WarmSampler samplers[20];
    if (ClaimWarmUp(fx.mainProgram))
    {
        const bool studio = hasStudio && fx.ParamOr("Studio_3D", 0.0f) > 0.001f;
        DrawMain(kit, fx.mainProgram, samplers, MainSamplers(fx, studio, inertiaPre, samplers),
                 tileMask, points);
    }
    // The tiles' programs for the same switches, where a part of the frame's cannot show.
    Program* tilePrograms[kTileClasses];
    const int tileCount = TileProgramsAtSetUp(fx, tilePrograms);
    for (int i = 0; i < tileCount; ++i)
        if (ClaimWarmUp(*tilePrograms[i]))
        {
            const bool studio = hasStudio && fx.ParamOr("Studio_3D", 0.0f) > 0.001f;
            DrawMain(kit, *tilePrograms[i], samplers,
                     MainSamplers(fx, studio, inertiaPre, samplers), tileMask, points);
        }
    // The general program draws while a new combination compiles, with the look on or off, and
    // its members in the tiles where a part of it cannot show: those only in tiles.
    Program& general = fx.variants.store[MainVariantState::kGeneral];
    if (ClaimWarmUp(general))
    {
        DrawMain(kit, general, samplers, MainSamplers(fx, false, inertiaPre, samplers), tileMask,
                 points);
        if (hasStudio)
            DrawMain(kit, general, samplers, MainSamplers(fx, true, inertiaPre, samplers), tileMask,
                     points);
    }
    if (!tileMask) return;
    // Polled, never waited for: a member still compiling is drawn first by a frame. One that keeps
    // the edge tube only draws with the look on.
    CollectMembers(fx.variants);
    for (int m = 1; m < mainvariant::kGeneralMembers; ++m)
    {
        Program& member = fx.variants.members[m];
        if (!member.Ready() || !ClaimWarmUp(member)) continue;
        const bool keepsTube = !(m & mainvariant::kMemberNoRim);
        for (int studio = keepsTube && hasStudio ? 1 : 0; studio <= (hasStudio ? 1 : 0); ++studio)
            DrawTiled(kit, member, samplers, MainSamplers(fx, studio != 0, inertiaPre, samplers),
                      *tileMask, points);
    }
}

// The blit of render scales below full: the scaled RGBA8 target into the host's framebuffer.
void WarmUpBlit(FXBase& fx, WarmUpKit& kit)
{
    // Polled, never waited for: a compile still running is drawn first by a frame.
    if (fx.blitCompile.Pending() &&
        PollProgramCompile(fx.blitCompile, fx.blitProgram) == CompileState::Failed)
        fx.blitFailed = true;
    if (ClaimWarmUp(fx.blitProgram))
        WarmUpDraw(kit, fx.blitProgram, {{"src", GL_RGBA8}}, {kit.hostFormat});
}
} // namespace

void WarmUpPrograms(FXBase& fx)
{
    WarmUpKit kit;
    kit.quad = &fx.quad;
    kit.hostFormat = BoundFramebufferFormat();
    WarmUpMain(fx, kit);
    if (fx.tiles.ready) WarmUpMainTiles(fx.tiles, kit);
    if (fx.tiles.ready)
        WarmUpBlitTiles(fx.blitTiles, kit, TileMaskSampler(fx), fx.tiles.points && !fx.tiles.quads);
    WarmUpBlit(fx, kit);
    if (fx.studio.inField && fx.FindParam("Studio_3D")) WarmUpStudioField(fx.studio, kit);
    const FFGLViewportStruct& vp = fx.Viewport();
    const int w = int(std::min<FFUInt32>(vp.width, 1u << 30));
    const int h = int(std::min<FFUInt32>(vp.height, 1u << 30));
    if (fx.motionReveal) WarmUpStabilisation(fx.stab, kit, w, h);
    if (fx.FindParam("Material")) WarmUpDebris(fx.debris, kit, w, h);
    ReleaseWarmUp(kit);
}
