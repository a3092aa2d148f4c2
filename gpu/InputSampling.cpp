// The sampling state of a texture a pass reads but does not own.
#include "gpu/InputSampling.h"

#include "kit/Extensions.h"

namespace
{
// Reads a texture's own parameters to tell whether a plain four-texel lookup matches what the
// sampler would do. KnowsAnisotropy is asked first, and its answer is passed to QueryInput, which
// must not query a parameter the driver lacks.
constexpr GLenum kMaxAnisotropy = 0x84FE; // GL_TEXTURE_MAX_ANISOTROPY(_EXT)
constexpr GLenum kMirrorClampToEdge = 0x8743;
} // namespace

bool KnowsAnisotropy()
{
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Anisotropic filtering is core from GL 4.6; a 4.5 context needs one of the extensions.
    return major > 4 || (major == 4 && minor >= 6) ||
           HasAnyExtension(
               {"GL_EXT_texture_filter_anisotropic", "GL_ARB_texture_filter_anisotropic"});
}

bool QueryInput(GLuint texture, bool anisotropy, InputSampling& out)
{
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint base = 0, minFilter = 0, wrapS = 0, wrapT = 0, w = 0, h = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, &base);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    GLfloat aniso = 1.0f;
    if (anisotropy) glGetTexParameterfv(GL_TEXTURE_2D, kMaxAnisotropy, &aniso);
    // Levels past 15 are past any texture size a driver allows.
    const bool levelOk = base >= 0 && base <= 15;
    // When the level is out of range, w and h stay 0 and the result is false.
    if (levelOk)
    {
        glGetTexLevelParameteriv(GL_TEXTURE_2D, base, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, base, GL_TEXTURE_HEIGHT, &h);
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    auto edge = [](GLint wrap) {
        // Mirrored repeat qualifies because the first texel past the border is the edge texel
        // again.
        return wrap == GL_CLAMP_TO_EDGE || wrap == GL_MIRRORED_REPEAT || wrap == kMirrorClampToEdge;
    };
    // Filled in even when the function returns false.
    out = {w, h, edge(wrapS), edge(wrapT)};
    return levelOk && w > 0 && h > 0 && (minFilter == GL_NEAREST || minFilter == GL_LINEAR) &&
           !(aniso > 1.0f);
}
