// GLEW initialisation, once per process.
#include "kit/GlewInit.h"

#include "kit/GL.h"

#include <mutex>

namespace
{
// Loads the OpenGL entry points through GLEW once per process and decides whether the plugin can
// render. EnsureGlew runs glewInit, clears the error flags it may leave, then has
// EntryPointsPresent check that every listed pointer was filled. The outcome stays in g_ok and
// g_reason, and later calls return it without touching GL, so a failed first attempt is never
// retried. That first call therefore needs a current context.
bool EntryPointsPresent()
{
    // GLEW maps these names to function pointers that stay null when the driver lacks them. A
    // newly used function belongs in this list, or its absence shows up as a call through null
    // instead of a reason. OpenGL 1.1 functions such as glGetIntegerv are linked directly and need
    // no entry.
    const void* required[] = {
        reinterpret_cast<const void*>(glActiveTexture),
        reinterpret_cast<const void*>(glAttachShader),
        reinterpret_cast<const void*>(glBeginQuery),
        reinterpret_cast<const void*>(glBindBuffer),
        reinterpret_cast<const void*>(glBindBufferBase),
        reinterpret_cast<const void*>(glBindBufferRange),
        reinterpret_cast<const void*>(glBindFramebuffer),
        reinterpret_cast<const void*>(glBindSampler),
        reinterpret_cast<const void*>(glBindVertexArray),
        reinterpret_cast<const void*>(glBufferData),
        reinterpret_cast<const void*>(glCheckFramebufferStatus),
        reinterpret_cast<const void*>(glClampColor),
        reinterpret_cast<const void*>(glClearBufferfv),
        reinterpret_cast<const void*>(glCompileShader),
        reinterpret_cast<const void*>(glCreateProgram),
        reinterpret_cast<const void*>(glCreateShader),
        reinterpret_cast<const void*>(glDeleteBuffers),
        reinterpret_cast<const void*>(glDeleteFramebuffers),
        reinterpret_cast<const void*>(glDeleteProgram),
        reinterpret_cast<const void*>(glDeleteQueries),
        reinterpret_cast<const void*>(glDeleteRenderbuffers),
        reinterpret_cast<const void*>(glDeleteShader),
        reinterpret_cast<const void*>(glDeleteVertexArrays),
        reinterpret_cast<const void*>(glDetachShader),
        reinterpret_cast<const void*>(glDrawBuffers),
        reinterpret_cast<const void*>(glEnableVertexAttribArray),
        reinterpret_cast<const void*>(glEndQuery),
        reinterpret_cast<const void*>(glFramebufferTexture2D),
        reinterpret_cast<const void*>(glGenBuffers),
        reinterpret_cast<const void*>(glGenFramebuffers),
        reinterpret_cast<const void*>(glGenQueries),
        reinterpret_cast<const void*>(glGenVertexArrays),
        reinterpret_cast<const void*>(glGetInteger64i_v),
        reinterpret_cast<const void*>(glGetIntegeri_v),
        reinterpret_cast<const void*>(glGetProgramInfoLog),
        reinterpret_cast<const void*>(glGetProgramiv),
        reinterpret_cast<const void*>(glGetQueryObjectiv),
        reinterpret_cast<const void*>(glGetQueryObjectui64v),
        reinterpret_cast<const void*>(glGetShaderInfoLog),
        reinterpret_cast<const void*>(glGetShaderiv),
        reinterpret_cast<const void*>(glGetUniformBlockIndex),
        reinterpret_cast<const void*>(glGetUniformLocation),
        reinterpret_cast<const void*>(glLinkProgram),
        reinterpret_cast<const void*>(glQueryCounter),
        reinterpret_cast<const void*>(glShaderSource),
        reinterpret_cast<const void*>(glUniform1f),
        reinterpret_cast<const void*>(glUniform1i),
        reinterpret_cast<const void*>(glUniform2f),
        reinterpret_cast<const void*>(glUniform4f),
        reinterpret_cast<const void*>(glUniformBlockBinding),
        reinterpret_cast<const void*>(glUseProgram),
        reinterpret_cast<const void*>(glVertexAttribPointer),
    };
    for (const void* p : required)
        if (!p) return false;
    return true;
}

std::once_flag g_once;
bool g_ok = false;
// Points only to string literals, so a caller may keep the pointer it is given.
const char* g_reason = "";
} // namespace

bool EnsureGlew(const char** reason)
{
    // Threads arriving during the first run wait for it to finish, so none reads a half-written
    // outcome.
    std::call_once(
        g_once,
        []
        {
            // Must be set before glewInit: it makes GLEW fetch entry points even when the driver
            // does not advertise their extension, as happens on core contexts.
            glewExperimental = GL_TRUE;
            GLenum err = glewInit();
            // glewInit can leave GL_INVALID_ENUM behind on core contexts; drain it.
            for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i)
            {
            }
            bool accepted = err == GLEW_OK;
#if defined(GLEW_ERROR_NO_GLX_DISPLAY)
            // Accepted only provisionally, since the pointer check below still decides. The
            // preprocessor guard is needed because some GLEW headers do not define this code.
            accepted = accepted || err == GLEW_ERROR_NO_GLX_DISPLAY;
#endif
            if (!accepted)
                g_reason = "GLEW could not load the OpenGL entry points; the plugin cannot render";
            else if (!EntryPointsPresent())
                g_reason = "the OpenGL 4.1 entry points the plugin needs are missing; the plugin "
                           "cannot render";
            else
                g_ok = true;
        });
    // The caller may pass null when it does not want the text, which is meaningful only when the
    // result is false.
    if (reason) *reason = g_reason;
    return g_ok;
}
