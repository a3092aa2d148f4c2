// Release of the echo ring, pre target and state pair, with their sizes and times reset.
#include "pipeline/Services.h"

#include "framework/FXBase.h"

void ReleaseServices(FXBase& fx)
{
    EchoRingState& echo = fx.echo;
    for (RenderTarget& slot : echo.slot)
        ReleaseTarget(slot);
    echo.width = echo.height = 0;
    echo.writeIndex = 0;
    echo.lastCapture = -1.0;

    ReleaseTarget(fx.pre.target);
    fx.pre.width = fx.pre.height = 0;

    fx.state.pair.Release();
    fx.state.width = fx.state.height = 0;
    fx.state.lastTime = -1.0;
}
