// Program holders over the process-wide, per-context program cache.
#include "kit/Program.h"

#include "kit/Log.h"
#include "kit/ProgramCache.h"
#include "platform/GLContextKey.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

// Compiles and links shader pairs, shares identical ones between holders by reference count, and
// sets uniforms through remembered locations. An entry is matched by context key plus the exact
// vertex and fragment texts, so a compile searches the cache first, builds only on a miss and then
// enters the result. A holder points at its entry, which lives until the last release removes it
// and deletes the GL program. One non-recursive mutex guards the entry list, reference counts and
// warm-up flags, so code holding it must not call another function that locks it.
struct ProgramCacheEntry
{
    void* context;
    std::string vertex;
    std::string fragment;
    GLuint program;
    int references;
    bool warmedUp = false;
};

namespace
{
// Never destroyed: a host may release its instances from its own exit-time destructors, which
// run after this library's.
std::mutex& CacheMutex()
{
    static std::mutex* m = new std::mutex();
    return *m;
}

std::vector<ProgramCacheEntry*>& Cache()
{
    static auto* entries = new std::vector<ProgramCacheEntry*>();
    return *entries;
}

// Mesa writes "0:12(5): error: ...", others "0(12) : error ...". Returns 0 when no line is found.
int MessageLine(const std::string& msg)
{
    int file = 0, line = 0;
    if (std::sscanf(msg.c_str(), "%d:%d(", &file, &line) == 2) return line;
    if (std::sscanf(msg.c_str(), "%d(%d)", &file, &line) == 2) return line;
    if (std::sscanf(msg.c_str(), "ERROR: %d:%d:", &file, &line) == 2) return line;
    return 0;
}

// Splits the log at newlines and logs each non-blank message by itself. When src is given and the
// message carries a line number, LocateLine turns that line of the composed text into a piece name
// and a line within the piece, put between prefix and message.
void ReportLog(const char* prefix, const std::string& log, const ShaderSource* src)
{
    size_t start = 0;
    bool any = false;
    while (start < log.size())
    {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        std::string msg = log.substr(start, end - start);
        start = end + 1;
        while (!msg.empty() && (msg.back() == '\r' || msg.back() == ' '))
            msg.pop_back();
        if (msg.empty()) continue;
        std::string piece;
        int pieceLine = 0;
        std::string out = prefix;
        int line = MessageLine(msg);
        if (src && line > 0 && LocateLine(*src, line, piece, pieceLine))
            out += "[" + piece + " line " + std::to_string(pieceLine) + "] ";
        out += msg;
        KitLog(out.c_str());
        any = true;
    }
    // An empty or all-blank log still yields one line, so a failure is never silent.
    if (!any) KitLog((std::string(prefix) + "(no log)").c_str());
}

GLuint CompileStage(GLenum stage, const ShaderSource& src, const char* prefix)
{
    GLuint sh = glCreateShader(stage);
    if (!sh) return 0;
    const char* text = src.text.c_str();
    // The null length array makes GL read the text up to its terminating zero.
    glShaderSource(sh, 1, &text, nullptr);
    glCompileShader(sh);
    GLint ok = GL_FALSE;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        // The log belongs to the shader object, so it has to be read before the delete.
        ReportShaderLog(prefix, sh, src);
        glDeleteShader(sh);
        return 0;
    }
    return sh;
}

GLuint Build(const ShaderSource& vs, const ShaderSource& fs)
{
    GLuint v = CompileStage(GL_VERTEX_SHADER, vs, "Vertex Shader error: ");
    if (!v) return 0;
    GLuint f = CompileStage(GL_FRAGMENT_SHADER, fs, "Fragment Shader error: ");
    if (!f)
    {
        glDeleteShader(v);
        return 0;
    }
    GLuint prog = glCreateProgram();
    if (prog)
    {
        glAttachShader(prog, v);
        glAttachShader(prog, f);
        glLinkProgram(prog);
        // A linked program keeps its own executable. Detaching lets the glDeleteShader calls below
        // free the shaders at once instead of when the program goes.
        glDetachShader(prog, v);
        glDetachShader(prog, f);
        GLint ok = GL_FALSE;
        glGetProgramiv(prog, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE)
        {
            ReportProgramLog(prog);
            glDeleteProgram(prog);
            prog = 0;
        }
    }
    glDeleteShader(v);
    glDeleteShader(f);
    return prog;
}
} // namespace

// Looks up by the name's address first, then by its text among the filled slots, and asks GL last.
// The result is inserted under the new address even when it is -1, the answer for a uniform the
// program does not have.
GLint Program::Location(const char* name)
{
    if (!id || !name) return -1;
    if (const GLint* known = locations.Find(name)) return *known;
    GLint loc = -1;
    bool found = false;
    for (const auto& slot : locations.slots)
        if (slot.key && std::strcmp(slot.key, name) == 0)
        {
            loc = slot.value;
            found = true;
            break;
        }
    if (!found) loc = glGetUniformLocation(id, name);
    locations.Insert(name, loc);
    return loc;
}

// Whatever p held before is released by the cache lookup, so after a failed build p is empty
// rather than still on its old program.
bool CompileProgram(Program& p, const ShaderSource& vertex, const ShaderSource& fragment)
{
    if (TakeCachedProgram(p, vertex.text, fragment.text)) return true;
    GLuint prog = Build(vertex, fragment);
    if (!prog) return false;
    AdoptProgram(p, vertex.text, fragment.text, prog);
    return true;
}

