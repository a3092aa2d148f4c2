// The scaled frame's blit in tiles: the two programs, their uniforms and the two tile draws.
#include "framework/BlitTiles.h"

#include "framework/MainTiles.h"
#include "gpu/TileDraw.h"
#include "gpu/WarmUp.h"
#include "kit/Scopes.h"

extern const char kBlitTilesVS[];
extern const char kBlitTilesFS[];
extern const char kBlitBlackFS[];

namespace
{
constexpr int kTileSide = 64; // host viewport pixels per tile side (kBlitTilesVS)

// One of the two draws with the current program p: its vertex text's uniforms, then the tiles
// with the mask bound.
void DrawPass(Program& p, const MainTileState& t, const FrameContext& fc, int width, int height,
              bool black)
{
    SetUniform1i(p, "fxTileMask", MainTileState::kMaskUnit);
    SetUniform2f(p, "fxTileStep", float(kTileSide) / float(fc.vpW),
                 float(kTileSide) / float(fc.vpH));
    SetUniform2f(p, "fxSourceSize", float(width), float(height));
    glUniform2i(p.Location("fxSourceTiles"), t.across, t.down);
    SetUniform1i(p, "fxBlack", black ? 1 : 0);
    TileMaskBinding bound(t);
    DrawTiles(p, fc.vpW, fc.vpH, kTileSide, t.points && !t.quads, TileVertices::PerVertex);
}
} // namespace

bool PrepareBlitTiles(BlitTileState& b)
{
    b.ready = CompileProgram(b.blit, kBlitTilesVS, kBlitTilesFS) &&
              CompileProgram(b.black, kBlitTilesVS, kBlitBlackFS);
    if (!b.ready) ReleaseBlitTiles(b);
    return b.ready;
}

bool DrawBlitTiles(BlitTileState& b, MainTileState& t, const FrameContext& fc, int width,
                   int height)
{
    b.drewTiles = false;
    // The mask's b says "transparent black" for a tile only when its clear tiles were left out
    // on the cleared target this frame: then nothing drew there.
    if (!b.ready || !b.enabled || !t.ready || !t.clearLeftOut || t.across <= 0 || t.down <= 0 ||
        t.width != width || t.height != height || fc.vpW <= 0 || fc.vpH <= 0)
        return false;
    ProgramScope used(b.blit.id);
    SetUniform1i(b.blit, "src", 0);
    SetUniform4f(b.blit, "fxView", float(fc.hostViewport[0]), float(fc.hostViewport[1]),
                 float(fc.vpW), float(fc.vpH));
    DrawPass(b.blit, t, fc, width, height, false);

    glUseProgram(b.black.id);
    SetUniform4f(b.black, "fxColour", b.blackColour[0], b.blackColour[1], b.blackColour[2],
                 b.blackColour[3]);
    DrawPass(b.black, t, fc, width, height, true);
    b.drewTiles = true;
    return true;
}

void WarmUpBlitTiles(BlitTileState& b, WarmUpKit& kit, const WarmSampler& mask, bool points)
{
    if (!b.ready) return;
    const WarmSampler blit[2] = {{"src", GL_RGBA8}, mask};
    const WarmSampler black[1] = {mask};
    if (ClaimWarmUp(b.blit)) WarmUpDraw(kit, b.blit, blit, 2, {kit.hostFormat}, points);
    if (ClaimWarmUp(b.black)) WarmUpDraw(kit, b.black, black, 1, {kit.hostFormat}, points);
}

void ReleaseBlitTiles(BlitTileState& b)
{
    ReleaseProgram(b.blit);
    ReleaseProgram(b.black);
    b.ready = false;
    b.drewTiles = false;
}
