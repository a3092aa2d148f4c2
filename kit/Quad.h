// The full-screen quad: two triangles, vec4 position at location 0, vec2 uv at location 1.
#pragma once

#include "kit/GL.h"

struct Quad
{
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;

    bool Ready() const { return vertexArray != 0; }
};

bool CreateQuad(Quad& q);
void ReleaseQuad(Quad& q);
// Draws the six vertices with whatever program is current; restores the vertex array binding.
void DrawQuad(const Quad& q);
