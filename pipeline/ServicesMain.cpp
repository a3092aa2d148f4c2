// Main-pass bindings of the services: echo slots (units 9-12), state (unit 8), pre (unit 4).
#include "pipeline/Services.h"

#include "framework/FXBase.h"
#include "kit/Scopes.h"
#include "pipeline/ServiceTiming.h"

#include <algorithm>

namespace
{
const char* const kEchoSampler[4] = {"echoTex0", "echoTex1", "echoTex2", "echoTex3"};
constexpr int kEchoUnit = 9;
constexpr int kStateUnit = 8;
constexpr int kPreUnit = 4;

int RingSlots(const FXBase& fx)
{
    return std::min(std::max(int(fx.historyCount), 0), 4);
}

void BindEcho(FXBase& fx, const FrameContext& fc)
{
    const int count = RingSlots(fx);
    const EchoRingState& echo = fx.echo;
    if (count == 0 || echo.width == 0) return;
    Program& p = fx.mainProgram;
    float age[4];
    for (int i = 0; i < 4; ++i)
    {
        const int slot = EchoSlotFor(echo.writeIndex, count, i);
        glActiveTexture(GLenum(GL_TEXTURE0 + kEchoUnit + i));
        glBindTexture(GL_TEXTURE_2D, echo.slot[slot].texture);
        SetUniform1i(p, kEchoSampler[i], kEchoUnit + i);
        age[i] = float(std::max(0.0, fc.hostTime - echo.captureTime[slot]));
    }
    SetUniform4f(p, "echoAge", age[0], age[1], age[2], age[3]);
    SetUniform1i(p, "echoCount", count);
}

void BindState(FXBase& fx)
{
    const StatePassState& state = fx.state;
    if (!fx.stateEnabled || state.width == 0) return;
    Program& p = fx.mainProgram;
    glActiveTexture(GLenum(GL_TEXTURE0 + kStateUnit));
    glBindTexture(GL_TEXTURE_2D, state.pair.Current().texture);
    SetUniform1i(p, "stateTex", kStateUnit);
    SetUniform2f(p, "stateTexel", 1.0f / float(state.width), 1.0f / float(state.height));
    SetUniform1f(p, "stateDt", state.step);
}

void BindPre(FXBase& fx)
{
    const PrePassState& pre = fx.pre;
    if (!fx.preEnabled || pre.width == 0) return;
    Program& p = fx.mainProgram;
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

void BindServicesForMain(FXBase& fx, const FrameContext& fc)
{
    if (RingSlots(fx) == 0 && !fx.stateEnabled && !fx.preEnabled) return;
    TextureUnitScope keepActive(0);
    BindEcho(fx, fc);
    BindState(fx);
    BindPre(fx);
}

void UnbindServicesForMain(FXBase& fx)
{
    if (RingSlots(fx) == 0 && !fx.stateEnabled && !fx.preEnabled) return;
    TextureUnitScope keepActive(0);
    if (fx.preEnabled) Unbind(kPreUnit);
    if (fx.stateEnabled) Unbind(kStateUnit);
    if (RingSlots(fx) > 0)
        for (int i = 0; i < 4; ++i)
            Unbind(kEchoUnit + i);
}
