// Release of the echo ring, pre target and state pair, with their sizes and times reset.
#include "pipeline/Services.h"

void ReleaseServices(EchoRingState& echo, PrePassState& pre, StatePassState& state)
{
    for (RenderTarget& slot : echo.slot)
        ReleaseTarget(slot);
    echo.width = echo.height = 0;
    echo.writeIndex = 0;
    echo.lastCapture = -1.0;

    ReleaseTarget(pre.target);
    pre.width = pre.height = 0;

    state.pair.Release();
    state.width = state.height = 0;
    state.lastTime = -1.0;
}