bool TakeCachedProgram(Program& p, const std::string& vertex, const std::string& fragment)
{
    // Must come before the lock below, because ReleaseProgram takes the same mutex.
    if (p.id) ReleaseProgram(p);
    void* ctx = platform::CurrentGLContextKey();
    std::lock_guard<std::mutex> lock(CacheMutex());
    for (ProgramCacheEntry* e : Cache())
    {
        if (e->context == ctx && e->vertex == vertex && e->fragment == fragment)
        {
            ++e->references;
            p.id = e->program;
            p.entry = e;
            // Uniform locations are valid for one program only, so both the named ones and the
            // parameter ones are forgotten whenever p.id changes.
            p.locations.Clear();
            p.paramsKnown = 0;
            return true;
        }
    }
    return false;
}

void AdoptProgram(Program& p, const std::string& vertex, const std::string& fragment,
                  GLuint program)
{
    // Another holder may have finished the same texts meanwhile: share its program.
    if (TakeCachedProgram(p, vertex, fragment))
    {
        glDeleteProgram(program);
        return;
    }
    // The count starts at 1 for p itself; later holders add theirs in TakeCachedProgram.
    auto* e = new ProgramCacheEntry{platform::CurrentGLContextKey(), vertex, fragment, program, 1};
    {
        std::lock_guard<std::mutex> lock(CacheMutex());
        Cache().push_back(e);
    }
    p.id = program;
    p.entry = e;
    p.locations.Clear();
    p.paramsKnown = 0;
}

void ReportShaderLog(const char* prefix, GLuint shader, const ShaderSource& src)
{
    GLint len = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
    // GL's length includes the terminating zero. At least one byte is allocated, so &log[0] can be
    // written even when the driver reports no log, and the resize below cuts at the first zero.
    std::string log(size_t(len > 0 ? len : 1), '\0');
    glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, &log[0]);
    log.resize(std::strlen(log.c_str()));
    ReportLog(prefix, log, &src);
}

void ReportProgramLog(GLuint program)
{
    GLint len = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
    std::string log(size_t(len > 0 ? len : 1), '\0');
    glGetProgramInfoLog(program, GLsizei(log.size()), nullptr, &log[0]);
    log.resize(std::strlen(log.c_str()));
    // Link messages cover both stages, so no single source is passed to map line numbers. They go
    // out under the fragment prefix.
    ReportLog("Fragment Shader error: ", log, nullptr);
}

bool CompileProgram(Program& p, const char* vertex, const char* fragment)
{
    ShaderSource vs, fs;
    vs.Append("vertex text", vertex ? vertex : "");
    fs.Append("fragment text", fragment ? fragment : "");
    return CompileProgram(p, vs, fs);
}

// Empties the holder first, whether or not others still share the program, so a second release
// finds no entry and does nothing.
void ReleaseProgram(Program& p)
{
    ProgramCacheEntry* e = p.entry;
    p.id = 0;
    p.entry = nullptr;
    p.locations.Clear();
    p.paramsKnown = 0;
    if (!e) return;
    GLuint toDelete = 0;
    {
        std::lock_guard<std::mutex> lock(CacheMutex());
        // With two holders the first release takes the count from 2 to 1 and stops here; the
        // second reaches 0 and goes on to remove the entry.
        if (--e->references > 0) return;
        auto& c = Cache();
        for (size_t i = 0; i < c.size(); ++i)
            if (c[i] == e)
            {
                c.erase(c.begin() + long(i));
                break;
            }
        toDelete = e->program;
    }
    // The entry has left the list by now, so no lookup can hand it out while it is deleted outside
    // the lock.
    glDeleteProgram(toDelete);
    delete e;
}

// The flag sits in the shared entry, not in the holder: of two holders of one program, the first
// to ask gets true and the second false. An empty holder gets false.
bool ClaimWarmUp(Program& p)
{
    if (!p.entry) return false;
    std::lock_guard<std::mutex> lock(CacheMutex());
    if (p.entry->warmedUp) return false;
    p.entry->warmedUp = true;
    return true;
}

// Counts entries, not holders: three holders of one program count as 1.
int LiveCachedPrograms()
{
    std::lock_guard<std::mutex> lock(CacheMutex());
    return int(Cache().size());
}

// The location comes from p but glUniform writes to the current program, so the two must be the
// same. A uniform the compiler dropped has location -1 and is skipped, here and in the setters
// below.
void SetUniform1f(Program& p, const char* name, float v)
{
    GLint loc = p.Location(name);
    if (loc >= 0) glUniform1f(loc, v);
}

void SetUniform2f(Program& p, const char* name, float x, float y)
{
    GLint loc = p.Location(name);
    if (loc >= 0) glUniform2f(loc, x, y);
}

void SetUniform4f(Program& p, const char* name, float x, float y, float z, float w)
{
    GLint loc = p.Location(name);
    if (loc >= 0) glUniform4f(loc, x, y, z, w);
}

void SetUniform1i(Program& p, const char* name, int v)
{
    GLint loc = p.Location(name);
    if (loc >= 0) glUniform1i(loc, v);
}
