// Test effect: three echo slots every 0.1 s, no "Delay" parameter; shows echoes, ages and count.
#include "framework/FXBase.h"
#include "kit/PluginInfo.h"
#include "tests/plugins/EchoProbeSource.h"

namespace
{
class EchoProbe : public FXBase
{
public:
    EchoProbe()
    {
        EnableHistory(3, 0.5f, 0.1f);
        SetupEffect(EchoProbeSource(), 0, 0, 2);
    }
};
FFResult Factory(CFFGLPluginManager** out)
{
    *out = new EchoProbe();
    return FF_SUCCESS;
}
CFFGLPluginInfo s_info(Factory, "TEP1", "Echo Probe", 2, 1, 1, 0, FF_EFFECT, "", "");
} // namespace
