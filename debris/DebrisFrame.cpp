// RunDebrisFrame: the per-frame values of a debris frame, then simulation, atlas and drawing.
#include "debris/Debris.h"
#include "debris/DebrisPasses.h"
#include "debris/MaterialTable.h"

#include "gpu/FrameContext.h"

#include <algorithm>
#include <cmath>

// Turns one frame's settings into the inputs of the simulation and drawing passes and runs them in
// that order, both with the same canvas texture, time step, aspect and material row. The frame
// counter goes up once per frame and seeds the simulation: frame 1 gives 1.61803, and frame 9973
// wraps back to 1.0. Without a canvas the frame ends before the counter or the clock moves.
float DebrisSeed(uint32_t n)
{
    return float(n % 9973u) * 0.61803f + 1.0f;
}

void RunDebrisFrame(DebrisState& d, FrameContext& fc, const DebrisFrameInputs& in)
{
    const RenderTarget* canvas = d.canvas.Target();
    if (!canvas) return;

    const float aspect = d.height > 0 ? float(d.width) / float(d.height) : 1.7778f;
    const float dt = in.frameStep;
    const uint32_t n = ++d.frameCounter;
    d.clock = std::fmod(d.clock + dt, 4096.0f);
    int row = SelectMaterialRow(in.material, in.autoMaterial);
    // A negative row means none was selected; clamping keeps the table index below in range.
    if (row < 0) row = std::clamp(int(in.autoMaterial), 0, kMaterialCount - 1);
    const MaterialRow& material = kMaterials[row];

    DebrisSimInputs sim;
    sim.canvas = canvas->texture;
    sim.physics = in.physField;
    sim.field = in.maskField;
    sim.useMotion = in.motionOn;
    sim.motion = in.motionOn ? in.motionField : sim.field;
    sim.dt = dt;
    sim.amount = in.amount;
    sim.inertia = in.inertia;
    sim.seed = DebrisSeed(n);
    sim.aspect = aspect;
    sim.material = &material;
    sim.collide = in.collide;
    sim.ground = in.ground;
    RunDebrisSimulation(d, *fc.quad, sim);

    // DrawDebris sizes its tiles from the current viewport, so the host's must be back first.
    fc.RestoreViewport();
    DebrisDrawInputs draw;
    draw.canvas = canvas->texture;
    draw.lastDt = dt;
    draw.aspect = aspect;
    draw.ptime = d.clock;
    draw.material = &material;
    DrawDebris(d, *fc.quad, draw);
}
