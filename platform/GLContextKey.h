// The current GL context as an opaque key, for caches shared per context.
#pragma once

namespace platform
{
// Windows: wglGetCurrentContext(). Linux: the current EGL context, else the current GLX context,
// each looked up at run time in whichever library the host loaded. Null when none is current.
void* CurrentGLContextKey();
} // namespace platform
