// HeadlessGL on Windows: GL 4.1 core contexts through WGL on one hidden window of the process.
#include "tools/host/HeadlessGL.h"

#include "tools/host/HostGL.h"
#include "tools/windows/host/GLEntryPoints.h"

#include <windows.h>

#include <GL/wglext.h>

#include <mutex>
#include <stdexcept>

namespace ffglhost
{
namespace
{
// Runs each GL context of the process on the device context of one window that is never shown.
// SharedSurface builds window, pixel format and the context-creating function on first use and
// keeps them, or keeps an error that each later Create reports again. Create then makes a core
// context, binds it to the calling thread and, the first time, loads the GL entry points, which
// need a current context. Destroy undoes one context and leaves the shared window in place for the
// others.
struct Surface
{
    HWND window = nullptr;
    HDC dc = nullptr;
    // Set as the last step of the set-up, so a non-null value means that the window, the device
    // context and the pixel format are all ready. Create tests only this field.
    PFNWGLCREATECONTEXTATTRIBSARBPROC createContextAttribs = nullptr;
    bool entryPoints = false;
    std::string error;
};

// The hidden window, its pixel format and wglCreateContextAttribsARB, made once per process.
Surface& SharedSurface()
{
    static Surface s;
    static std::once_flag once;
    // The body runs once even if several threads arrive together. A failure inside is not retried:
    // `error` stays and createContextAttribs remains null.
    std::call_once(
        once,
        []
        {
            HINSTANCE inst = GetModuleHandleW(nullptr);
            WNDCLASSW wc{};
            // CS_OWNDC gives the window a private device context for its whole life, so the handle
            // and its pixel format can be kept in Surface.
            wc.style = CS_OWNDC;
            wc.lpfnWndProc = DefWindowProcW;
            wc.hInstance = inst;
            wc.lpszClassName = L"FXWindowsTestHost";
            RegisterClassW(&wc);
            s.window = CreateWindowExW(0, wc.lpszClassName, L"test host", WS_OVERLAPPEDWINDOW, 0, 0,
                                       64, 64, nullptr, nullptr, inst, nullptr);
            if (!s.window)
            {
                s.error = "CreateWindowEx failed";
                return;
            }
            s.dc = GetDC(s.window);
            PIXELFORMATDESCRIPTOR pfd{};
            pfd.nSize = sizeof pfd;
            pfd.nVersion = 1;
            pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
            pfd.iPixelType = PFD_TYPE_RGBA;
            pfd.cColorBits = 32;
            pfd.cAlphaBits = 8;
            pfd.cDepthBits = 24;
            pfd.cStencilBits = 8;
            const int format = ChoosePixelFormat(s.dc, &pfd);
            // Windows lets the pixel format of a window be set only once, which is one reason for
            // sharing a single window.
            if (format == 0 || !SetPixelFormat(s.dc, format, &pfd))
            {
                s.error = "no OpenGL pixel format";
                return;
            }
            // wglGetProcAddress answers only with a context current, yet the function that makes a
            // core context must itself be looked up. This plain context exists for that lookup
            // alone.
            HGLRC legacy = wglCreateContext(s.dc);
            if (!legacy || !wglMakeCurrent(s.dc, legacy))
            {
                s.error = "wglCreateContext failed";
                if (legacy) wglDeleteContext(legacy);
                return;
            }
            s.createContextAttribs = reinterpret_cast<PFNWGLCREATECONTEXTATTRIBSARBPROC>(
                reinterpret_cast<void*>(wglGetProcAddress("wglCreateContextAttribsARB")));
            // Unbound before deletion so that the set-up leaves the thread without a current
            // context.
            wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(legacy);
            if (!s.createContextAttribs) s.error = "wglCreateContextAttribsARB is missing";
        });
    return s;
}
} // namespace

HeadlessGL::~HeadlessGL()
{
    Destroy();
}

bool HeadlessGL::Create(const HeadlessGL* shareWith)
{
    // Lets the same object be created again without leaking its earlier context.
    Destroy();
    Surface& s = SharedSurface();
    if (!s.createContextAttribs)
    {
        error_ = s.error;
        return false;
    }
    // Name and value pairs, closed by a single 0 that marks the end of the list.
    const int attribs[] = {WGL_CONTEXT_MAJOR_VERSION_ARB,
                           4,
                           WGL_CONTEXT_MINOR_VERSION_ARB,
                           1,
                           WGL_CONTEXT_PROFILE_MASK_ARB,
                           WGL_CONTEXT_CORE_PROFILE_BIT_ARB,
                           0};
    // Null gives a context that shares no objects with others, as for two objects made by a plain
    // Create().
    HGLRC share = shareWith ? static_cast<HGLRC>(shareWith->context_) : nullptr;
    HGLRC ctx = s.createContextAttribs(s.dc, share, attribs);
    if (!ctx)
    {
        error_ = "wglCreateContextAttribsARB failed for a 4.1 core context";
        return false;
    }
    // Stored before MakeCurrent, which reads context_, and so that Destroy can clean up on the
    // failure paths below.
    context_ = ctx;
    if (!MakeCurrent())
    {
        error_ = "wglMakeCurrent failed";
        Destroy();
        return false;
    }
    // One load is enough, since all contexts use the same device context and pixel format. The
    // flag is set only after success, so a failed load is tried again by the next Create.
    if (!s.entryPoints)
    {
        std::string missing;
        if (!winhost::LoadHostGLEntryPoints(missing))
        {
            error_ = "GL entry point missing: " + missing;
            Destroy();
            return false;
        }
        s.entryPoints = true;
    }
    return true;
}

bool HeadlessGL::MakeCurrent() const
{
    // The test of context_ comes first, so an object without a context returns false without
    // building the shared window.
    return context_ && wglMakeCurrent(SharedSurface().dc, static_cast<HGLRC>(context_)) == TRUE;
}

bool HeadlessGL::ReleaseCurrent()
{
    return wglMakeCurrent(nullptr, nullptr) == TRUE;
}

bool HeadlessGL::IsCurrent() const
{
    return context_ && wglGetCurrentContext() == static_cast<HGLRC>(context_);
}

void* HeadlessGL::CurrentContext()
{
    return reinterpret_cast<void*>(wglGetCurrentContext());
}

void HeadlessGL::Destroy()
{
    if (!context_) return;
    // Only this object's own context is unbound; another context current on the thread stays
    // current.
    if (wglGetCurrentContext() == static_cast<HGLRC>(context_)) wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(static_cast<HGLRC>(context_));
    context_ = nullptr;
}

std::string HeadlessGL::VersionString()
{
    const GLubyte* s = glGetString(GL_VERSION);
    // glGetString returns null without a current context, and a std::string must not be built from
    // null.
    return s ? reinterpret_cast<const char*>(s) : "";
}

std::string HeadlessGL::RendererString()
{
    const GLubyte* s = glGetString(GL_RENDERER);
    return s ? reinterpret_cast<const char*>(s) : "";
}

int HeadlessGL::MajorVersion()
{
    // Stays 0 if the query writes nothing, so 0 means that the version is unknown.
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
    // Turns the false of Create into an exception for callers that cannot go on without a context.
    if (!gl.Create()) throw std::runtime_error("headless GL: " + gl.Error());
}
} // namespace ffglhost
