// The "stab" section: activation, sizing, the stabilisation pass and the motion-history pass.
#include "pipeline/Stabilisation.h"

#include "gpu/ClearTarget.h"
#include "gpu/FieldPass.h"
#include "gpu/FrameContext.h"
#include "gpu/StepFactors.h"
#include "gpu/WarmUp.h"
#include "pipeline/StabTiles.h"

#include <algorithm>
#include <climits>

extern const char kQuadVS[];
extern const char kStabFS[];
extern const char kStabTilesVS[];
extern const char kHistFS[];
extern const char kHistFromRawFS[];
extern const char kMotionRawFS[];
extern const char kStabRawFS[];

namespace
{
// Activation from the requests; false when the section does nothing this frame.
bool Decide(StabilisationState& s, const FrameContext& fc)
{
    const bool smooth = fc.stabRequest && fc.edgeSmooth > 0.001f;
    if (!smooth && !fc.historyRequest)
    {
        s.active = s.historyActive = false;
        return false;
    }
    if (!s.active) s.stabWarm = s.historyWarm = 2;
    if (!fc.historyRequest)
    {
        s.active = true;
        s.historyActive = false;
        return true;
    }
    if (!s.historyActive) s.historyWarm = 2;
    s.active = s.historyActive = true;
    return true;
}

int Side(FFUInt32 hardware, int renderSide, bool scaled)
{
    int side = int(std::min<FFUInt32>(std::max<FFUInt32>(hardware, 1u), INT_MAX));
    return scaled ? std::min(side, renderSide) : side;
}

// Made targets start transparent so no undefined texel reaches the picture or the trail.
bool MakePair(PingPong& pair, int w, int h)
{
    pair.Release();
    if (!CreateTarget(pair.target[0], w, h, GL_RGBA8) ||
        !CreateTarget(pair.target[1], w, h, GL_RGBA8))
    {
        pair.Release();
        return false;
    }
    for (RenderTarget& t : pair.target)
    {
        FramebufferScope bound(t.framebuffer);
        ClearBoundTarget();
    }
    return true;
}

float MotionThreshold(const StabilisationInputs& in)
{
    return 0.14f - 0.11f * in.motionSens;
}

// The raw motion comes out of the stabilisation draw (two-draw history only).
bool RawWithStabilisation(const StabilisationState& s)
{
    return !s.historyInOnePass && !s.rawInOwnPass;
}

// With `raw`, also this frame's raw motion into motionRaw (the targets' multi-target framebuffer).
void StabilisationPass(StabilisationState& s, const FrameContext& fc, const StabilisationInputs& in,
                       bool raw, const StabTilePlan& plan)
{
    Program& prog = raw ? s.rawProgram : s.stabProgram;
    {
        const int cur = s.stab.index, next = cur ^ 1;
        RenderTarget into = s.stab.Next();
        if (raw) into.framebuffer = s.stabRaw[next].framebuffer;
        FieldPass pass(into, prog);
        pass.Bind(0, "inputTexture", fc.input.texture);
        pass.Bind(1, "prevTex", s.stab.Current().texture);
        SetUniform1f(prog, "amin", fc.edgeSmooth > 0.001f ? fc.amin : 1.0f);
        SetUniform1f(prog, "warm", WarmValue(s.stabWarm));
        if (raw) SetUniform1f(prog, "thr", MotionThreshold(in));
        // Left out: where the input is transparent and both targets hold nothing.
        const StabTileState& t = s.tiles;
        const GLuint masks[4] = {t.inputBlocks.texture, t.stabBlocks[cur].texture,
                                 t.stabBlocks[next].texture, t.inputBlocks.texture};
        DrawStabPass(pass, s.tiles, fc, plan.stabTiles, masks, 0, s.width, s.height);
    }
    MarkStabilised(s, fc, plan);
    s.stab.Flip();
    CountDown(s.stabWarm);
}

const char* HistoryText(const StabilisationState& s)
{
    return s.historyInOnePass ? kHistFS : kHistFromRawFS;
}

// The texts that take their position from the window draw in tiles too.
const char* HistoryVertexText(const StabilisationState& s)
{
    return s.historyInOnePass ? kQuadVS : kStabTilesVS;
}

void HistoryPass(StabilisationState& s, const FrameContext& fc, const StabilisationInputs& in,
                 const StabTilePlan& plan)
{
    const float thr = MotionThreshold(in);
    if (!s.historyInOnePass && s.rawInOwnPass)
    {
        FieldPass pass(s.motionRaw, s.rawProgram);
        pass.Bind(0, "curTex", s.stab.Current().texture);
        pass.Bind(1, "prevTex", s.stab.Next().texture);
        SetUniform1f(s.rawProgram, "thr", thr);
        DrawQuad(*fc.quad);
    }
    Program& prog = s.historyProgram;
    {
        FieldPass pass(s.history.Next(), prog);
        if (s.historyInOnePass)
        {
            pass.Bind(0, "curTex", s.stab.Current().texture);
            pass.Bind(1, "prevTex", s.stab.Next().texture);
            SetUniform1f(prog, "thr", thr);
            SetUniform2f(prog, "texel", 1.0f / float(s.width), 1.0f / float(s.height));
        }
        else
        {
            pass.Bind(0, "rawTex", s.motionRaw.texture);
        }
        pass.Bind(2, "histTex", s.history.Current().texture);
        SetUniform1f(prog, "decay", DecayPerStep(in.motionDecay, in.frameStep));
        SetUniform1f(prog, "warm", s.historyWarm <= 0 && s.stabWarm <= 0 ? 1.0f : 0.0f);
        // Left out: where neither stabilised target nor either history target holds anything
        // within a block of the tile.
        const StabTileState& t = s.tiles;
        const int cur = s.history.index;
        const GLuint masks[4] = {t.stabBlocks[0].texture, t.stabBlocks[1].texture,
                                 t.histBlocks[cur].texture, t.histBlocks[cur ^ 1].texture};
        s.tiles.histTiled = HistoryTiles(s, plan);
        DrawStabPass(pass, s.tiles, fc, s.tiles.histTiled, masks, 1, s.width, s.height);
    }
    MarkHistory(s, fc, plan);
    s.history.Flip();
    CountDown(s.historyWarm);
}

const char* RawText(const StabilisationState& s)
{
    return s.rawInOwnPass ? kMotionRawFS : kStabRawFS;
}

const char* RawVertexText(const StabilisationState& s)
{
    return s.rawInOwnPass ? kQuadVS : kStabTilesVS;
}

// The raw-motion program (two-draw path only); false while it is not ready.
bool RawProgramReady(StabilisationState& s)
{
    if (s.historyInOnePass) return true;
    if (!s.rawProgram.Ready() && !s.historyProgramFailed &&
        FinishProgram(s.rawCompile, s.rawProgram, RawVertexText(s), RawText(s)) ==
            CompileState::Failed)
        s.historyProgramFailed = true;
    return s.rawProgram.Ready();
}

void ReleaseHistoryTargets(StabilisationState& s)
{
    ReleaseMultiTarget(s.stabRaw[0]);
    ReleaseMultiTarget(s.stabRaw[1]);
    s.history.Release();
    ReleaseTarget(s.motionRaw);
}

// The raw target and, drawn with the stabilisation, its two multi-target framebuffers. RGBA8,
// not R8: a software rasteriser fetches whole 32-bit texels faster than single bytes.
bool MakeRawTargets(StabilisationState& s)
{
    if (!CreateTarget(s.motionRaw, s.width, s.height, GL_RGBA8)) return false;
    if (!RawWithStabilisation(s)) return true;
    for (int k = 0; k < 2; ++k)
    {
        const RenderTarget* outputs[2] = {&s.stab.target[k], &s.motionRaw};
        if (!CreateMultiTarget(s.stabRaw[k], outputs, 2)) return false;
    }
    return true;
}

// History program and targets; true when the history pass can run this frame.
bool HistoryReady(StabilisationState& s)
{
    // Until the set-up's compile is complete the history waits (its warm-up starts later).
    if (!s.historyProgram.Ready() && !s.historyProgramFailed &&
        FinishProgram(s.historyCompile, s.historyProgram, HistoryVertexText(s), HistoryText(s)) ==
            CompileState::Failed)
        s.historyProgramFailed = true;
    if (!RawProgramReady(s) || !s.historyProgram.Ready()) return false;
    if (!s.history.target[0].Exists())
    {
        // The raw target is written whole before every read: no clear.
        if (MakePair(s.history, s.width, s.height) && !s.historyInOnePass && !MakeRawTargets(s))
            ReleaseHistoryTargets(s);
        s.historyWarm = 2;
        ForgetStabTiles(s.tiles);
    }
    return s.history.BothExist();
}
} // namespace

