// The Windows test host's own loader for the GL entry points beyond OpenGL 1.1.
#pragma once

#include <string>

namespace winhost
{
// Resolves every entry point the host library calls through wglGetProcAddress with a context
// current. False with the first missing name in `missing`.
bool LoadHostGLEntryPoints(std::string& missing);
} // namespace winhost
