// GL entry points beyond 1.1 for the Windows test host: the prototypes of GL/glcorearb.h,
// defined here as forwarders to pointers resolved through wglGetProcAddress.
#include "tools/windows/host/GLEntryPoints.h"

#include "tools/host/HostGL.h"

#include <windows.h>

// Every entry point the host library and the Windows host call that opengl32.dll lacks.
#define FX_HOST_GL_ENTRIES(X)                                                                      \
    X(void, glActiveTexture, (GLenum texture), (texture))                                          \
    X(void, glAttachShader, (GLuint program, GLuint shader), (program, shader))                    \
    X(void, glBindBuffer, (GLenum target, GLuint buffer), (target, buffer))                        \
    X(void, glBindBufferBase, (GLenum target, GLuint index, GLuint buffer),                        \
      (target, index, buffer))                                                                     \
    X(void, glBindBufferRange,                                                                     \
      (GLenum target, GLuint index, GLuint buffer, GLintptr offset, GLsizeiptr size),              \
      (target, index, buffer, offset, size))                                                       \
    X(void, glBindFramebuffer, (GLenum target, GLuint framebuffer), (target, framebuffer))         \
    X(void, glBindRenderbuffer, (GLenum target, GLuint name), (target, name))                      \
    X(void, glBindSampler, (GLuint unit, GLuint sampler), (unit, sampler))                         \
    X(void, glBindVertexArray, (GLuint array), (array))                                            \
    X(void, glBlendColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))              \
    X(void, glBlendEquation, (GLenum mode), (mode))                                                \
    X(void, glBlendEquationSeparate, (GLenum rgb, GLenum alpha), (rgb, alpha))                     \
    X(void, glBlendFuncSeparate, (GLenum sr, GLenum dr, GLenum sa, GLenum da), (sr, dr, sa, da))   \
    X(void, glBufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage),        \
      (target, size, data, usage))                                                                 \
    X(GLenum, glCheckFramebufferStatus, (GLenum target), (target))                                 \
    X(void, glClampColor, (GLenum target, GLenum clamp), (target, clamp))                          \
    X(void, glCompileShader, (GLuint shader), (shader))                                            \
    X(GLuint, glCreateProgram, (void), ())                                                         \
    X(GLuint, glCreateShader, (GLenum type), (type))                                               \
    X(void, glDeleteBuffers, (GLsizei n, const GLuint* names), (n, names))                         \
    X(void, glDeleteFramebuffers, (GLsizei n, const GLuint* names), (n, names))                    \
    X(void, glDeleteProgram, (GLuint program), (program))                                          \
    X(void, glDeleteRenderbuffers, (GLsizei n, const GLuint* names), (n, names))                   \
    X(void, glDeleteSamplers, (GLsizei n, const GLuint* names), (n, names))                        \
    X(void, glDeleteShader, (GLuint shader), (shader))                                             \
    X(void, glDeleteQueries, (GLsizei n, const GLuint* names), (n, names))                         \
    X(void, glDeleteVertexArrays, (GLsizei n, const GLuint* names), (n, names))                    \
    X(void, glDetachShader, (GLuint program, GLuint shader), (program, shader))                    \
    X(void, glDrawBuffers, (GLsizei n, const GLenum* bufs), (n, bufs))                             \
    X(void, glFramebufferTexture2D,                                                                \
      (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level),           \
      (target, attachment, textarget, texture, level))                                             \
    X(void, glGenBuffers, (GLsizei n, GLuint * names), (n, names))                                 \
    X(void, glGenFramebuffers, (GLsizei n, GLuint * names), (n, names))                            \
    X(void, glGenQueries, (GLsizei n, GLuint * names), (n, names))                                 \
    X(void, glGenRenderbuffers, (GLsizei n, GLuint * names), (n, names))                           \
    X(void, glGenSamplers, (GLsizei n, GLuint * names), (n, names))                                \
    X(void, glGenVertexArrays, (GLsizei n, GLuint * names), (n, names))                            \
    X(void, glGetInteger64i_v, (GLenum target, GLuint index, GLint64 * data),                      \
      (target, index, data))                                                                       \
    X(void, glGetIntegeri_v, (GLenum target, GLuint index, GLint * data), (target, index, data))   \
    X(void, glGetProgramiv, (GLuint program, GLenum pname, GLint * params),                        \
      (program, pname, params))                                                                    \
    X(void, glGetShaderiv, (GLuint shader, GLenum pname, GLint * params), (shader, pname, params)) \
    X(GLboolean, glIsBuffer, (GLuint name), (name))                                                \
    X(GLboolean, glIsFramebuffer, (GLuint name), (name))                                           \
    X(GLboolean, glIsProgram, (GLuint name), (name))                                               \
    X(GLboolean, glIsQuery, (GLuint name), (name))                                                 \
    X(GLboolean, glIsRenderbuffer, (GLuint name), (name))                                          \
    X(GLboolean, glIsShader, (GLuint name), (name))                                                \
    X(GLboolean, glIsVertexArray, (GLuint name), (name))                                           \
    X(void, glLinkProgram, (GLuint program), (program))                                            \
    X(void, glRenderbufferStorage, (GLenum target, GLenum format, GLsizei w, GLsizei h),           \
      (target, format, w, h))                                                                      \
    X(void, glSamplerParameteri, (GLuint sampler, GLenum pname, GLint param),                      \
      (sampler, pname, param))                                                                     \
    X(void, glShaderSource,                                                                        \
      (GLuint shader, GLsizei count, const GLchar* const* text, const GLint* length),              \
      (shader, count, text, length))                                                               \
    X(void, glStencilMaskSeparate, (GLenum face, GLuint mask), (face, mask))                       \
    X(void, glUseProgram, (GLuint program), (program))

