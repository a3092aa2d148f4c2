// Binding scopes: each saves one piece of GL state on entry and puts it back on exit.
#pragma once

#include "kit/GL.h"

// Binds fbo to GL_FRAMEBUFFER; restores the previous draw and read framebuffers.
class FramebufferScope
{
public:
    explicit FramebufferScope(GLuint fbo);
    ~FramebufferScope();
    FramebufferScope(const FramebufferScope&) = delete;
    FramebufferScope& operator=(const FramebufferScope&) = delete;

private:
    GLint draw = 0, read = 0;
};

// Makes texture unit `unit` (0-based) active; restores the previous active unit.
class TextureUnitScope
{
public:
    explicit TextureUnitScope(int unit);
    ~TextureUnitScope();
    TextureUnitScope(const TextureUnitScope&) = delete;
    TextureUnitScope& operator=(const TextureUnitScope&) = delete;

private:
    GLint previous = GL_TEXTURE0;
};

// Uses program; restores the previously current program.
class ProgramScope
{
public:
    explicit ProgramScope(GLuint program);
    ~ProgramScope();
    ProgramScope(const ProgramScope&) = delete;
    ProgramScope& operator=(const ProgramScope&) = delete;

private:
    GLint previous = 0;
};

// Binds a 2D texture on a unit; restores that unit's previous texture and the active unit.
class ScopedTextureBinding
{
public:
    ScopedTextureBinding(int unit, GLuint texture);
    ~ScopedTextureBinding();
    ScopedTextureBinding(const ScopedTextureBinding&) = delete;
    ScopedTextureBinding& operator=(const ScopedTextureBinding&) = delete;

private:
    int unit;
    GLint previousActive = GL_TEXTURE0;
    GLint previousTexture = 0;
};

// Makes unit active and binds texture on it (the frame guard restores the active unit).
void BindTextureUnit(int unit, GLuint texture);
