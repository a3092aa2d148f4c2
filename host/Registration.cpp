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

const CFFGLPluginInfo s_registration(CreateGlimmark, "QG09", "Quarni Glimmark", 2, 1, 1, 0,
                                     FF_EFFECT, "", "");
} // namespace
