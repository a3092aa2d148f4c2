// Echo ring capture: (re)allocates the ring and copies the input into one slot or all of them.
#include "pipeline/Services.h"

#include "gpu/FrameContext.h"
#include "kit/Quad.h"
#include "kit/Scopes.h"
#include "pipeline/ServiceSizes.h"
#include "pipeline/ServiceTiming.h"

#include <algorithm>

namespace
{
// Releases all four slots and makes the first `count`; false (size 0) when one fails.
bool AllocateRing(EchoRingState& echo, int count, TargetSize size)
{
    bool ok = true;
    for (int i = 0; i < 4; ++i)
    {
        // CreateTarget refuses a target that exists, so each slot is emptied first. Slots from
        // `count` on stay empty, as do those after a failure.
        ReleaseTarget(echo.slot[i]);
        if (ok && i < count) ok = CreateTarget(echo.slot[i], size.width, size.height, GL_RGBA8);
    }
    // Size 0 after a failure makes RunEchoCapture skip the capture, and the mismatch with the
    // wanted size makes it try again next frame.
    echo.width = ok ? size.width : 0;
    echo.height = ok ? size.height : 0;
    return ok;
}

// Draws with whatever program and input texture the caller has bound; only the framebuffer is
// restored here, the viewport is left at the ring's size.
void WriteSlot(EchoRingState& echo, const Quad& quad, int i, double now)
{
    FramebufferScope fbo(echo.slot[i].framebuffer);
    glViewport(0, 0, echo.width, echo.height);
    DrawQuad(quad);
    echo.captureTime[i] = now;
}
} // namespace

void RunEchoCapture(EchoRingState& echo, FrameContext& fc, const EchoInputs& in)
{
    const int count = std::min(std::max(in.count, 0), 4);
    if (count == 0) return;

    const TargetSize size = ScaledServiceSize(fc.vpW, fc.vpH, in.scale);
    bool reallocated = false;
    if (size.width != echo.width || size.height != echo.height || !echo.slot[0].Exists())
    {
        AllocateRing(echo, count, size);
        reallocated = true;
    }

    const float interval = EchoInterval(in.hasDelay, in.delay, in.interval);
    const double now = fc.hostTime;
    const EchoCaptureDecision due = DecideEchoCapture(now, echo.lastCapture, reallocated, interval);
    if (echo.width == 0 || !due.capture || !echo.copyProgram.Ready()) return;

    {
        ProgramScope use(echo.copyProgram.id);
        ScopedTextureBinding input(0, fc.input.texture);
        SetUniform1i(echo.copyProgram, "inputTexture", 0);
        SetUniform2f(echo.copyProgram, "maxUV", fc.maxU, fc.maxV);
        // A forced capture fills every slot in use with the same picture and time, so no slot is
        // left with undefined contents.
        if (due.forced)
        {
            for (int i = 0; i < count; ++i)
                WriteSlot(echo, *fc.quad, i, now);
            echo.writeIndex = 0;
        }
        else
        {
            // Clamped because `count` may have shrunk since the last write. With count 4, index 3
            // writes slot 3 and wraps to 0; with count now 2, the same index writes slot 1, then
            // wraps to 0.
            const int i = std::min(std::max(echo.writeIndex, 0), count - 1);
            WriteSlot(echo, *fc.quad, i, now);
            echo.writeIndex = (i + 1) % count;
        }
    }
    echo.lastCapture = now;
    // The slot writes changed the viewport, which no scope above restores.
    fc.RestoreViewport();
}
