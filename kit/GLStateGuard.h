// Saves every piece of host GL state a plugin call may touch and puts it back on exit.
#pragma once

#include "kit/GL.h"

// Framebuffers, viewport, program, active unit, 2D textures and sampler objects on units 0..15,
// vertex array, array buffer and pixel-unpack buffer. Blending is never changed by the plugin,
// so not saved.
//
// Switches a host may leave on that would cut or alter every pass's drawing (face culling, depth,
// stencil and scissor tests, rasterizer discard, logic op, alpha to coverage, clip distance 0)
// are turned off for the call and the colour write mask opened; each comes back on exit.
//
// A host's sampler object overrides the filtering and wrapping of whatever texture the plugin
// binds on that unit, and a host's unpack buffer turns the plugin's texture allocations into
// reads from it; both are unbound for the call and rebound on exit.
class GLStateGuard
{
public:
    GLStateGuard();
    ~GLStateGuard();
    GLStateGuard(const GLStateGuard&) = delete;
    GLStateGuard& operator=(const GLStateGuard&) = delete;

    static constexpr int kUnits = 16;
    static constexpr int kSwitches = 8;

private:
    GLint drawFramebuffer = 0, readFramebuffer = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    GLint program = 0;
    GLint activeTexture = GL_TEXTURE0;
    GLint textures[kUnits] = {};
    GLint samplers[kUnits] = {};
    GLint vertexArray = 0;
    GLint arrayBuffer = 0;
    GLint unpackBuffer = 0;
    bool switches[kSwitches] = {}; // which of the drawing switches were on
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
};
