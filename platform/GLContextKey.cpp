// The current GL context key: WGL on Windows, EGL or GLX (found at run time) on Linux.
#include "platform/GLContextKey.h"

#if defined(_WIN32)
#include <windows.h>

namespace platform
{
void* CurrentGLContextKey()
{
    return reinterpret_cast<void*>(wglGetCurrentContext());
}
} // namespace platform

#else
#include <dlfcn.h>

namespace platform
{
namespace
{
typedef void* (*GetCurrentFn)();

// Looks the symbol up among what the process already loaded; never loads a library itself.
GetCurrentFn Resolve(const char* const* libs, const char* symbol)
{
    if (void* f = dlsym(RTLD_DEFAULT, symbol)) return reinterpret_cast<GetCurrentFn>(f);
    for (const char* const* lib = libs; *lib; ++lib)
    {
        void* h = dlopen(*lib, RTLD_LAZY | RTLD_NOLOAD);
        if (!h) continue;
        void* f = dlsym(h, symbol);
        dlclose(h);
        if (f) return reinterpret_cast<GetCurrentFn>(f);
    }
    return nullptr;
}

GetCurrentFn g_egl = nullptr;
GetCurrentFn g_glx = nullptr;
} // namespace

void* CurrentGLContextKey()
{
    static const char* const eglLibs[] = {"libEGL.so.1", "libEGL.so", nullptr};
    static const char* const glxLibs[] = {"libGLX.so.0", "libGL.so.1", "libGL.so", nullptr};
    if (!g_egl) g_egl = Resolve(eglLibs, "eglGetCurrentContext");
    if (g_egl)
        if (void* ctx = g_egl()) return ctx;
    if (!g_glx) g_glx = Resolve(glxLibs, "glXGetCurrentContext");
    if (g_glx) return g_glx();
    return nullptr;
}
} // namespace platform
#endif
