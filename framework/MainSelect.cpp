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
// A tile class's key: the frame's without inertia where no displacement reaches (bit 0 clear),
// without the edge tube where it cannot show (bit 1 clear); for a clear tile, the effect's output
// as transparent black without the look and inertia (the still class's where that cannot be had).
// A clear tile's text has no motion reveal either: it blends the input at the pixel, transparent
// black there too when the input is the stabilised picture (TilePrograms checks that).
unsigned TileKey(unsigned frameKey, int tileClass, unsigned available)
{
    if (tileClass == kClearClass)
    {
        if (available & kClear)
            return Canonical((frameKey | kClear) & ~unsigned(kReveal), available);
        tileClass = 0; // there the still class's program draws the same pixels
    }
    unsigned k = frameKey;
    if (!(tileClass & 1)) k &= ~unsigned(kInertia);
    if (!(tileClass & 2)) k |= kNoRim;
    return Canonical(k, available);
}

// The general member for a tile class while the general program serves the frame: without the
// inertia block where no displacement reaches or the frame has none, without the edge tube where
// it cannot show or the look is off, without the volume look when the frame has it off.
int TileMember(unsigned frameKey, int tileClass, unsigned available)
{
    int m = 0;
    if (!(tileClass & 1) || !(frameKey & kInertia)) m |= kMemberNoInertia;
    if (!(tileClass & 2) || !(frameKey & kStudio3D)) m |= kMemberNoRim;
    if (!(frameKey & kVolume)) m |= kMemberNoVolume;
    return m & MemberBitsAvailable(available);
}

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

// Takes a compile in flight into its slot once the driver reports it complete.
void Collect(MainVariantState& v, ProgramCompile& c, int& key)
{
    if (key < 0) return;
    const CompileState s = PollProgramCompile(c, v.store[key]);
    if (s == CompileState::Pending) return;
    if (s == CompileState::Failed) v.failed[key] = true;
    key = -1;
}

void Collect(MainVariantState& v)
{
    Collect(v, v.compile, v.compiling);
    for (int i = 0; i < MainVariantState::kTileCompiles; ++i)
        Collect(v, v.tileCompile[i], v.tileCompiling[i]);
    CollectMembers(v);
}

// The tiles' programs of `key` not made yet, each into a free slot of its own.
void StartTileCompiles(FXBase& fx, unsigned key)
{
    MainVariantState& v = fx.variants;
    if (!fx.tiles.ready || !fx.tiles.enabled || !v.background) return;
    for (int c = 0; c < kTileClasses; ++c)
    {
        const unsigned k = TileKey(key, c, v.available);
        if (k == key || v.store[k].Ready() || v.failed[k] || int(k) == v.compiling) continue;
        int slot = -1;
        bool inFlight = false;
        for (int i = 0; i < MainVariantState::kTileCompiles; ++i)
        {
            inFlight = inFlight || v.tileCompiling[i] == int(k);
            if (v.tileCompiling[i] < 0 && slot < 0) slot = i;
        }
        if (inFlight || slot < 0) continue;
        switch (StartProgramCompile(v.tileCompile[slot], v.store[k], VertexText(fx),
                                    FragmentText(fx, k)))
        {
        case CompileState::Pending:
            v.tileCompiling[slot] = int(k);
            break;
        case CompileState::Ready:
            break;
        case CompileState::Failed:
            v.failed[k] = true;
            break;
        }
    }
}

// What the clear tiles' text writes besides the effect's transparent black: the blend with the
// host's input, by a parameter or by an expression (then always something), and the brand.
void ClearTextWrites(FXBase& fx)
{
    MainVariantState& v = fx.variants;
    v.inputMix = nullptr;
    v.clearWritesNothing = false;
    if (!(v.available & kClear) || fx.brandKit) return;
    const std::string& text = fx.FragmentText().text;
    static const char kMixDefine[] = "#define FX_INPUT_MIX ";
    const size_t at = text.find(kMixDefine);
    if (at == std::string::npos)
    {
        v.clearWritesNothing = true;
        return;
    }
    const size_t from = at + sizeof(kMixDefine) - 1;
    const std::string name = text.substr(from, text.find_first_of(" \t\r\n", from) - from);
    v.inputMix = name.empty() ? nullptr : fx.FindParam(name.c_str());
    v.clearWritesNothing = v.inputMix != nullptr;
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
    if (v.studio3D) allowed |= kStudio3D | kNoRim;
    if (v.motionMode && v.motion) allowed |= kReveal;
    if (v.volume) allowed |= kVolume;
    if (fx.clearWhereInputClear) allowed |= kClear;
    v.background = BackgroundCompileAvailable();
    // Specialised texts stand in for the general program, so they need it compiled first.
    v.available = fx.mainProgram.Ready() ? allowed & SwitchesIn(fx.FragmentText().text) : 0u;
    ClearTextWrites(fx);
    if (!v.available || !v.enabled) return;

    // The declared viewport stands in for the first frame's; the first frame corrects it.
    const FFGLViewportStruct& vp = fx.Viewport();
    const int w = int(std::min<FFUInt32>(vp.width, 1u << 30));
    const int h = int(std::min<FFUInt32>(vp.height, 1u << 30));
    const float scale = ChooseRenderScale(fx.FindParam("Render_Scale"), w, h);
    const unsigned key = FrameKey(
        v, UsesInertiaTarget(fx.genericInertia, RenderSide(w, scale), RenderSide(h, scale)));
    if (Compile(fx, key)) Activate(fx, int(key));
    // The tiles' programs for the same switches: without inertia where no displacement
    // reaches, without the edge tube where it cannot show.
    if (!fx.tiles.ready) return;
    for (int c = 0; c < kTileClasses; ++c)
    {
        const unsigned k = TileKey(key, c, v.available);
        if (k != key && !v.store[k].Ready() && !v.failed[k]) Compile(fx, k);
    }
    // And the general members, so that the frames after a knob turn draw in tiles too: in the
    // driver's background where it can, as no frame needs them before a turn. A failure only
    // leaves those tiles to the general program.
    const int bits = MemberBitsAvailable(v.available);
    const ShaderSource general = fx.BuildFragmentSource(fx.FragmentText());
    for (int m = 1; m < kGeneralMembers; ++m)
    {
        if ((m & bits) != m) continue;
        const ShaderSource text = GeneralMember(general, v.available, m);
        if (v.background)
            StartProgramCompile(v.memberCompile[m], v.members[m], VertexText(fx), text);
        else
            CompileProgram(v.members[m], VertexText(fx), text);
    }
}

