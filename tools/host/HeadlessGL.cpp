/*
 * Opens one process-wide EGL display on demand and creates OpenGL contexts on it that have no
 * surface. Create takes a share of the display, makes the context and binds it to the calling
 * thread; Destroy undoes this in reverse order. The display, its config and the user count are
 * globals guarded by gDisplayMutex, and holdsDisplay_ records whether an object owns one count.
 * The version and profile queries read whatever context is current, so one must be current first.
 */
#include "tools/host/HeadlessGL.h"

#include "tools/host/HostGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace ffglhost
{
namespace
{

std::mutex gDisplayMutex;
EGLDisplay gDisplay = EGL_NO_DISPLAY;
int gDisplayUsers = 0;
EGLConfig gConfig = nullptr;

// Must run straight after the failing call: eglGetError reports the thread's latest EGL call and
// then resets itself, so a cleanup call in between would replace the code.
std::string EglErrorText(const char* what)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04X)", what, (unsigned)eglGetError());
    return buf;
}

// Matches whole names in a space-separated list. Searching "EGL_a" in "EGL_ab EGL_a" rejects the
// first hit, because 'b' follows it, and accepts the second. A null list counts as having no
// extensions.
bool HasExtension(const char* list, const char* ext)
{
    if (!list) return false;
    const size_t n = std::strlen(ext);
    for (const char* p = list; (p = std::strstr(p, ext)) != nullptr; p += n)
    {
        const bool startOk = (p == list) || p[-1] == ' ';
        const bool endOk = p[n] == '\0' || p[n] == ' ';
        if (startOk && endOk) return true;
    }
    return false;
}

// Opens the surfaceless display, or the default display as a fallback (with EGL_PLATFORM set to
// surfaceless, Mesa gives the same thing). Called with gDisplayMutex held.
bool AcquireDisplay(std::string& error)
{
    // Later users only raise the count and skip the set-up below, including its eglBindAPI call.
    if (gDisplayUsers > 0)
    {
        ++gDisplayUsers;
        return true;
    }
    EGLDisplay dpy = EGL_NO_DISPLAY;
    const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (HasExtension(clientExts, "EGL_MESA_platform_surfaceless"))
    {
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay)
            dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    if (dpy == EGL_NO_DISPLAY) dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (dpy == EGL_NO_DISPLAY)
    {
        error = "no EGL display (is Mesa's libegl-mesa0 installed?)";
        return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(dpy, &major, &minor))
    {
        error = EglErrorText("eglInitialize");
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API))
    {
        error = EglErrorText("eglBindAPI(EGL_OPENGL_API)");
        eglTerminate(dpy);
        return false;
    }
    // No surface is ever made, but a config keeps the context creation portable.
    const EGLint attrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig cfg = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(dpy, attrs, &cfg, 1, &count) || count < 1)
        cfg = nullptr; // EGL_KHR_no_config_context: Mesa accepts EGL_NO_CONFIG_KHR
    // The globals are written only once every step has succeeded, so a failed attempt leaves the
    // count at 0 and the next Create starts afresh.
    gDisplay = dpy;
    gConfig = cfg;
    gDisplayUsers = 1;
    return true;
}

// Needs gDisplayMutex held and one earlier successful AcquireDisplay per call. With two contexts
// alive, the first release takes the count from 2 to 1 and keeps the display; the second reaches 0
// and terminates it.
void ReleaseDisplay()
{
    if (--gDisplayUsers == 0)
    {
        eglMakeCurrent(gDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglTerminate(gDisplay);
        gDisplay = EGL_NO_DISPLAY;
        gConfig = nullptr;
    }
}

} // namespace

HeadlessGL::~HeadlessGL()
{
    Destroy();
}

