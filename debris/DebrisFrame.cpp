// RunDebrisFrame: the per-frame values of a debris frame, then simulation, atlas and drawing.
#include "debris/Debris.h"
#include "debris/DebrisPasses.h"
#include "debris/MaterialTable.h"

#include "fields/FieldPasses.h"
#include "framework/FXBase.h"

#include <algorithm>
#include <cmath>

float DebrisSeed(uint32_t n)
{
    return float(n % 9973u) * 0.61803f + 1.0f;
}

void RunDebrisFrame(FXBase& fx, FrameContext& fc)
{
    DebrisState& d = fx.debris;
    const RenderTarget* canvas = d.canvas.Target();
    if (!canvas) return;

    const float aspect = d.height > 0 ? float(d.width) / float(d.height) : 1.7778f;
    const float dt = fx.clock.frameStep;
    const uint32_t n = ++d.frameCounter;
    d.clock = std::fmod(d.clock + dt, 4096.0f);
    int row = SelectMaterialRow(fx.ParamOr("Material", 0.0f), fx.autoMaterial);
    if (row < 0) row = std::clamp(int(fx.autoMaterial), 0, kMaterialCount - 1);
    const MaterialRow& material = kMaterials[row];

    DebrisSimInputs sim;
    sim.canvas = canvas->texture;
    sim.physics = CurrentPhysicsField(fx.physics);
    sim.field = CurrentMaskField(fx.mask);
    sim.useMotion = fx.motionFieldOn;
    sim.motion = fx.motionFieldOn ? CurrentMotionField(fx.motion) : sim.field;
    sim.dt = dt;
    sim.amount = fx.ParamOr("Debris", 0.35f);
    sim.inertia = fx.ParamOr("Inertia", 1.0f);
    sim.seed = DebrisSeed(n);
    sim.aspect = aspect;
    sim.material = &material;
    sim.collide = fx.ParamOr("Collide", 1.0f);
    sim.ground = fx.ParamOr("Ground", 1.0f);
    RunDebrisSimulation(d, fx.quad, sim);

    fc.RestoreViewport();
    DebrisDrawInputs draw;
    draw.canvas = canvas->texture;
    draw.lastDt = dt;
    draw.aspect = aspect;
    draw.ptime = d.clock;
    draw.material = &material;
    DrawDebris(d, fx.quad, draw);
}
