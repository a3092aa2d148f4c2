// Test effect with every service on: a state counter fed by the pre pass, pre cells, an echo.
#include "framework/FXBase.h"
#include "kit/PluginInfo.h"

namespace
{
// Pre: 8 x 8 cells holding their centre. State: r counts passes, g the last pass number, b the
// step, a the pre value read by the state program. Main: state below; pre cells (top left) and
// the newest echo (top right) above.
const char kSource[] = "// readings stay exact: no inertia displacement\n"
                       "vec4 fxPre(vec2 p) { return vec4(p, 0.5, 1.0); }\n"
                       "vec4 fxState(vec2 p)\n"
                       "{\n"
                       "    vec4 s = stateCell(p);\n"
                       "    return vec4(s.r + 1.0, float(stateIter), stateDt, preCell(p).z);\n"
                       "}\n"
                       "void main()\n"
                       "{\n"
                       "    vec2 q = i_uv / maxUV;\n"
                       "    if (q.y < 0.5) fragColor = stateCell(q);\n"
                       "    else if (q.x < 0.5)\n"
                       "        fragColor = vec4(preCell(q).xy, preTexel * 8.0);\n"
                       "    else fragColor = echoAt(0, q);\n"
                       "}\n";

class ServicesProbe : public FXBase
{
public:
    ServicesProbe()
    {
        EnableState(1.0f, 3);
        EnableHistory(4, 0.5f, 0.1f);
        EnablePre(0.5f, 1036800.0, 8, 8);
        SetupEffect(kSource, 0, 0, 2);
    }
};
FFResult Factory(CFFGLPluginManager** out)
{
    *out = new ServicesProbe();
    return FF_SUCCESS;
}
CFFGLPluginInfo s_info(Factory, "TSP1", "Services Probe", 2, 1, 1, 0, FF_EFFECT, "", "");
} // namespace