bool HeadlessGL::Create(const HeadlessGL* shareWith)
{
    // Comes before the lock because Destroy takes the same non-recursive mutex. It also lets
    // Create be called again on an object that already has a context.
    Destroy();
    error_.clear();
    std::lock_guard<std::mutex> lock(gDisplayMutex);
    if (!AcquireDisplay(error_)) return false;
    holdsDisplay_ = true;
    // AcquireDisplay may have returned early without binding on this thread, where EGL's default
    // is OpenGL ES and the desktop attributes below would not apply.
    eglBindAPI(EGL_OPENGL_API); // per thread
    // Debug and forward-compatible, as strict hosts create it: the driver then reports what it
    // notices through GL_KHR_debug (the test host listens), and nothing deprecated is there.
    const EGLint ctxAttrs[] = {EGL_CONTEXT_MAJOR_VERSION,
                               4,
                               EGL_CONTEXT_MINOR_VERSION,
                               1,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK,
                               EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                               EGL_CONTEXT_OPENGL_DEBUG,
                               EGL_TRUE,
                               EGL_CONTEXT_OPENGL_FORWARD_COMPATIBLE,
                               EGL_TRUE,
                               EGL_NONE};
    EGLContext share = shareWith ? static_cast<EGLContext>(shareWith->context_) : EGL_NO_CONTEXT;
    EGLContext ctx = eglCreateContext(gDisplay, gConfig, share, ctxAttrs);
    if (ctx == EGL_NO_CONTEXT)
    {
        error_ = EglErrorText("eglCreateContext(OpenGL 4.1 core, debug, forward-compatible)");
        // Cleared as the count is handed back, so the later Destroy does not release the display
        // twice.
        holdsDisplay_ = false;
        ReleaseDisplay();
        return false;
    }
    context_ = ctx;
    if (!eglMakeCurrent(gDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx))
    {
        // The text is built before eglDestroyContext, which would overwrite the error code.
        error_ = EglErrorText("eglMakeCurrent(EGL_NO_SURFACE)");
        eglDestroyContext(gDisplay, ctx);
        context_ = nullptr;
        holdsDisplay_ = false;
        ReleaseDisplay();
        return false;
    }
    return true;
}

bool HeadlessGL::MakeCurrent() const
{
    if (!context_) return false;
    return eglMakeCurrent(gDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE,
                          static_cast<EGLContext>(context_)) == EGL_TRUE;
}

// Acts on the calling thread's own display and needs no object. Having nothing current counts as
// success.
bool HeadlessGL::ReleaseCurrent()
{
    EGLDisplay dpy = eglGetCurrentDisplay();
    if (dpy == EGL_NO_DISPLAY) return true;
    return eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
}

bool HeadlessGL::IsCurrent() const
{
    // Without the null test, an object with no context would match EGL_NO_CONTEXT and claim to be
    // current.
    return context_ && eglGetCurrentContext() == static_cast<EGLContext>(context_);
}

void* HeadlessGL::CurrentContext()
{
    return eglGetCurrentContext();
}

// Can be repeated: each half runs only if its member is set, then clears it. The context goes
// before the display it belongs to.
void HeadlessGL::Destroy()
{
    std::lock_guard<std::mutex> lock(gDisplayMutex);
    if (context_)
    {
        // EGL puts off destroying a context while it is current, so it is unbound first. This
        // reaches the calling thread only.
        if (eglGetCurrentContext() == static_cast<EGLContext>(context_))
            eglMakeCurrent(gDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(gDisplay, static_cast<EGLContext>(context_));
        context_ = nullptr;
    }
    if (holdsDisplay_)
    {
        holdsDisplay_ = false;
        ReleaseDisplay();
    }
}

std::string HeadlessGL::VersionString()
{
    const GLubyte* s = glGetString(GL_VERSION);
    // glGetString may return null, which std::string cannot be built from, so that becomes an
    // empty string.
    return s ? reinterpret_cast<const char*>(s) : "";
}

std::string HeadlessGL::RendererString()
{
    const GLubyte* s = glGetString(GL_RENDERER);
    return s ? reinterpret_cast<const char*>(s) : "";
}

int HeadlessGL::MajorVersion()
{
    GLint v = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &v);
    return v;
}

int HeadlessGL::MinorVersion()
{
    GLint v = 0;
    glGetIntegerv(GL_MINOR_VERSION, &v);
    return v;
}

bool HeadlessGL::IsCoreProfile()
{
    GLint mask = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    return (mask & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
}

void RequireContext(HeadlessGL& gl)
{
    if (!gl.Create()) throw std::runtime_error("headless GL: " + gl.Error());
}

} // namespace ffglhost
