// The "stab" section: activation, sizing, the stabilisation pass and the motion-history pass.
#include "pipeline/Stabilisation.h"

#include "gpu/ClearTarget.h"
#include "gpu/FieldPass.h"
#include "gpu/FrameContext.h"
#include "gpu/StepFactors.h"
#include "gpu/WarmUp.h"

#include <algorithm>
#include <climits>

extern const char kQuadVS[];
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
                       bool raw)
{
    Program& prog = raw ? s.rawProgram : s.stabProgram;
    {
        RenderTarget into = s.stab.Next();
        if (raw) into.framebuffer = s.stabRaw[s.stab.index ^ 1].framebuffer;
        FieldPass pass(into, prog);
        pass.Bind(0, "inputTexture", fc.input.texture);
        pass.Bind(1, "prevTex", s.stab.Current().texture);
        SetUniform1f(prog, "amin", fc.edgeSmooth > 0.001f ? fc.amin : 1.0f);
        SetUniform1f(prog, "warm", WarmValue(s.stabWarm));
        if (raw) SetUniform1f(prog, "thr", MotionThreshold(in));
        DrawQuad(*fc.quad);
    }
    s.stab.Flip();
    CountDown(s.stabWarm);
}

const char* HistoryText(const StabilisationState& s)
{
    return s.historyInOnePass ? kHistFS : kHistFromRawFS;
}

void HistoryPass(StabilisationState& s, const FrameContext& fc, const StabilisationInputs& in)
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
        DrawQuad(*fc.quad);
    }
    s.history.Flip();
    CountDown(s.historyWarm);
}

const char* RawText(const StabilisationState& s)
{
    return s.rawInOwnPass ? kMotionRawFS : kStabRawFS;
}

// The raw-motion program (two-draw path only); false while it is not ready.
bool RawProgramReady(StabilisationState& s)
{
    if (s.historyInOnePass) return true;
    if (!s.rawProgram.Ready() && !s.historyProgramFailed &&
        FinishProgram(s.rawCompile, s.rawProgram, kQuadVS, RawText(s)) == CompileState::Failed)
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
        FinishProgram(s.historyCompile, s.historyProgram, kQuadVS, HistoryText(s)) ==
            CompileState::Failed)
        s.historyProgramFailed = true;
    if (!RawProgramReady(s) || !s.historyProgram.Ready()) return false;
    if (!s.history.target[0].Exists())
    {
        // The raw target is written whole before every read: no clear.
        if (MakePair(s.history, s.width, s.height) && !s.historyInOnePass && !MakeRawTargets(s))
            ReleaseHistoryTargets(s);
        s.historyWarm = 2;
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
        if (!made) return;
    }

    const bool history = s.historyActive && HistoryReady(s);
    StabilisationPass(s, fc, in, history && RawWithStabilisation(s));
    fc.input.texture = s.stab.Current().texture;
    fc.inputStabilised = true;
    if (history) HistoryPass(s, fc, in);
    fc.RestoreViewport();
}

void PrepareHistoryProgram(StabilisationState& s, bool background)
{
    if (PrepareProgram(s.historyCompile, s.historyProgram, kQuadVS, HistoryText(s), background) ==
        CompileState::Failed)
        s.historyProgramFailed = true;
    if (!s.historyInOnePass && PrepareProgram(s.rawCompile, s.rawProgram, kQuadVS, RawText(s),
                                              background) == CompileState::Failed)
        s.historyProgramFailed = true;
}

void WarmUpStabilisation(StabilisationState& s, WarmUpKit& kit)
{
    // The host's input and the pairs at its size: RGBA8, sides that are not powers of two.
    const WarmSampler input{"inputTexture", GL_RGBA8}, prev{"prevTex", GL_RGBA8};
    if (ClaimWarmUp(s.stabProgram)) WarmUpDraw(kit, s.stabProgram, {input, prev}, {GL_RGBA8});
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
            WarmUpDraw(kit, s.rawProgram, {input, prev}, {GL_RGBA8, GL_RGBA8});
    }
    if (ClaimWarmUp(s.historyProgram))
    {
        if (s.historyInOnePass)
            WarmUpDraw(kit, s.historyProgram, {cur, prev, hist}, {GL_RGBA8});
        else
            WarmUpDraw(kit, s.historyProgram, {{"rawTex", GL_RGBA8}, hist}, {GL_RGBA8});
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
    s.stab.Release();
    ReleaseHistoryTargets(s);
    ReleaseTarget(s.noHistory);
    s.width = s.height = 0;
    s.active = s.historyActive = false;
    CancelProgramCompile(s.historyCompile);
    CancelProgramCompile(s.rawCompile);
    s.historyProgramFailed = false;
}
