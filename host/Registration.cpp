// Registration of the Glimmark plugin: its identity record and the factory.
#include "effects/Vimo_Glimmark.h"
#include "kit/PluginInfo.h"

namespace
{
FFResult CreateGlimmark(CFFGLPluginManager** out)
{
    *out = new Vimo_Glimmark();
    return FF_SUCCESS;
}

// The plugin's version comes from the source tree's VERSION file (the build defines it).
const CFFGLPluginInfo s_registration(CreateGlimmark, "QG09", "Quarni Glimmark", 2, 1,
                                     FX_VERSION_MAJOR, FX_VERSION_MINOR, FF_EFFECT, "", "");
} // namespace
