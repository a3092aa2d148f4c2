// The hooks behind DrawHooks.h. glDrawArrays is not one of GLEW's entry points, so the state is
// read when a vertex array is bound: the quad and tile draws bind theirs right before drawing.
#include "tests/gl/DrawHooks.h"

#include <cstdio>

namespace
{
// The real entry point, saved by the constructor. The replacement forwards to it and the
// destructor puts it back.
PFNGLBINDVERTEXARRAYPROC gBindVertexArray = nullptr;
// These records are shared by the whole process because a plain GL function pointer carries no
// instance.
std::set<std::string> gKeys;
std::set<GLuint> gPrograms;
int gDraws = 0;

bool PowerOfTwo(GLint n)
{
    // Clearing the lowest set bit leaves zero only for a power of two: 256 & 255 is 0, but 480 &
    // 479 is 448. The n > 0 test keeps out zero, which would pass the bit test.
    return n > 0 && (n & (n - 1)) == 0;
}

// Internal format and sides of the texture, restoring the unit's binding.
std::string TextureKey(GLuint texture)
{
    if (!texture) return "none";
    // Level queries work on the bound texture, so this one is bound briefly on the active unit.
    // Without restoring prev, the draw being watched would sample the wrong texture.
    GLint prev = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &prev);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint format = 0, w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    glBindTexture(GL_TEXTURE_2D, GLuint(prev));
    char buf[64];
    // An RGBA8 texture of 480 x 256 gives "0x8058 npot pot".
    std::snprintf(buf, sizeof buf, "0x%x %s %s", unsigned(format), PowerOfTwo(w) ? "pot" : "npot",
                  PowerOfTwo(h) ? "pot" : "npot");
    return buf;
}

std::string Key(GLuint program)
{
    std::string key = "program " + std::to_string(program) + ":";
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    // The loop below switches units to look at each sampler's binding. The caller's unit is put
    // back afterwards, or its next texture bind would land on another unit.
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    for (GLint i = 0; i < count; ++i)
    {
        char name[128];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, GLuint(i), sizeof name, nullptr, &size, &type, name);
        if (type != GL_SAMPLER_2D && type != GL_UNSIGNED_INT_SAMPLER_2D &&
            type != GL_INT_SAMPLER_2D)
            continue;
        GLint unit = 0;
        // A sampler uniform's value is a unit number, not a texture name: a value of 3 means the
        // texture bound on GL_TEXTURE0 + 3.
        glGetUniformiv(program, glGetUniformLocation(program, name), &unit);
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        GLint texture = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        key += std::string(" ") + name + " " + TextureKey(GLuint(texture)) + ",";
    }
    glActiveTexture(GLenum(active));
    GLint fbo = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fbo);
    key += " ->";
    for (int k = 0; k < 4 && fbo; ++k)
    {
        GLint buffer = GL_NONE;
        glGetIntegerv(GLenum(GL_DRAW_BUFFER0 + k), &buffer);
        if (buffer == GL_NONE) continue;
        GLint type = GL_NONE, name = 0;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GLenum(buffer),
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        // A renderbuffer's name is not a texture name, so such attachments are left out of the
        // key.
        if (type != GL_TEXTURE) continue;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GLenum(buffer),
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        // Only the format: a driver's code does not depend on the target's size.
        key += " " + TextureKey(GLuint(name)).substr(0, TextureKey(GLuint(name)).find(' '));
    }
    if (!fbo) key += " default";
    return key;
}

void Note()
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    // Counted before the program check, so binds with no program in use still raise Draws.
    // Repeated draws with the same state raise it too, while the sets keep one entry.
    ++gDraws;
    if (!program) return;
    gPrograms.insert(GLuint(program));
    gKeys.insert(Key(GLuint(program)));
}

void GLAPIENTRY BindVertexArray(GLuint array)
{
    // Binding 0 only unbinds, so it is not counted. The state is read before the bind is
    // forwarded, so the program, textures and framebuffer must already be set by then.
    if (array) Note();
    gBindVertexArray(array);
}
} // namespace

DrawHooks::DrawHooks()
{
    Reset();
    // The pointer must be saved before it is replaced, or the hook would forward to itself without
    // end.
    gBindVertexArray = glBindVertexArray;
    glBindVertexArray = BindVertexArray;
}

DrawHooks::~DrawHooks()
{
    glBindVertexArray = gBindVertexArray;
}

std::set<std::string> DrawHooks::Keys() const
{
    return gKeys;
}

std::set<GLuint> DrawHooks::Programs() const
{
    return gPrograms;
}

int DrawHooks::Draws() const
{
    return gDraws;
}

void DrawHooks::Reset()
{
    gKeys.clear();
    gPrograms.clear();
    gDraws = 0;
}
