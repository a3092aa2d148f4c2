// Saves every piece of host GL state a plugin call may touch and puts it back on exit.
#pragma once

#include "kit/GL.h"

// Framebuffers, viewport, program, active unit, 2D textures on units 0..15, vertex array and
// array buffer. Blend, depth and scissor are never changed by the plugin, so not saved.
class GLStateGuard
{
public:
    GLStateGuard();
    ~GLStateGuard();
    GLStateGuard(const GLStateGuard&) = delete;
    GLStateGuard& operator=(const GLStateGuard&) = delete;

    static constexpr int kUnits = 16;

private:
    GLint drawFramebuffer = 0, readFramebuffer = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    GLint program = 0;
    GLint activeTexture = GL_TEXTURE0;
    GLint textures[kUnits] = {};
    GLint vertexArray = 0;
    GLint arrayBuffer = 0;
};
