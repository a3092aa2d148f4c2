// The hooks behind CompileHooks.h: replacements of five GLEW entry points, restored on release.
#include "tests/gl/CompileHooks.h"

#include <cstring>

namespace
{
PFNGLCOMPILESHADERPROC gCompile = nullptr;
PFNGLLINKPROGRAMPROC gLink = nullptr;
PFNGLGETSHADERIVPROC gShaderiv = nullptr;
PFNGLGETPROGRAMIVPROC gProgramiv = nullptr;
PFNGLGETSTRINGIPROC gStringi = nullptr;

CompileCounts gCounts;
bool gHold = false, gHide = false;
// One flag serves all shaders and programs: each compile or link clears it, and a true completion
// answer for any program sets it again.
bool gLastComplete = true; // the last compile or link was reported complete

void GLAPIENTRY Compile(GLuint shader)
{
    ++gCounts.compiles;
    gLastComplete = false;
    gCompile(shader);
}

void GLAPIENTRY Link(GLuint program)
{
    ++gCounts.links;
    gLastComplete = false;
    gLink(program);
}

// The status query itself leaves gLastComplete alone. A compile followed by two status queries,
// with no completion query between, therefore gives statusQueries 2 and waitingQueries 2.
void NoteStatus(GLenum pname)
{
    if (pname != GL_COMPILE_STATUS && pname != GL_LINK_STATUS) return;
    ++gCounts.statusQueries;
    if (!gLastComplete) ++gCounts.waitingQueries;
}

void GLAPIENTRY Shaderiv(GLuint shader, GLenum pname, GLint* out)
{
    NoteStatus(pname);
    gShaderiv(shader, pname, out);
}

void GLAPIENTRY Programiv(GLuint program, GLenum pname, GLint* out)
{
    if (pname == GL_COMPLETION_STATUS_KHR)
    {
        ++gCounts.completionQueries;
        // While held, the driver is not asked and gLastComplete keeps its value, so a status query
        // made after a held answer to a fresh link still counts as waiting.
        if (gHold)
        {
            *out = GL_FALSE;
            return;
        }
        gProgramiv(program, pname, out);
        if (*out == GL_TRUE) gLastComplete = true;
        return;
    }
    NoteStatus(pname);
    gProgramiv(program, pname, out);
}

const GLubyte* GLAPIENTRY Stringi(GLenum name, GLuint index)
{
    const GLubyte* s = gStringi(name, index);
    const char* text = reinterpret_cast<const char*>(s);
    // Swaps in another name instead of dropping the entry, so the extension count and the other
    // indices stay valid for a caller walking the list.
    if (gHide && name == GL_EXTENSIONS && text &&
        (std::strcmp(text, "GL_KHR_parallel_shader_compile") == 0 ||
         std::strcmp(text, "GL_ARB_parallel_shader_compile") == 0))
        return reinterpret_cast<const GLubyte*>("GL_hidden_by_the_test");
    return s;
}
} // namespace

CompileHooks::CompileHooks()
{
    Reset();
    gHold = gHide = false;
    // The originals must be saved before the pointers are replaced. Only one instance may live at
    // a time: a second would save these hooks as the originals, and each hook would then call
    // itself without end.
    gCompile = glCompileShader;
    gLink = glLinkProgram;
    gShaderiv = glGetShaderiv;
    gProgramiv = glGetProgramiv;
    gStringi = glGetStringi;
    glCompileShader = Compile;
    glLinkProgram = Link;
    glGetShaderiv = Shaderiv;
    glGetProgramiv = Programiv;
    glGetStringi = Stringi;
}

CompileHooks::~CompileHooks()
{
    glCompileShader = gCompile;
    glLinkProgram = gLink;
    glGetShaderiv = gShaderiv;
    glGetProgramiv = gProgramiv;
    glGetStringi = gStringi;
}

void CompileHooks::Hold(bool on)
{
    gHold = on;
}

void CompileHooks::HideBackgroundCompile(bool on)
{
    gHide = on;
}

void CompileHooks::Reset()
{
    gCounts = CompileCounts();
    // With nothing compiled yet there is nothing to wait for, so a status query right after a
    // reset is not counted as waiting.
    gLastComplete = true;
}

CompileCounts CompileHooks::Counts() const
{
    return gCounts;
}
