// Main-pass bindings of the services: echo slots (units 9-12), state (unit 8), pre (unit 4).
#include "pipeline/Services.h"

#include "gpu/FrameContext.h"
#include "kit/Program.h"
#include "kit/Scopes.h"
#include "pipeline/ServiceTiming.h"

#include <algorithm>

namespace
{
// Connects the service results to the main program before its draw and clears their texture units
// afterwards. Each service is bound only when it is switched on and its targets have a size, so a
// failed allocation leaves its units and uniforms untouched. Unbinding looks at the switches
// alone, so both calls need the same ServicesOn.
const char* const kEchoSampler[4] = {"echoTex0", "echoTex1", "echoTex2", "echoTex3"};
constexpr int kEchoUnit = 9;
constexpr int kStateUnit = 8;
constexpr int kPreUnit = 4;

// Clamps the requested count to the four slots the ring holds, so a negative count means off and 9
// means 4.
int RingSlots(const ServicesOn& on)
{
    return std::min(std::max(int(on.historyCount), 0), 4);
}

void BindEcho(Program& p, const ServicesOn& on, const EchoRingState& echo, const FrameContext& fc)
{
    const int count = RingSlots(on);
    if (count == 0 || echo.width == 0) return;
    float age[4];
    // Fills all four samplers even for a shorter ring: with count 2, samplers 2 and 3 repeat the
    // older slot and its age.
    for (int i = 0; i < 4; ++i)
    {
        const int slot = EchoSlotFor(echo.writeIndex, count, i);
        glActiveTexture(GLenum(GL_TEXTURE0 + kEchoUnit + i));
        glBindTexture(GL_TEXTURE_2D, echo.slot[slot].texture);
        SetUniform1i(p, kEchoSampler[i], kEchoUnit + i);
        // Host time may jump back behind a capture; the age then stays at 0 instead of turning
        // negative.
        age[i] = float(std::max(0.0, fc.hostTime - echo.captureTime[slot]));
    }
    SetUniform4f(p, "echoAge", age[0], age[1], age[2], age[3]);
    SetUniform1i(p, "echoCount", count);
}

void BindState(Program& p, const ServicesOn& on, const StatePassState& state)
{
    // A zero width marks a pair that does not exist, and leaving here also keeps the texel
    // division below from dividing by zero.
    if (!on.state || state.width == 0) return;
    glActiveTexture(GLenum(GL_TEXTURE0 + kStateUnit));
    glBindTexture(GL_TEXTURE_2D, state.pair.Current().texture);
    SetUniform1i(p, "stateTex", kStateUnit);
    SetUniform2f(p, "stateTexel", 1.0f / float(state.width), 1.0f / float(state.height));
    SetUniform1f(p, "stateDt", state.step);
}

void BindPre(Program& p, const ServicesOn& on, const PrePassState& pre)
{
    if (!on.pre || pre.width == 0) return;
    glActiveTexture(GLenum(GL_TEXTURE0 + kPreUnit));
    glBindTexture(GL_TEXTURE_2D, pre.target.texture);
    SetUniform1i(p, "preTex", kPreUnit);
    SetUniform2f(p, "preTexel", 1.0f / float(pre.width), 1.0f / float(pre.height));
}

void Unbind(int unit)
{
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, 0);
}
} // namespace

void BindServicesForMain(Program& main, const ServicesOn& on, const EchoRingState& echo,
                         const StatePassState& state, const PrePassState& pre,
                         const FrameContext& fc)
{
    if (RingSlots(on) == 0 && !on.state && !on.pre) return;
    TextureUnitScope keepActive(0);
    BindEcho(main, on, echo, fc);
    BindState(main, on, state);
    BindPre(main, on, pre);
}

void UnbindServicesForMain(const ServicesOn& on)
{
    if (RingSlots(on) == 0 && !on.state && !on.pre) return;
    TextureUnitScope keepActive(0);
    if (on.pre) Unbind(kPreUnit);
    if (on.state) Unbind(kStateUnit);
    // All four units are cleared whatever the count, because BindEcho fills all four.
    if (RingSlots(on) > 0)
        for (int i = 0; i < 4; ++i)
            Unbind(kEchoUnit + i);
}
