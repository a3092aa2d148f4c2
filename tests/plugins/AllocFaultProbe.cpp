// Test build of Glimmark whose texture allocations can be made to run out of memory. This
// library's own glTexImage2D stands in front of the driver's (the symbol stays local to it, so
// the framework's calls bind here). FX_TEST_ALLOC_FAULT picks the allocations that fail: "all",
// "rgba8" (8-bit targets only); unset or anything else, none. A failing allocation asks the
// driver for a texture it cannot make, so the driver itself raises GL_OUT_OF_MEMORY and
// defines no storage.
#include "effects/Vimo_Glimmark.h"
#include "kit/GL.h"
#include "kit/PluginInfo.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace
{
using TexImage2D = void(GLAPIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                                     const void*);

TexImage2D Driver()
{
    static TexImage2D driver = reinterpret_cast<TexImage2D>(dlsym(RTLD_DEFAULT, "glTexImage2D"));
    return driver;
}

bool Fails(GLint internalFormat)
{
    const char* mode = std::getenv("FX_TEST_ALLOC_FAULT");
    if (!mode) return false;
    if (std::strcmp(mode, "all") == 0) return true;
    return std::strcmp(mode, "rgba8") == 0 && internalFormat == GL_RGBA8;
}

FFResult Factory(CFFGLPluginManager** out)
{
    *out = new Vimo_Glimmark();
    return FF_SUCCESS;
}
CFFGLPluginInfo s_info(Factory, "TAF1", "Allocation Fault Probe", 2, 1, 1, 0, FF_EFFECT, "", "");
} // namespace

extern "C" void GLAPIENTRY glTexImage2D(GLenum target, GLint level, GLint internalFormat,
                                        GLsizei width, GLsizei height, GLint border, GLenum format,
                                        GLenum type, const void* pixels)
{
    if (Fails(internalFormat))
    {
        GLint most = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
        Driver()(target, level, GL_RGBA32F, most, most, 0, GL_RGBA, GL_FLOAT, nullptr);
        return;
    }
    Driver()(target, level, internalFormat, width, height, border, format, type, pixels);
}
