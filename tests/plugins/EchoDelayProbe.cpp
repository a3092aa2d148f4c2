// Test effect: two echo slots with a "Delay" parameter overriding a 1 s interval.
#include "framework/FXBase.h"
#include "kit/PluginInfo.h"
#include "tests/plugins/EchoProbeSource.h"

namespace
{
class EchoDelayProbe : public FXBase
{
public:
    EchoDelayProbe()
    {
        RegisterParam(ffglqs::MakeRangeParam("Delay", 0.1f, 0.0f, 2.0f));
        EnableHistory(2, 0.5f, 1.0f);
        SetupEffect(EchoProbeSource(), 0, 0, 2);
    }
};
FFResult Factory(CFFGLPluginManager** out)
{
    *out = new EchoDelayProbe();
    return FF_SUCCESS;
}
CFFGLPluginInfo s_info(Factory, "TEP2", "Echo Delay Probe", 2, 1, 1, 0, FF_EFFECT, "", "");
} // namespace