namespace
{
// One row of the list drives three expansions: a pointer here, a forwarder of the same name below
// and a load step in LoadHostGLEntryPoints. Adding an entry point therefore takes one new row. The
// args column goes unused here. The row for glBindBuffer becomes void(APIENTRY*
// p_glBindBuffer)(GLenum target, GLuint buffer) = nullptr. APIENTRY belongs to the pointer type
// because on 32-bit Windows GL functions clean up their own stack arguments.
#define FX_DECLARE_POINTER(ret, name, params, args) ret(APIENTRY* p_##name) params = nullptr;
// The pointers start null and are shared by the whole process, not kept per context: whichever
// load ran last decides what every forwarder calls.
FX_HOST_GL_ENTRIES(FX_DECLARE_POINTER)
#undef FX_DECLARE_POINTER

// wglGetProcAddress may answer 1, 2, 3 or -1 instead of null for a missing function.
void* Resolve(const char* name)
{
    // The lookup needs a current WGL context; without one it yields null for every name. It does
    // not serve the GL 1.1 functions that opengl32.dll exports itself, so those stay out of the
    // list.
    void* p = reinterpret_cast<void*>(wglGetProcAddress(name));
    // The signed type matters: an all-ones pointer reads as -1 here, while an unsigned value would
    // be the largest address and slip past the range test.
    const intptr_t v = reinterpret_cast<intptr_t>(p);
    // The range takes in null as well, so callers have a single failure value to test. A result of
    // 2 becomes nullptr, while a real function address passes through unchanged.
    return (v >= -1 && v <= 3) ? nullptr : p;
}

// A template because each pointer has its own signature; the slot is taken by reference so the
// result lands in the file's variable.
template <typename Fn> bool Load(Fn& slot, const char* name, std::string& missing)
{
    // The slot is written even when the lookup fails, so a repeated load replaces a pointer from
    // an earlier context with null instead of leaving the old one in place.
    slot = reinterpret_cast<Fn>(Resolve(name));
    // Only the first failure is recorded; later ones find the string filled and leave it. This
    // relies on the caller passing an empty string at the start of a load.
    if (!slot && missing.empty()) missing = name;
    return slot != nullptr;
}
} // namespace

// The args column carries its own parentheses, so glCreateShader's body becomes return
// p_glCreateShader (type). The same return works for the void functions, since C++ lets a void
// function return a void expression. There is no null test: a forwarder may be called only once
// its pointer has been resolved.
#define FX_DEFINE_FORWARDER(ret, name, params, args)                                               \
    extern "C" ret APIENTRY name params                                                            \
    {                                                                                              \
        return p_##name args;                                                                      \
    }
// Expanded outside the unnamed namespace, because these definitions need external linkage for GL
// calls in other source files to link to them.
FX_HOST_GL_ENTRIES(FX_DEFINE_FORWARDER)
#undef FX_DEFINE_FORWARDER

// Optional: the debug-message entry points, which the host library calls only on a debug context.
namespace
{
// Kept out of the list so that a null here is a valid outcome. Debug output became core in GL 4.3,
// so a 4.1 context may lack both functions.
PFNGLDEBUGMESSAGECALLBACKPROC p_glDebugMessageCallback = nullptr;
PFNGLDEBUGMESSAGECONTROLPROC p_glDebugMessageControl = nullptr;
} // namespace

// Without the driver function the call does nothing and raises no GL error, so the caller gets no
// sign that its callback will stay silent.
extern "C" void APIENTRY glDebugMessageCallback(GLDEBUGPROC callback, const void* user)
{
    if (p_glDebugMessageCallback) p_glDebugMessageCallback(callback, user);
}

extern "C" void APIENTRY glDebugMessageControl(GLenum source, GLenum type, GLenum severity,
                                               GLsizei count, const GLuint* ids, GLboolean enabled)
{
    if (p_glDebugMessageControl)
        p_glDebugMessageControl(source, type, severity, count, ids, enabled);
}

namespace winhost
{
// Tries the whole list even after a failure, so on false the entry points that did resolve can
// still be called. Calling it again resolves everything anew for the context then current.
bool LoadHostGLEntryPoints(std::string& missing)
{
    // A name left from an earlier attempt would otherwise stop Load from recording the first
    // failure of this one.
    missing.clear();
    // These two go through Resolve directly, not Load, so their absence neither sets the missing
    // name nor turns the result false.
    p_glDebugMessageCallback =
        reinterpret_cast<PFNGLDEBUGMESSAGECALLBACKPROC>(Resolve("glDebugMessageCallback"));
    p_glDebugMessageControl =
        reinterpret_cast<PFNGLDEBUGMESSAGECONTROLPROC>(Resolve("glDebugMessageControl"));
    bool ok = true;
// Load stands before ok because && skips its right side when the left is false. With glBindBuffer
// missing, ok && Load(...) would leave every later pointer unresolved; in this order
// glBindBufferBase and the rest are still looked up, and ok stays false to the end.
#define FX_LOAD_POINTER(ret, name, params, args) ok = Load(p_##name, #name, missing) && ok;
    FX_HOST_GL_ENTRIES(FX_LOAD_POINTER)
#undef FX_LOAD_POINTER
    return ok;
}
} // namespace winhost
