// The scene table behind ProgramScenes.h and how each scene is driven.
#include "tests/gl/ProgramScenes.h"

#include "debris/DebrisShapePrograms.h"
#include "effects/Vimo_Glimmark.h"
#include "framework/MainVariants.h"
#include "framework/ShaderAssembly.h"
#include "kit/Program.h"
#include "tests/gl/ReferencePaths.h"
#include "tools/host/Clip.h"

#include <memory>
#include <utility>

namespace
{
// An effect with every service of the framework on: pre cells, a state pair, an echo ring.
class ServicesEffect : public FXBase
{
public:
    ServicesEffect()
    {
        // The shader text below uses each service switched on here: fxPre fills the cells that
        // fxState reads through preCell, fxState also reads its own earlier cells, and main
        // combines stateCell with echoAt.
        EnableState(1.0f, 2);
        EnableHistory(3, 0.5f, 0.1f);
        EnablePre(0.5f, 1036800.0, 8, 8);
        SetupEffect(
            "vec4 fxPre(vec2 p) { return srcPM(p); }\n"
            "vec4 fxState(vec2 p) { return stateCell(p) * 0.5 + preCell(p); }\n"
            "void main() { fragColor = stateCell(i_uv / maxUV) + echoAt(0, i_uv / maxUV); }\n",
            0, 0, 2);
    }
};

// One row of the table. RunProgramScenes sets params first, then calls paths if it is not null,
// and only then sets up GL.
struct Scene
{
    const char* name;
    std::vector<std::pair<const char*, float>> params;
    std::function<void(Vimo_Glimmark&)> paths; // reference-path switches, before GL set-up
};

// Shared by three scenes, so those differ only in the path switches they set.
const std::vector<std::pair<const char*, float>> kEverything = {
    {"Scope", 1.0f},    {"Studio_3D", 1.0f}, {"Motion_Mode", 1.0f}, {"Volume_3D", 1.0f},
    {"Material", 2.0f}, {"Debris", 1.0f},    {"Inertia", 2.0f},
};

// RunProgramScenes walks the whole table, so a new row is run without further changes. The name
// labels the row's failures and is passed to enter.
const Scene kScenes[] = {
    {"defaults", {}, nullptr},
    {"everything", kEverything, nullptr},
    {"everything, reference paths", kEverything, [](Vimo_Glimmark& fx) { UseReferencePaths(fx); }},
    {"everything, raw motion in its own pass, flow gradients in a target", kEverything,
     [](Vimo_Glimmark& fx)
     {
         fx.stab.rawInOwnPass = true;
         fx.physics.gradientsPerTap = false;
     }},
    {"half render scale", {{"Render_Scale", 3.0f}, {"Studio_3D", 1.0f}}, nullptr},
    {"auto material", {{"Scope", 1.0f}, {"Material", 1.0f}, {"Debris", 1.0f}}, nullptr},
};

// Frames of the built-in clip, alternately 8-bit and float input.
void Drive(InProcessFrame& frame, CFFGLPlugin& fx, int frames, const std::string& scene,
           std::vector<std::string>& failures)
{
    // The picture starts at clip frame 8 while host time starts at 0: with 12 frames, the last one
    // draws clip frame 19 at 11 / 24 s. Two or more frames are needed to cover both input formats.
    for (int f = 0; f < frames; ++f)
    {
        frame.SetInputInTurn(f, ffglhost::RenderClipFrame(f + 8, frame.width, frame.height).rgba,
                             frame.width, frame.height);
        // The first failed frame ends the run, so a broken effect adds one line instead of one for
        // each remaining frame.
        if (frame.Frame(fx, f / 24.0) != FFResult(FF_SUCCESS))
        {
            failures.push_back(scene + ": frame " + std::to_string(f) + " failed");
            return;
        }
    }
}
} // namespace

std::vector<std::string> RunProgramScenes(InProcessFrame& frame,
                                          const std::function<void(const std::string&)>& enter)
{
    std::vector<std::string> failures;
    const FFGLViewportStruct vp = frame.Viewport();
    for (const Scene& s : kScenes)
    {
        enter(s.name);
        // A new instance for each scene keeps parameters and path switches from carrying over into
        // the next.
        auto fx = std::make_unique<Vimo_Glimmark>();
        // The result of FindParam is used unchecked, so each name in the table must be a parameter
        // the effect has.
        for (const auto& p : s.params)
            fx->FindParam(p.first)->SetValue(p.second);
        if (s.paths) s.paths(*fx);
        if (fx->InitGL(&vp) != FFResult(FF_SUCCESS))
        {
            failures.push_back(std::string(s.name) + ": GL set-up failed");
            // A scene that cannot start is recorded and passed over, so the remaining scenes still
            // run and report.
            continue;
        }
        Drive(frame, *fx, 12, s.name, failures);
        // Every debris shape's drawing program, every specialised main program.
        for (int shape = 0; shape < kDebrisShapes; ++shape)
            PrepareShapeProgram(fx->debris, shape, false);
        for (unsigned key = 0; key < unsigned(mainvariant::kKeys); ++key)
        {
            const unsigned available = fx->variants.available;
            // Several keys can stand for the same program. Only a key that is its own canonical
            // form is compiled: if 5 maps to 1, then 5 is skipped and 1 covers both.
            if (mainvariant::Canonical(key, available) != key) continue;
            Program p;
            ShaderSource vs;
            // The vertex text does not depend on the key. Only the fragment source is specialised,
            // from the full source this instance builds with its current settings.
            vs.Append("kit vertex text", fx->VertexText());
            if (!CompileProgram(p, vs,
                                mainvariant::Specialise(fx->BuildFragmentSource(fx->FragmentText()),
                                                        available, key)))
                failures.push_back(std::string(s.name) + ": main program key " +
                                   std::to_string(key) + " did not compile");
            // These programs are compiled but not drawn with, so each is released before the next
            // key.
            ReleaseProgram(p);
        }
        // GL resources are released here, before the unique_ptr destroys the effect at the end of
        // the iteration.
        fx->DeInitGL();
    }
    {
        // This effect has its own block because the table's path switches take a Vimo_Glimmark,
        // which it is not. Its six frames give three of each input format.
        enter("services effect");
        ServicesEffect fx;
        if (fx.InitGL(&vp) != FFResult(FF_SUCCESS))
            failures.push_back("services effect: GL set-up failed");
        else
        {
            Drive(frame, fx, 6, "services effect", failures);
            fx.DeInitGL();
        }
    }
    return failures;
}
