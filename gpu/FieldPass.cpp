// One off-screen pass of the fields and stabilisation sections.
#include "gpu/FieldPass.h"

// Holds the GL state of one off-screen draw for the object's lifetime: the constructor sets it up,
// Bind adds textures and marks their units as bits in usedUnits, and the destructor unbinds just
// those.
FieldPass::FieldPass(const RenderTarget& target, Program& p)
    : program(p), framebuffer(target.framebuffer)
{
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    glViewport(0, 0, target.width, target.height);
    glUseProgram(program.id);
}

FieldPass::~FieldPass()
{
    for (int unit = 0; unit < 32; ++unit)
    {
        // Binding units 0 and 3 leaves a mask of 9, so the other 30 are skipped.
        if (!(usedUnits & (1u << unit))) continue;
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GLenum(activeUnit));
    glUseProgram(0);
}

void FieldPass::Bind(int unit, const char* sampler, GLuint texture)
{
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, texture);
    usedUnits |= 1u << unit;
    SetUniform1i(program, sampler, unit);
}
