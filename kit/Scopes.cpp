// Binding scopes.
#include "kit/Scopes.h"

// Saves GL bindings in constructors and puts them back in destructors, so state is restored on
// every way out of a block, early returns included. Nested scopes must end in reverse order, which
// block scoping gives, because each one restores what it found. BindTextureUnit is the exception:
// it saves nothing.
FramebufferScope::FramebufferScope(GLuint fbo)
{
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

FramebufferScope::~FramebufferScope()
{
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
}

TextureUnitScope::TextureUnitScope(int unit)
{
    glGetIntegerv(GL_ACTIVE_TEXTURE, &previous);
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
}

TextureUnitScope::~TextureUnitScope()
{
    glActiveTexture(GLenum(previous));
}

ProgramScope::ProgramScope(GLuint program)
{
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(program);
}

ProgramScope::~ProgramScope()
{
    glUseProgram(GLuint(previous));
}

ScopedTextureBinding::ScopedTextureBinding(int u, GLuint texture) : unit(u)
{
    glGetIntegerv(GL_ACTIVE_TEXTURE, &previousActive);
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    // The 2D binding belongs to the active unit, so it can be read only after switching to `unit`.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glBindTexture(GL_TEXTURE_2D, texture);
}

ScopedTextureBinding::~ScopedTextureBinding()
{
    // Code inside the scope may have changed the active unit, so it is selected again before its
    // texture goes back.
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, GLuint(previousTexture));
    glActiveTexture(GLenum(previousActive));
}

void BindTextureUnit(int unit, GLuint texture)
{
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, texture);
}