void RunStabilisation(StabilisationState& s, FrameContext& fc, const StabilisationInputs& in)
{
    if (!Decide(s, fc)) return;

    const bool scaled = fc.renderScale < 0.999f;
    const int sw = Side(fc.input.hardwareWidth, fc.rW, scaled);
    const int sh = Side(fc.input.hardwareHeight, fc.rH, scaled);
    if (sw != s.width || sh != s.height || !s.stab.BothExist())
    {
        const bool made = MakePair(s.stab, sw, sh);
        ReleaseHistoryTargets(s);
        s.width = sw;
        s.height = sh;
        s.stabWarm = s.historyWarm = 2;
        ResizeStabTiles(s.tiles, made ? sw : 0, made ? sh : 0);
        if (!made) return;
    }

    const bool history = s.historyActive && HistoryReady(s);
    const bool raw = history && RawWithStabilisation(s);
    // The masks follow the two-draw history only, where the raw motion is 0 wherever neither
    // stabilised target holds anything (a threshold above 0).
    const int mode = !history ? 1 : raw && MotionThreshold(in) > 0.0f ? 2 : 0;
    const StabTilePlan plan = PlanStabTiles(s.tiles, fc, mode, s.width, s.height);
    StabilisationPass(s, fc, in, raw, plan);
    fc.input.texture = s.stab.Current().texture;
    fc.inputStabilised = true;
    fc.inputBlocks = StabilisedBlocks(s.tiles, s.stab.index);
    fc.inputBlocksOf = fc.input.texture;
    if (history) HistoryPass(s, fc, in, plan);
    fc.RestoreViewport();
}

