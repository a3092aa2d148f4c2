// Every program the plugin links, as its texts reach glShaderSource, through the reference
// compiler: the scenes of ProgramScenes.h drive in-process instances through every section, path
// and switch combination, a recorder keeps each linked program's stages, and glslangValidator
// links them as GLSL 4.10 core. Every GLSL file of the library must show up in some recorded
// program, so a program added later without a scene there fails the test.
#include "framework/ShaderAssembly.h"
#include "tests/gl/ProgramScenes.h"
#include "tests/gl/ProgramTexts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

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
    ASSERT_TRUE(frame.Start(kProgramSceneWidth, kProgramSceneHeight));
    ProgramTexts texts;
    for (const std::string& f :
         RunProgramScenes(frame, [&](const std::string& scene) { texts.Enter(scene); }))
        ADD_FAILURE() << f;
    for (const std::string& f : texts.Failures())
        ADD_FAILURE() << f;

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
