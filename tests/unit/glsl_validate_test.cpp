// Offline compile check of the assembled fragment texts with glslangValidator.
#include "effects/GlimmarkSource.h"
#include "framework/ShaderAssembly.h"
#include "tests/unit/KitHeaderStandIn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{

// The shell's exit status is 0 only if it finds the program on the PATH.
bool HaveValidator()
{
    return std::system("command -v glslangValidator >/dev/null 2>&1") == 0;
}

// Runs the validator on header + text; returns its exit status and fills log.
int Validate(const std::string& text, std::string& log)
{
    // mkstemp writes the unique name into this array, so it can't be a constant string.
    char path[] = "/tmp/fxglslXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return -1;
    // Only the name is needed from here on; the stream below opens the file again.
    close(fd);
    {
        // The inner block closes the stream, so the whole text is on disk before the validator
        // reads it.
        std::ofstream f(path, std::ios::binary);
        f << KitHeaderStandIn() << text;
    }
    // The file name has no extension to show the shader stage, so -S frag states it. Errors are
    // sent to the same pipe and end up in the log.
    const std::string cmd = std::string("glslangValidator -S frag ") + path + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
    {
        std::remove(path);
        return -1;
    }
    char buf[512];
    // Reads to the end of the output before pclose waits for the validator to exit.
    while (fgets(buf, sizeof buf, p))
        log += buf;
    const int status = pclose(p);
    std::remove(path);
    return status;
}

} // namespace

TEST(GlslValidate, AssembledTextsCompile)
{
    if (!HaveValidator()) GTEST_SKIP() << "glslangValidator not installed";

    AssemblyInputs glimmark;
    glimmark.effectSource = GlimmarkFragmentSource();
    glimmark.genericInertia = !SourceNamesInertia(glimmark.effectSource);
    glimmark.make3D = true;
    glimmark.motionReveal = true;
    // The same source with all three switches off, so that it is compiled in both forms.
    AssemblyInputs plain = glimmark;
    plain.genericInertia = plain.make3D = plain.motionReveal = false;

    AssemblyInputs tiny;
    // A small effect with all three passes. Its functions call the helpers srcPM, stateAt and
    // preCell, so the texts compile only if the assembly supplies them.
    tiny.effectSource = "vec4 fxPre(vec2 p) { return srcPM(p) * 2.0 + vec4(pow(p.x, 2.0)); }\n"
                        "vec4 fxState(vec2 p) { return stateAt(p) * 0.5 + preCell(p); }\n"
                        "void main() { fragColor = fxPre(i_uv / maxUV) + fxState(i_uv); }\n";
    tiny.preEnabled = tiny.stateEnabled = true;
    const AssembledShaders tinyOut = AssembleShaders(tiny);

    struct Case
    {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"glimmark main", AssembleShaders(glimmark).main.text},
        {"glimmark main, switches off", AssembleShaders(plain).main.text},
        {"tiny main", tinyOut.main.text},
        {"tiny pre", tinyOut.pre.text},
        {"tiny state", tinyOut.state.text},
    };
    for (const Case& c : cases)
    {
        std::string log;
        EXPECT_EQ(Validate(c.text, log), 0) << c.name << "\n" << log;
    }
}