bool PrepareStabilisation(StabilisationState& s)
{
    if (!CompileProgram(s.stabProgram, kStabTilesVS, kStabFS)) return false;
    // Without them both passes are one quad.
    if (s.tiles.enabled) PrepareStabTiles(s.tiles);
    return true;
}

void PrepareHistoryProgram(StabilisationState& s, bool background)
{
    if (PrepareProgram(s.historyCompile, s.historyProgram, HistoryVertexText(s), HistoryText(s),
                       background) == CompileState::Failed)
        s.historyProgramFailed = true;
    if (!s.historyInOnePass && PrepareProgram(s.rawCompile, s.rawProgram, RawVertexText(s),
                                              RawText(s), background) == CompileState::Failed)
        s.historyProgramFailed = true;
}

void WarmUpStabilisation(StabilisationState& s, WarmUpKit& kit, int width, int height)
{
    // The host's input and the pairs at its size: RGBA8, sides that are not powers of two.
    const WarmSampler input{"inputTexture", GL_RGBA8}, prev{"prevTex", GL_RGBA8};
    const TileWarmUp tiles = StabTilesWarmUp(s.tiles, width, height);
    if (ClaimWarmUp(s.stabProgram)) WarmUpStabPass(kit, s.stabProgram, tiles, {input, prev}, 1);
    WarmUpStabTiles(s.tiles, kit, width, height);
    // Polled, never waited for: a compile still running is drawn first by a frame.
    if (s.historyCompile.Pending() &&
        PollProgramCompile(s.historyCompile, s.historyProgram) == CompileState::Failed)
        s.historyProgramFailed = true;
    if (s.rawCompile.Pending() &&
        PollProgramCompile(s.rawCompile, s.rawProgram) == CompileState::Failed)
        s.historyProgramFailed = true;
    if (s.historyProgramFailed) return;
    const WarmSampler cur{"curTex", GL_RGBA8}, hist{"histTex", GL_RGBA8};
    if (!s.historyInOnePass && ClaimWarmUp(s.rawProgram))
    {
        if (s.rawInOwnPass)
            WarmUpDraw(kit, s.rawProgram, {cur, prev}, {GL_RGBA8});
        else
            WarmUpStabPass(kit, s.rawProgram, tiles, {input, prev}, 2);
    }
    if (ClaimWarmUp(s.historyProgram))
    {
        if (s.historyInOnePass)
            WarmUpDraw(kit, s.historyProgram, {cur, prev, hist}, {GL_RGBA8});
        else
            WarmUpStabPass(kit, s.historyProgram, tiles, {{"rawTex", GL_RGBA8}, hist}, 1);
    }
}

GLuint CurrentRevealField(const StabilisationState& s)
{
    return s.history.Current().texture;
}

GLuint RevealFieldTexture(StabilisationState& s)
{
    if (const GLuint history = CurrentRevealField(s)) return history;
    RenderTarget& empty = s.noHistory;
    // 3 x 3, not 1 x 1: the history it stands for has sides that are not powers of two, and a
    // driver may key the main program's code on that; the same code then serves both.
    if (!empty.Exists() && CreateTarget(empty, 3, 3, GL_RGBA8))
    {
        FramebufferScope bound(empty.framebuffer);
        ClearBoundTarget();
    }
    return empty.texture;
}

void ReleaseStabilisation(StabilisationState& s)
{
    ReleaseProgram(s.stabProgram);
    ReleaseStabTiles(s.tiles);
    s.stab.Release();
    ReleaseHistoryTargets(s);
    ReleaseTarget(s.noHistory);
    s.width = s.height = 0;
    s.active = s.historyActive = false;
    CancelProgramCompile(s.historyCompile);
    CancelProgramCompile(s.rawCompile);
    s.historyProgramFailed = false;
}
