// Background compiles: start, non-blocking poll, finish into the program cache, cancel.
#include "kit/ProgramCompile.h"

#include "kit/Extensions.h"
#include "kit/ProgramCache.h"

#ifndef GL_COMPLETION_STATUS_KHR
// Runs shader compiles across several frames without waiting for the driver. Starting one takes a
// cached program if there is one, else issues compile and link and leaves the objects and texts in
// the ProgramCompile. Each poll asks only for completion until that is true, then checks the
// stages and the link and hands the program to the cache. A non-zero program name is what marks a
// compile as in flight.
#define GL_COMPLETION_STATUS_KHR 0x91B1 // same value as the ARB name
#endif

namespace
{
// Leaves the compile status unasked, since that query would wait for the driver; errors come out
// in PollProgramCompile.
GLuint StartStage(GLenum stage, const ShaderSource& src)
{
    GLuint sh = glCreateShader(stage);
    if (!sh) return 0;
    const char* text = src.text.c_str();
    glShaderSource(sh, 1, &text, nullptr);
    glCompileShader(sh);
    return sh;
}

// After completion these queries return at once.
bool Compiled(GLuint shader, const char* prefix, const ShaderSource& src)
{
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    ReportShaderLog(prefix, shader, src);
    return false;
}

// Accepts a partly filled set, as after a failed start, and zeroes the names so that a second call
// does nothing.
void DeleteObjects(ProgramCompile& c)
{
    if (c.program)
    {
        if (c.vertex) glDetachShader(c.program, c.vertex);
        if (c.fragment) glDetachShader(c.program, c.fragment);
        glDeleteProgram(c.program);
    }
    if (c.vertex) glDeleteShader(c.vertex);
    if (c.fragment) glDeleteShader(c.fragment);
    c.vertex = c.fragment = c.program = 0;
}
} // namespace

bool BackgroundCompileAvailable()
{
    return HasAnyExtension({"GL_KHR_parallel_shader_compile", "GL_ARB_parallel_shader_compile"});
}

CompileState StartProgramCompile(ProgramCompile& c, Program& p, const ShaderSource& vertex,
                                 const ShaderSource& fragment)
{
    CancelProgramCompile(c);
    // On a miss this has already released what p held, so p stays empty while the compile is
    // pending.
    if (TakeCachedProgram(p, vertex.text, fragment.text)) return CompileState::Ready;
    c.vertex = StartStage(GL_VERTEX_SHADER, vertex);
    c.fragment = StartStage(GL_FRAGMENT_SHADER, fragment);
    c.program = c.vertex && c.fragment ? glCreateProgram() : 0;
    if (!c.program)
    {
        DeleteObjects(c);
        return CompileState::Failed;
    }
    glAttachShader(c.program, c.vertex);
    glAttachShader(c.program, c.fragment);
    // Linking is requested without knowing whether the stages compiled; if one did not, the link
    // fails too and the poll reports the stage.
    glLinkProgram(c.program);
    // Copies are kept because the poll runs in later calls and needs the texts for error lines and
    // as the cache key.
    c.vertexText = vertex;
    c.fragmentText = fragment;
    return CompileState::Pending;
}

CompileState PollProgramCompile(ProgramCompile& c, Program& p)
{
    if (!c.Pending()) return p.Ready() ? CompileState::Ready : CompileState::Failed;
    GLint done = GL_FALSE;
    glGetProgramiv(c.program, GL_COMPLETION_STATUS_KHR, &done);
    if (done != GL_TRUE) return CompileState::Pending;

    // A failed vertex stage ends the check, so the fragment stage's messages are not reported in
    // that case.
    bool ok = Compiled(c.vertex, "Vertex Shader error: ", c.vertexText) &&
              Compiled(c.fragment, "Fragment Shader error: ", c.fragmentText);
    if (ok)
    {
        GLint linked = GL_FALSE;
        glGetProgramiv(c.program, GL_LINK_STATUS, &linked);
        ok = linked == GL_TRUE;
        if (!ok) ReportProgramLog(c.program);
    }
    if (ok)
    {
        glDetachShader(c.program, c.vertex);
        glDetachShader(c.program, c.fragment);
        // Held in a local because c.program must be zero before DeleteObjects, which would
        // otherwise delete the freshly linked program.
        const GLuint program = c.program;
        c.program = 0; // the cache owns it now
        DeleteObjects(c);
        AdoptProgram(p, c.vertexText.text, c.fragmentText.text, program);
    }
    else
    {
        DeleteObjects(c);
    }
    // Cleared only now, as AdoptProgram above still reads them.
    c.vertexText = ShaderSource();
    c.fragmentText = ShaderSource();
    return ok ? CompileState::Ready : CompileState::Failed;
}

void CancelProgramCompile(ProgramCompile& c)
{
    DeleteObjects(c);
    c.vertexText = ShaderSource();
    c.fragmentText = ShaderSource();
}

namespace
{
ShaderSource Text(const char* name, const char* text)
{
    ShaderSource s;
    s.Append(name, text ? text : "");
    return s;
}
} // namespace

CompileState PrepareProgram(ProgramCompile& c, Program& p, const char* vertex, const char* fragment,
                            bool background)
{
    if (!background)
        return CompileProgram(p, vertex, fragment) ? CompileState::Ready : CompileState::Failed;
    return StartProgramCompile(c, p, Text("vertex text", vertex), Text("fragment text", fragment));
}

CompileState FinishProgram(ProgramCompile& c, Program& p, const char* vertex, const char* fragment)
{
    // A pending compile is polled first; the immediate compile at the end would block the frame
    // and repeat work the driver already has.
    if (c.Pending()) return PollProgramCompile(c, p);
    if (p.Ready()) return CompileState::Ready;
    return CompileProgram(p, vertex, fragment) ? CompileState::Ready : CompileState::Failed;
}