void CollectMembers(MainVariantState& v)
{
    for (int m = 1; m < kGeneralMembers; ++m)
        if (v.memberCompile[m].Pending()) PollProgramCompile(v.memberCompile[m], v.members[m]);
}

int TileProgramsAtSetUp(FXBase& fx, Program* out[kTileClasses])
{
    MainVariantState& v = fx.variants;
    int n = 0;
    for (int k = 0; k < mainvariant::kKeys; ++k)
        if (k != v.active && v.store[k].Ready() && n < kTileClasses) out[n++] = &v.store[k];
    return n;
}

void StartMainCompiles(FXBase& fx, const FrameContext& fc)
{
    MainVariantState& v = fx.variants;
    if (!v.available || !v.enabled) return;
    Collect(v);
    const int key = int(FrameKey(v, fc.inertiaPre));
    if (key != v.active && !v.store[key].Ready() && !v.failed[key] && v.background &&
        key != v.compiling)
    {
        // Counted over consecutive frames only: a combination that comes and goes never adds up
        // to a compile.
        v.pendingFrames = key == v.pending ? v.pendingFrames + 1 : 1;
        if (v.pendingFrames >= MainVariantState::kSettleFrames && v.compiling < 0)
        {
            StartCompile(fx, key);
            StartTileCompiles(fx, unsigned(key));
        }
    }
    v.pending = key;
    // And those of the program in use that are still missing (their slots were busy), so a
    // combination only passed through (or not settled yet) costs nothing.
    if (v.active == key || v.store[key].Ready()) StartTileCompiles(fx, unsigned(key));
}

void SelectMainProgram(FXBase& fx, const FrameContext& fc)
{
    MainVariantState& v = fx.variants;
    int want = MainVariantState::kGeneral;
    if (v.available && v.enabled)
    {
        const int key = int(FrameKey(v, fc.inertiaPre));
        if (key == v.active || v.store[key].Ready()) want = key;
    }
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

bool TilePrograms(FXBase& fx, const FrameContext& fc, Program* out[kTileClasses])
{
    std::fill(out, out + kTileClasses, nullptr);
    MainVariantState& v = fx.variants;
    if (!fx.tiles.ready || !fx.tiles.enabled || !v.available || !v.enabled) return false;
    const unsigned key = FrameKey(v, fc.inertiaPre);
    bool any = false;
    if (v.active == MainVariantState::kGeneral)
    {
        for (int c = 0; c < kTileClasses; ++c)
        {
            Program& p = v.members[TileMember(key, c, v.available)];
            if (!p.Ready()) continue; // member 0, or one that failed: the general program
            out[c] = &p;
            any = true;
        }
        return any;
    }
    for (int c = 0; c < kTileClasses; ++c)
    {
        // Motion reveal over a host's input may blend in colour under alpha 0: there clear tiles
        // draw with the still class's program.
        const bool revealOff = c == kClearClass && (key & kReveal) && !fc.inputStabilised;
        const unsigned k = TileKey(key, revealOff ? 0 : c, v.available);
        if (k == key) continue;
        Program& p = v.store[k];
        if (p.Ready())
        {
            out[c] = &p;
            any = true;
        }
    }
    return any;
}

bool ClearTilesWriteNothing(const FXBase& fx, const FrameContext& fc)
{
    const MainVariantState& v = fx.variants;
    if (v.active == MainVariantState::kGeneral || !v.clearWritesNothing) return false;
    if (v.inputMix && !(v.inputMix->value == 1.0f)) return false;
    // TilePrograms' exception: there the still class's program draws the clear tiles.
    return !((FrameKey(v, fc.inertiaPre) & kReveal) && !fc.inputStabilised);
}

void ReleaseMainVariants(FXBase& fx)
{
    MainVariantState& v = fx.variants;
    CancelProgramCompile(v.compile);
    v.compiling = -1;
    for (int i = 0; i < MainVariantState::kTileCompiles; ++i)
    {
        CancelProgramCompile(v.tileCompile[i]);
        v.tileCompiling[i] = -1;
    }
    for (Program& p : v.store)
        ReleaseProgram(p);
    for (int m = 0; m < kGeneralMembers; ++m)
    {
        CancelProgramCompile(v.memberCompile[m]);
        ReleaseProgram(v.members[m]);
    }
    v.active = MainVariantState::kGeneral;
    v.pending = -1;
    v.pendingFrames = 0;
    std::fill(std::begin(v.failed), std::end(v.failed), false);
}
