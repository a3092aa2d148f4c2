// Main-program selection: the frame's switch key, a background compile on a settled change, swap
// into place once the driver has finished it.
#include "framework/MainSelect.h"

#include "framework/FXBase.h"
#include "framework/RenderScale.h"
#include "gpu/FrameContext.h"

#include <algorithm>
#include <utility>

using namespace mainvariant;

namespace
{
// The same comparisons the general text makes on the same float values.
unsigned FrameKey(const MainVariantState& v, bool inertiaPre)
{
    unsigned key = 0;
    if (v.inertia && v.inertia->value > 0.0f) key |= kInertia;
    if (inertiaPre) key |= kInertiaPre;
    if (v.studio3D && v.studio3D->value > 0.001f) key |= kStudio3D;
    if (v.motionMode && v.motion && v.motionMode->value > 0.5f && v.motion->value > 0.001f)
        key |= kReveal;
    if (v.volume && v.volume->value > 0.001f) key |= kVolume;
    return Canonical(key, v.available);
}

ShaderSource VertexText(const FXBase& fx)
{
    ShaderSource vs;
    vs.Append("main vertex text", fx.MainVertexText());
    return vs;
}

ShaderSource FragmentText(const FXBase& fx, unsigned key)
{
    return Specialise(fx.BuildFragmentSource(fx.FragmentText()), fx.variants.available, key);
}

// GL set-up only: waits for the compiler.
bool Compile(FXBase& fx, unsigned key)
{
    MainVariantState& v = fx.variants;
    if (!CompileProgram(v.store[key], VertexText(fx), FragmentText(fx, key)))
    {
        v.failed[key] = true;
        return false;
    }
    return true;
}

// Frames: hands the texts to the driver and goes on drawing.
void StartCompile(FXBase& fx, int key)
{
    MainVariantState& v = fx.variants;
    switch (StartProgramCompile(v.compile, v.store[key], VertexText(fx),
                                FragmentText(fx, unsigned(key))))
    {
    case CompileState::Pending:
        v.compiling = key;
        break;
    case CompileState::Ready:
        break; // another instance of this context made it
    case CompileState::Failed:
        v.failed[key] = true;
        break;
    }
}

// Takes the compile in flight into its slot once the driver reports it complete.
void Collect(MainVariantState& v)
{
    if (v.compiling < 0) return;
    const CompileState s = PollProgramCompile(v.compile, v.store[v.compiling]);
    if (s == CompileState::Pending) return;
    if (s == CompileState::Failed) v.failed[v.compiling] = true;
    v.compiling = -1;
}

void Activate(FXBase& fx, int slot)
{
    MainVariantState& v = fx.variants;
    std::swap(fx.mainProgram, v.store[v.active]); // the program in use goes back to its slot
    std::swap(fx.mainProgram, v.store[slot]);
    v.active = slot;
}
} // namespace

void PrepareMainVariants(FXBase& fx)
{
    MainVariantState& v = fx.variants;
    v.inertia = fx.genericInertia ? fx.FindParam("Inertia") : nullptr;
    v.studio3D = fx.FindParam("Studio_3D");
    v.motionMode = fx.motionReveal ? fx.FindParam("Motion_Mode") : nullptr;
    v.motion = fx.motionReveal ? fx.FindParam("Motion") : nullptr;
    v.volume = fx.FindParam("Volume_3D");

    unsigned allowed = 0;
    if (v.inertia) allowed |= kInertia;
    if (fx.genericInertia) allowed |= kInertiaPre;
    if (v.studio3D) allowed |= kStudio3D;
    if (v.motionMode && v.motion) allowed |= kReveal;
    if (v.volume) allowed |= kVolume;
    v.background = BackgroundCompileAvailable();
    // Specialised texts stand in for the general program, so they need it compiled first.
    v.available = fx.mainProgram.Ready() ? allowed & SwitchesIn(fx.FragmentText().text) : 0u;
    if (!v.available || !v.enabled) return;

    // The declared viewport stands in for the first frame's; the first frame corrects it.
    const FFGLViewportStruct& vp = fx.Viewport();
    const int w = int(std::min<FFUInt32>(vp.width, 1u << 30));
    const int h = int(std::min<FFUInt32>(vp.height, 1u << 30));
    const float scale = ChooseRenderScale(fx.FindParam("Render_Scale"), w, h);
    const unsigned key = FrameKey(
        v, UsesInertiaTarget(fx.genericInertia, RenderSide(w, scale), RenderSide(h, scale)));
    if (Compile(fx, key)) Activate(fx, int(key));
    // The tiles no displacement reaches draw with inertia off.
    if (fx.tiles.ready && (key & kInertia) && !(key & kInertiaPre))
    {
        const unsigned still = Canonical(key & ~unsigned(kInertia), v.available);
        if (Compile(fx, still)) v.setUpStill = int(still);
    }
}

Program* StillProgramAtSetUp(FXBase& fx)
{
    MainVariantState& v = fx.variants;
    if (v.setUpStill < 0 || v.setUpStill == v.active || !v.store[v.setUpStill].Ready())
        return nullptr;
    return &v.store[v.setUpStill];
}

void SelectMainProgram(FXBase& fx, const FrameContext& fc)
{
    MainVariantState& v = fx.variants;
    int want = MainVariantState::kGeneral;
    int key = -1;
    if (v.available && v.enabled)
    {
        Collect(v);
        key = int(FrameKey(v, fc.inertiaPre));
        if (key == v.active || v.store[key].Ready())
            want = key;
        else if (!v.failed[key] && v.background && key != v.compiling)
        {
            // Counted over consecutive frames only: a combination that comes and goes never
            // adds up to a compile.
            v.pendingFrames = key == v.pending ? v.pendingFrames + 1 : 1;
            if (v.pendingFrames >= MainVariantState::kSettleFrames && v.compiling < 0)
            {
                StartCompile(fx, key);
                if (v.store[key].Ready()) want = key;
            }
        }
    }
    v.pending = key;
    if (want != v.active)
    {
        Activate(fx, want);
        glUseProgram(fx.mainProgram.id);
        fx.SendClockUniforms(fx.mainProgram);
        fx.SendParamUniforms(fx.mainProgram);
        return;
    }
    glUseProgram(fx.mainProgram.id);
}

Program* StillProgram(FXBase& fx, const FrameContext& fc)
{
    MainVariantState& v = fx.variants;
    if (!fx.tiles.ready || !fx.tiles.enabled || !v.available || !v.enabled ||
        !(v.available & kInertia) || fc.inertiaPre)
        return nullptr;
    const unsigned key = FrameKey(v, false);
    if (!(key & kInertia)) return nullptr;
    const int still = int(Canonical(key & ~unsigned(kInertia), v.available));
    if (still == v.active) return nullptr;
    if (v.store[still].Ready()) return &v.store[still];
    // Once the frame's own program is in use, so a combination only passed through (or not
    // settled yet) costs nothing.
    if (!v.failed[still] && v.background && v.compiling < 0 && v.active == int(key))
        StartCompile(fx, still);
    return v.store[still].Ready() ? &v.store[still] : nullptr;
}

void ReleaseMainVariants(FXBase& fx)
{
    MainVariantState& v = fx.variants;
    CancelProgramCompile(v.compile);
    v.compiling = -1;
    for (Program& p : v.store)
        ReleaseProgram(p);
    v.active = MainVariantState::kGeneral;
    v.setUpStill = -1;
    v.pending = -1;
    v.pendingFrames = 0;
    std::fill(std::begin(v.failed), std::end(v.failed), false);
}
