// Warm-up draws at GL set-up: each program drawn once into a 1x1 target, with small stand-in
// textures of the formats its frames bind, so a driver that generates a program's code at its
// first draw (keyed on the bound formats) does it at load and not in the show.
#pragma once

#include "kit/Program.h"
#include "kit/Quad.h"
#include "kit/RenderTarget.h"

#include <initializer_list>
#include <vector>

// A sampler of the program and what its frames bind there. The stand-in's sides keep the real
// texture's powers of two (a driver may key its code on them): 3 stands for a side that is not a
// power of two, 1 or 2 for one that is.
struct WarmSampler
{
    const char* name;
    GLenum format;
    int width = 3, height = 3;
};

// A stand-in's side for a real texture's side: the same answer to "a power of two?".
constexpr int WarmSide(int side)
{
    return side == 1 ? 1 : (side > 0 && (side & (side - 1)) == 0) ? 2 : 3;
}

// The stand-ins and 1x1 targets of one set-up, made on first use and released together.
struct WarmUpKit
{
    const Quad* quad = nullptr;
    GLenum hostFormat = GL_RGBA8; // what the host framebuffer holds, for the passes drawing there
    std::vector<RenderTarget> standIns;
    std::vector<RenderTarget> targets;
};

// The host's draw framebuffer's colour format when it is a texture, else GL_RGBA8.
GLenum BoundFramebufferFormat();

// Draws p once into 1x1 targets of the formats (one per output, up to four), the listed samplers
// pointed at units 0, 1, ... in order with stand-ins bound (a sampler not listed reads unit 0, as
// in a frame that does not set it). Puts back every binding it changes, uniforms included.
// Callers draw a program only when ClaimWarmUp gives it to them: once per program and context.
// With `point`, also one point with the program setting its size (a driver may key a program's
// code on the primitive and on the point size it writes).
void WarmUpDraw(WarmUpKit& kit, Program& p, const WarmSampler* samplers, int count,
                std::initializer_list<GLenum> formats, bool point = false);
inline void WarmUpDraw(WarmUpKit& kit, Program& p, std::initializer_list<WarmSampler> samplers,
                       std::initializer_list<GLenum> formats)
{
    WarmUpDraw(kit, p, samplers.begin(), int(samplers.size()), formats);
}
void ReleaseWarmUp(WarmUpKit& kit);
