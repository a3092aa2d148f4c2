// The optional services an effect enables: echo ring ("hist"), pre pass ("pre"), state pass
// ("state"), and their bindings on the main program.
#pragma once

#include "kit/GL.h"
#include "pipeline/ServicesState.h"

#include <cstdint>

struct FrameContext;
struct Program;
namespace ffglqs
{
class Plugin;
}

// Which services the effect switched on (EnableHistory, EnableState, EnablePre).
struct ServicesOn
{
    int historyCount = 0;
    bool state = false;
    bool pre = false;
};

struct EchoInputs
{
    int count = 0;         // historyCount
    float scale = 0.5f;    // historyScale
    float interval = 0.1f; // historyInterval
    bool hasDelay = false; // the effect has a "Delay" parameter
    float delay = 0.0f;    // its value
};

// What the pre and state passes read besides their own state.
struct PassInputs
{
    ffglqs::Plugin* kit = nullptr; // sends the kit's clock and parameter uniforms
    float beatClock = 0.0f;
    GLuint maskField = 0;
    GLuint motionField = 0;
    GLuint physField = 0;
    bool motionOn = false; // the motion-field capability: motionField is bound
};

struct PreSettings
{
    float scale = 0.5f;
    double maxPixels = 1036800.0;
    int32_t fixedSize[2] = {0, 0};
};

struct StateSettings
{
    float scale = 1.0f;
    int iterations = 1;
};

void RunEchoCapture(EchoRingState& echo, FrameContext& fc, const EchoInputs& in);
void RunPrePass(PrePassState& pre, const PreSettings& settings, FrameContext& fc,
                const PassInputs& in);
// pre: the pre pass's state when the effect enabled it, else null.
void RunStatePass(StatePassState& state, const StateSettings& settings, const PrePassState* pre,
                  FrameContext& fc, const PassInputs& in);

// With the main program current: echo, state and pre textures and uniforms (units 9-12, 8, 4).
void BindServicesForMain(Program& main, const ServicesOn& on, const EchoRingState& echo,
                         const StatePassState& state, const PrePassState& pre,
                         const FrameContext& fc);
// Sets texture 0 on the units BindServicesForMain used.
void UnbindServicesForMain(const ServicesOn& on);

// Releases the ring, the pre target and the state pair and resets their sizes and times.
void ReleaseServices(EchoRingState& echo, PrePassState& pre, StatePassState& state);
