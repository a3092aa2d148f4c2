// Every program the plugin links, as its texts reach glShaderSource, through the reference
// compiler: the scenes below drive in-process instances through every section, path and switch
// combination, a recorder keeps each linked program's stages, and glslangValidator links them as
// GLSL 4.10 core. Every GLSL file of the library must show up in some recorded program, so a
// program added later without a scene here fails the test.
#include "debris/DebrisShapePrograms.h"
#include "effects/Vimo_Glimmark.h"
#include "framework/MainVariants.h"
#include "framework/ShaderAssembly.h"
#include "kit/Program.h"
#include "tests/gl/InProcessFrame.h"
#include "tests/gl/ProgramTexts.h"
#include "tests/gl/ReferencePaths.h"
#include "tools/host/Clip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
const int kW = 160, kH = 90;

// An effect with every service of the framework on: pre cells, a state pair, an echo ring.
class ServicesEffect : public FXBase
{
public:
    ServicesEffect()
    {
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

struct Scene
{
    const char* name;
    std::vector<std::pair<const char*, float>> params;
    std::function<void(Vimo_Glimmark&)> paths; // reference-path switches, before GL set-up
};

const std::vector<std::pair<const char*, float>> kEverything = {
    {"Scope", 1.0f},    {"Studio_3D", 1.0f}, {"Motion_Mode", 1.0f}, {"Volume_3D", 1.0f},
    {"Material", 2.0f}, {"Debris", 1.0f},    {"Inertia", 2.0f},
};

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

// Runs the validator on the program's two stages, linked; returns its exit status.
int Validate(const LinkedProgram& p, std::string& log)
{
    char dir[] = "/tmp/fxprogXXXXXX";
    if (!mkdtemp(dir)) return -1;
    const std::string vs = std::string(dir) + "/p.vert", frag = std::string(dir) + "/p.frag";
    std::ofstream(vs, std::ios::binary) << p.vertex;
    std::ofstream(frag, std::ios::binary) << p.fragment;
    const std::string cmd = "glslangValidator -l " + vs + " " + frag + " 2>&1";
    int status = -1;
    if (FILE* pipe = popen(cmd.c_str(), "r"))
    {
        char buf[512];
        while (fgets(buf, sizeof buf, pipe))
            log += buf;
        status = pclose(pipe);
    }
    fs::remove_all(dir);
    return status;
}

// Lines of a GLSL file worth looking for: trimmed, long enough to say something.
std::vector<std::string> TellingLines(const fs::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line))
    {
        const size_t a = line.find_first_not_of(" \t"), b = line.find_last_not_of(" \t\r");
        if (a == std::string::npos) continue;
        line = line.substr(a, b - a + 1);
        if (line.size() >= 16 && line.rfind("//", 0) != 0) out.push_back(line);
    }
    return out;
}
} // namespace

TEST(ProgramTexts, EveryLinkedProgramPassesTheReferenceCompiler)
{
    if (std::system("command -v glslangValidator >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "glslangValidator not installed";
    InProcessFrame frame;
    ASSERT_TRUE(frame.Start(kW, kH));
    const FFGLViewportStruct vp = frame.Viewport();
    ProgramTexts texts;

    auto drive = [&](CFFGLPlugin& fx, int frames)
    {
        for (int f = 0; f < frames; ++f)
        {
            frame.SetInputInTurn(f, ffglhost::RenderClipFrame(f + 8, kW, kH).rgba, kW, kH);
            ASSERT_EQ(frame.Frame(fx, f / 24.0), FFResult(FF_SUCCESS)) << "frame " << f;
        }
    };
    for (const Scene& s : kScenes)
    {
        SCOPED_TRACE(s.name);
        auto fx = std::make_unique<Vimo_Glimmark>();
        for (const auto& p : s.params)
            fx->FindParam(p.first)->SetValue(p.second);
        if (s.paths) s.paths(*fx);
        ASSERT_EQ(fx->InitGL(&vp), FFResult(FF_SUCCESS));
        drive(*fx, 12);
        // Every debris shape's drawing program, every specialised main program.
        for (int shape = 0; shape < kDebrisShapes; ++shape)
            PrepareShapeProgram(fx->debris, shape, false);
        for (unsigned key = 0; key < unsigned(mainvariant::kKeys); ++key)
        {
            const unsigned available = fx->variants.available;
            if (mainvariant::Canonical(key, available) != key) continue;
            Program p;
            ShaderSource vs;
            vs.Append("kit vertex text", fx->VertexText());
            EXPECT_TRUE(
                CompileProgram(p, vs,
                               mainvariant::Specialise(fx->BuildFragmentSource(fx->FragmentText()),
                                                       available, key)))
                << "key " << key;
            ReleaseProgram(p);
        }
        fx->DeInitGL();
    }
    {
        ServicesEffect fx;
        ASSERT_EQ(fx.InitGL(&vp), FFResult(FF_SUCCESS));
        drive(fx, 6);
        fx.DeInitGL();
    }

    const std::vector<LinkedProgram> programs = texts.Programs();
    ASSERT_FALSE(programs.empty());
    std::string all;
    for (size_t i = 0; i < programs.size(); ++i)
    {
        const LinkedProgram& p = programs[i];
        all += p.vertex + p.fragment;
        for (const std::string* t : {&p.vertex, &p.fragment})
            EXPECT_EQ(t->rfind("#version 410 core\n", 0), 0u)
                << "program " << i << " stage not GLSL 4.10 core:\n"
                << t->substr(0, 80);
        std::string log;
        EXPECT_EQ(Validate(p, log), 0) << "program " << i << "\n" << log;
    }

    // Every GLSL file of the library reached: most of its lines occur in some recorded program.
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(FX_SOURCE_DIR))
    {
        const fs::path rel = fs::relative(e.path(), FX_SOURCE_DIR);
        const std::string top = rel.begin()->string();
        if (e.path().extension() != ".glsl" || top == "tests" || top == "tools" ||
            top.rfind("build", 0) == 0 || top.rfind(".", 0) == 0 || top == "out")
            continue;
        ++files;
        const std::vector<std::string> lines = TellingLines(e.path());
        size_t found = 0;
        for (const std::string& l : lines)
        {
            // An effect's lines reach the driver with the safe calls and fxUV put in.
            const std::string safe = RewriteSafeCalls(l);
            std::string moved = safe;
            for (size_t at = 0; (at = moved.find("i_uv", at)) != std::string::npos; at += 4)
                moved.replace(at, 4, "fxUV");
            found += all.find(l) != std::string::npos || all.find(safe) != std::string::npos ||
                     all.find(moved) != std::string::npos;
        }
        EXPECT_GE(found * 4, lines.size() * 3)
            << rel.string() << ": " << found << " of " << lines.size()
            << " lines found in the linked programs; give it a scene here";
    }
    EXPECT_GT(files, 10);
    std::printf("%zu programs linked and validated, %d GLSL files reached\n", programs.size(),
                files);
}
