// One off-screen pass of the fields and stabilisation sections: binding, viewport and unbinding.
#pragma once

#include "kit/Program.h"
#include "kit/RenderTarget.h"
#include "kit/Scopes.h"

// Binds the target's framebuffer (the previous draw and read bindings come back on exit), sets
// the viewport to the whole target and uses the program. On exit every texture bound through
// Bind is set back to 0, the active unit is restored and the program is unbound. Viewport
// restoring is the section's job.
class FieldPass
{
public:
    FieldPass(const RenderTarget& target, Program& program);
    ~FieldPass();
    FieldPass(const FieldPass&) = delete;
    FieldPass& operator=(const FieldPass&) = delete;

    // Binds texture on unit and points the sampler uniform at it.
    void Bind(int unit, const char* sampler, GLuint texture);

    Program& program;

private:
    FramebufferScope framebuffer;
    GLint activeUnit = GL_TEXTURE0;
    unsigned usedUnits = 0;
};
