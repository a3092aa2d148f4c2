// Test effect whose fxState does not compile (and whose fxPre would not either).
#include "framework/FXBase.h"
#include "kit/PluginInfo.h"

namespace
{
// Each undeclared name sits behind its own macro, so a compile that defines neither FX_STATE nor
// FX_PRE sees only main, which uses neither name.
const char kSource[] = "#ifdef FX_STATE\n"
                       "vec4 fxState(vec2 p) { return brokenStateValue; }\n"
                       "#endif\n"
                       "#ifdef FX_PRE\n"
                       "vec4 fxPre(vec2 p) { return brokenPreValue; }\n"
                       "#endif\n"
                       "void main() { fragColor = srcPM(i_uv / maxUV); }\n";

class BrokenStateProbe : public FXBase
{
public:
    BrokenStateProbe()
    {
        EnableState();
        EnableHistory(2);
        EnablePre();
        SetupEffect(kSource, 0, 0, 2);
    }
};
// Keeps no pointer of its own: the new instance leaves through out, and releasing it falls to the
// caller.
FFResult Factory(CFFGLPluginManager** out)
{
    *out = new BrokenStateProbe();
    return FF_SUCCESS;
}
CFFGLPluginInfo s_info(Factory, "TBS1", "Broken State Probe", 2, 1, 1, 0, FF_EFFECT, "", "");
} // namespace
